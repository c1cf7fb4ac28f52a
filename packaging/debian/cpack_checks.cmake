# Read by cpack as it starts each package. Without dpkg-shlibdeps, the Debian generator leaves
# the executable's libraries out of Depends with no more than a warning, and the package it
# makes installs and then cannot start; so it is not made.
if(CPACK_GENERATOR STREQUAL "DEB")
    find_program(dpkg_shlibdeps dpkg-shlibdeps)
    if(NOT dpkg_shlibdeps)
        message(FATAL_ERROR "dpkg-shlibdeps, which finds the libraries the package depends "
                            "on, is missing: install dpkg-dev (scripts/install-deps package)")
    endif()
endif()
