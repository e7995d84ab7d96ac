# Packages: `cpack -G DEB` (a Debian package), `cpack -G TGZ` (a tarball of
# the install tree); a Windows build packs tamrel.exe, the README and the
# LICENSE into a ZIP. Run cpack in the build directory.

# The licence goes with the program: beside tamrel.exe, or with the other
# documents. The .deb names it in its copyright file instead (Debian asks
# for no second licence file), so package_debian.cmake takes it out there.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
set(CPACK_PACKAGE_NAME tamrel)
set(CPACK_PACKAGE_VENDOR "the tamrel authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run tiny 16-bit MS-DOS .COM programs in the terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "tamrel interprets a small, fixed subset of the 8086 and of the DOS INT 21h\n"
       "console services, byte-exact, and says clearly when a program steps\n"
       "outside it. Keys come from the terminal one at a time, and output goes\n"
       "to standard output unchanged, so COM programs work in pipes.")
# A placeholder address in the reserved .invalid domain: whoever ships the
# package sets their own.
set(TAMREL_PACKAGE_CONTACT "the tamrel authors <tamrel@tamrel.invalid>"
    CACHE STRING "Maintainer of the Debian package (Name <address>)")
set(CPACK_PACKAGE_CONTACT "${TAMREL_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "tamrel-${PROJECT_VERSION}-win64")
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME "tamrel-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
endif()

# Debian: usr/bin/tamrel, the man page gzipped and the copyright and
# changelog files Debian asks for in usr/share/doc/tamrel.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tamrel_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)  # Debian's section for emulators
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A static binary depends on nothing; a dynamic one gets its libraries'
# packages from dpkg-shlibdeps.
if(NOT tamrel_link_static)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Read by package_debian.cmake.
set(CPACK_TAMREL_STATIC ${tamrel_link_static})
set(CPACK_TAMREL_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package_debian.cmake")

include(CPack)
