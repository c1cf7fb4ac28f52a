# Installs the build by hand into a scratch prefix that holds what Debian's /usr/local holds,
# twice, the second over the first, then removes it as the README says, from the install's
# manifest: the prefix must be as it was before. Called by the install_round_trip test with
# BUILD and WORK set.
cmake_minimum_required(VERSION 3.25)
set(prefix "${WORK}/local")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${prefix}/bin" "${prefix}/share/man")
file(GLOB_RECURSE before LIST_DIRECTORIES true "${prefix}/*")

# The component keeps the manifest of an install made by hand from this build as it is.
foreach(round IN ITEMS first second)
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}" --strip
                            --component Unspecified
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(file IN ITEMS bin/morvalen share/man/man1/morvalen.1.gz)
    if(NOT EXISTS "${prefix}/${file}")
        message(SEND_ERROR "The install put no ${file} in place")
    endif()
endforeach()

execute_process(COMMAND sh -c [[LC_ALL=C sort -r "$0" | xargs -d '\n' rm -df]]
                        "${BUILD}/install_manifest_Unspecified.txt"
                COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE after LIST_DIRECTORIES true "${prefix}/*")
if(NOT after STREQUAL before)
    list(REMOVE_ITEM after ${before})
    list(JOIN after "\n" left)
    message(FATAL_ERROR "Removed as its manifest says, the install left behind:\n${left}")
endif()
