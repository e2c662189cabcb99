# Run by the build (cmake -P) to make the installer: the program stripped as cpack strips the zip's,
# with the README, the licence and the icon, given to makensis. SOURCE_DATE_EPOCH is the last
# commit's, as cpack sets it: strip writes it as the program's link time, so that the zip and the
# installer hold the same program, the same bytes in every build of that commit.
# Variables: CPACK_CONFIG, STRIP, MAKENSIS, PROGRAM, SOURCE, ICON, FILES, VERSION, OUTFILE.
include(${CPACK_CONFIG})
file(MAKE_DIRECTORY ${FILES})
execute_process(COMMAND ${STRIP} -o ${FILES}/zerolume.exe ${PROGRAM} COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE ${SOURCE}/packaging/README-windows.txt ${FILES}/README.txt)
file(COPY_FILE ${SOURCE}/LICENSE ${FILES}/LICENSE.txt)
file(COPY_FILE ${ICON} ${FILES}/zerolume.ico)
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DFILES=${FILES} -DOUTFILE=${OUTFILE}
                        ${SOURCE}/packaging/windows/zerolume.nsi COMMAND_ERROR_IS_FATAL ANY)
