# Run by cpack once it has made the package. Its ar archive gives each member the mode of the
# file cpack wrote it from, which the builder's umask decides: each is set to 0644, as dpkg-deb
# sets them, so that the package is the same bytes whoever builds it.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${package}" size)
    set(offset 8) # past "!<arch>\n"
    while(offset LESS size)
        # A member's header is 60 bytes of text, its mode at 40 in 8 and its size at 48 in 10;
        # its data follow, padded to an even length.
        file(READ "${package}" header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        math(EXPR mode_offset "${offset} + 40")
        execute_process(COMMAND printf "%-8s" 100644
                        COMMAND dd "of=${package}" bs=1 seek=${mode_offset} conv=notrunc status=none
                        COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
