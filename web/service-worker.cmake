# Writes the service worker (sw.js.in) for the files given, which it names relative to FOLDER:
# its cache is named after VERSION and a hash of their contents, so that every build that changes
# one of them gets a cache of its own.
# Variables: TEMPLATE, OUTPUT, FOLDER, VERSION, FILES (a list).
set(contents "")
set(names "\"./\"")
foreach(file IN LISTS FILES)
    file(SHA256 ${FOLDER}/${file} hash)
    string(APPEND contents "${file} ${hash}\n")
    string(APPEND names ", \"${file}\"")
endforeach()
string(SHA256 hash "${contents}")
string(SUBSTRING ${hash} 0 16 hash)
set(ZEROLUME_BUILD ${VERSION}-${hash})
set(ZEROLUME_FILES ${names})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
