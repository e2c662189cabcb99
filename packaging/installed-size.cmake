# Run by cpack once it has made the Debian package. CPack's Installed-Size adds up what every
# directory takes on the disk the package was staged on (4096 bytes on ext4, a few dozen on a
# tmpfs), so the package's bytes depended on the file system it was built on. The size is counted
# again from the package's own contents, as dpkg-gencontrol counts it: every file in KiB, rounded up,
# and 1 KiB for each directory; then dpkg-deb packs the package anew with that control file.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    execute_process(COMMAND dpkg-deb --contents ${deb} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]+" entries "${listing}")
    set(size 0)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^-[^ ]+ +[^ ]+ +([0-9]+) ")
            math(EXPR size "${size} + (${CMAKE_MATCH_1} + 1023) / 1024")
        else()
            math(EXPR size "${size} + 1")
        endif()
    endforeach()

    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/installed-size)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    # The tree's top is the package's root directory, made under the user's umask.
    file(CHMOD ${tree} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                   WORLD_READ WORLD_EXECUTE)
    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n" control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
