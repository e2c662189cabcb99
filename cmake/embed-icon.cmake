# Writes a C++ source that defines iconPixels (display/Icon.h): the pixels of a PNG of ICON_SIZE x
# ICON_SIZE, as pngtopam decodes them, red, green, blue and alpha bytes row after row, alpha 255
# where the picture has none. Run with cmake -P, with PNGTOPAM, PNG, ICON_SIZE and OUT defined.
execute_process(COMMAND ${PNGTOPAM} -alphapam ${PNG} OUTPUT_FILE ${OUT}.pam RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PNGTOPAM} could not read ${PNG}")
endif()
set(header "P7\nWIDTH ${ICON_SIZE}\nHEIGHT ${ICON_SIZE}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n")
string(LENGTH "${header}" start)
file(READ ${OUT}.pam found LIMIT ${start})
file(SIZE ${OUT}.pam size)
math(EXPR expected "${start} + ${ICON_SIZE} * ${ICON_SIZE} * 4")
if(NOT found STREQUAL header OR NOT size EQUAL expected)
    message(FATAL_ERROR "${PNG} is not a picture of ${ICON_SIZE}x${ICON_SIZE} pixels")
endif()
file(READ ${OUT}.pam hex OFFSET ${start} HEX)
file(REMOVE ${OUT}.pam)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Made by cmake/embed-icon.cmake from the project's icon.\n#include \"display/Icon.h\"\n\n"
                  "const unsigned char iconPixels[] = {\n${bytes}};\n")
