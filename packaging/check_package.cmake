# Builds the Debian package under two umasks and compares their bytes, has lintian check it as
# Debian would, unpacks it into a scratch root and checks that a desktop finds the program
# there: where each file lies, the control fields, and that the executable names the package it
# comes in. Called by the debian_package test with CPACK, CPACK_CONFIG, WORK, APP_ID and
# VERSION set.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

function(run output_variable)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

# cpack installs from the build, which writes the build's install manifest: the one of an
# install made by hand from it is put back afterwards, for it is how that install is removed.
cmake_path(GET CPACK_CONFIG PARENT_PATH build)
set(manifest "${build}/install_manifest.txt")
if(EXISTS "${manifest}")
    file(MAKE_DIRECTORY "${WORK}")
    file(COPY_FILE "${manifest}" "${WORK}/install_manifest.txt")
endif()

# Made twice, under the umask of Debian's users and under that of Ubuntu's and Fedora's, at
# one time: a package is the same bytes whatever its builder's umask.
foreach(umask IN ITEMS 0022 0002)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1700000000
            sh -c [[umask "$0" && exec "$@"]] ${umask}
            "${CPACK}" -G DEB --config "${CPACK_CONFIG}" -B "${WORK}/umask-${umask}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB package "${WORK}/umask-${umask}/*.deb")
    list(LENGTH package package_count)
    if(NOT package_count EQUAL 1)
        message(FATAL_ERROR "cpack made ${package_count} packages under umask ${umask}: ${package}")
    endif()
    file(SHA256 "${package}" package_hash_${umask})
endforeach()
if(EXISTS "${WORK}/install_manifest.txt")
    file(RENAME "${WORK}/install_manifest.txt" "${manifest}")
else()
    file(REMOVE "${manifest}")
endif()
if(NOT package_hash_0002 STREQUAL package_hash_0022)
    execute_process(COMMAND dpkg-deb -c "${package}" OUTPUT_VARIABLE listing)
    message(SEND_ERROR "Under umask 0002 the package has other bytes than under 0022:\n${listing}")
endif()

# Debian's own checks, at their strictest, with no error and no warning, of the one made under
# umask 0002.
execute_process(COMMAND lintian --pedantic --fail-on error,warning "${package}"
                COMMAND_ERROR_IS_FATAL ANY)

run(name dpkg-deb -f "${package}" Package)
run(version dpkg-deb -f "${package}" Version)
run(depends dpkg-deb -f "${package}" Depends)
if(NOT name STREQUAL "morvalen")
    message(SEND_ERROR "The package is named ${name}, not morvalen")
endif()
if(NOT version STREQUAL VERSION)
    message(SEND_ERROR "The package has version ${version}, not ${VERSION}")
endif()
# The executable's libraries, as found from it, and the fonts the windows are lettered in.
foreach(dependency IN ITEMS libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo
                            fonts-crosextra-carlito fonts-dejavu-core)
    if(NOT depends MATCHES "(^|, )${dependency}( |,|$)")
        message(SEND_ERROR "The package does not depend on ${dependency}: ${depends}")
    endif()
endforeach()

# The modes the package gives: the program runs with the user's rights, never setuid.
run(listing dpkg-deb -c "${package}")
if(NOT listing MATCHES "(^|\n)-rwxr-xr-x [^\n]* \\./usr/bin/morvalen(\n|$)")
    message(SEND_ERROR "usr/bin/morvalen is not a plain executable in the package:\n${listing}")
endif()

set(root "${WORK}/root")
execute_process(COMMAND dpkg-deb -x "${package}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
set(share "${root}/usr/share")
set(desktop_file "${share}/applications/${APP_ID}.desktop")
foreach(path IN ITEMS "${desktop_file}" "${share}/metainfo/${APP_ID}.metainfo.xml")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "The package has no ${path}")
    endif()
endforeach()

# The program and the icon where a desktop looks for what the desktop file names.
file(STRINGS "${desktop_file}" exec REGEX "^Exec=")
file(STRINGS "${desktop_file}" icon_name REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon_name "${icon_name}")
if(NOT EXISTS "${root}/usr/bin/${exec}" OR IS_DIRECTORY "${root}/usr/bin/${exec}")
    message(SEND_ERROR "The package has no usr/bin/${exec}, which its desktop file starts")
endif()
# A PNG's width and height are the first two fields of its header chunk, 16 bytes in.
foreach(size IN ITEMS 16 32 48 64 128 256)
    set(icon "${share}/icons/hicolor/${size}x${size}/apps/${icon_name}.png")
    if(NOT EXISTS "${icon}")
        message(SEND_ERROR "The package has no ${icon}")
        continue()
    endif()
    file(READ "${icon}" header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 width)
    string(SUBSTRING "${header}" 8 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT (width EQUAL size AND height EQUAL size))
        message(SEND_ERROR "${icon} is ${width}x${height}")
    endif()
endforeach()
# And the scalable one, for every other size.
set(icon "${share}/icons/hicolor/scalable/apps/${icon_name}.svg")
if(NOT EXISTS "${icon}")
    message(SEND_ERROR "The package has no ${icon}")
else()
    file(READ "${icon}" svg LIMIT 200)
    if(NOT svg MATCHES "<svg ")
        message(SEND_ERROR "${icon} is not an SVG picture")
    endif()
endif()

# The metadata and the desktop file it launches, as installed.
execute_process(COMMAND appstreamcli validate-tree --no-net --strict "${root}" COMMAND_ERROR_IS_FATAL ANY)

# The executable finds its libraries where the system keeps them, and names the package it
# comes in.
run(dynamic_section readelf -d "${root}/usr/bin/morvalen")
if(dynamic_section MATCHES "RPATH|RUNPATH")
    message(SEND_ERROR "The executable has its own library search path:\n${dynamic_section}")
endif()
# Stripped of the compiler's name and version in .comment too, which lintian reports only as
# information.
run(sections readelf -S -W "${root}/usr/bin/morvalen")
if(sections MATCHES " \\.comment ")
    message(SEND_ERROR "The executable keeps its .comment section:\n${sections}")
endif()
run(notes readelf -n "${root}/usr/bin/morvalen")
string(REGEX MATCH "Packaging Metadata: ([^\n]*)" note "${notes}")
set(expected_note "{\"type\":\"deb\",\"name\":\"${name}\",\"version\":\"${version}\"}")
if(NOT CMAKE_MATCH_1 STREQUAL expected_note)
    message(SEND_ERROR "The executable's package note is '${CMAKE_MATCH_1}', not '${expected_note}'")
endif()
