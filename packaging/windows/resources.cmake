# zerolume.exe's resources: the icon, made at build time from the pictures in packaging/icons, the
# version and the manifest. Included where the target is made, for a custom command's output is a
# source only to the targets of its own directory.
enable_language(RC)
find_program(ICOTOOL icotool REQUIRED)

# Windows picks the size it shows from the .ico: 16 and 24 pixels for title bars and lists, 32 and 48
# for the desktop and Alt+Tab, 256 (kept as PNG) for Explorer's large views. The pictures at 48 and
# 256 go in as they are; the smaller ones are scaled from the largest.
set(icons ${PROJECT_SOURCE_DIR}/packaging/icons)
set(ico ${PROJECT_BINARY_DIR}/zerolume.ico)
set(scaled)
foreach(size 16 24 32)
    set(png ${PROJECT_BINARY_DIR}/icons/zerolume-${size}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons
                       COMMAND /usr/bin/convert ${icons}/zerolume-256.png -resize ${size}x${size} -strip ${png}
                       DEPENDS ${icons}/zerolume-256.png)
    list(APPEND scaled ${png})
endforeach()
add_custom_command(OUTPUT ${ico}
                   COMMAND ${ICOTOOL} -c -b 32 -o ${ico} ${scaled} ${icons}/zerolume-48.png -r ${icons}/zerolume-256.png
                   DEPENDS ${scaled} ${icons}/zerolume-48.png ${icons}/zerolume-256.png)

set(manifest ${PROJECT_BINARY_DIR}/zerolume.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zerolume.manifest.in ${manifest} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zerolume.rc.in ${PROJECT_BINARY_DIR}/zerolume.rc @ONLY)
# windres reads the icon and the manifest, which CMake's scan of the .rc does not see.
set_source_files_properties(${PROJECT_BINARY_DIR}/zerolume.rc PROPERTIES OBJECT_DEPENDS "${ico};${manifest}")
target_sources(zerolume PRIVATE ${PROJECT_BINARY_DIR}/zerolume.rc)
