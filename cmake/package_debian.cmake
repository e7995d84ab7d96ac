# Runs in cpack's staging tree before the package is made. A Debian package
# gets what Debian asks of every package: its man page gzipped (-9n: no
# name, no time stamp), a changelog.gz, the licence in its copyright file
# only, a binary without the compiler's .comment and .note sections; and
# for a static tamrel, a lintian override saying the static link is meant
# (it spares the dynamic loader at every start-up).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
find_program(GZIP gzip REQUIRED)

foreach(page tamrel tamrel-asm tamrel-check)
  execute_process(COMMAND "${GZIP}" -9nf "${root}/share/man/man1/${page}.1" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE "${doc}/LICENSE")  # the copyright file holds it
if(CPACK_TAMREL_STRIP)
  foreach(bin tamrel tamrel-asm tamrel-check)
    execute_process(COMMAND "${CPACK_TAMREL_STRIP}" --remove-section=.comment --remove-section=.note "${root}/bin/${bin}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()

# SOURCE_DATE_EPOCH, when set, fixes the date, so the package can be rebuilt
# byte for byte.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog"
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${CPACK_PACKAGE_VERSION}, packaged with CPack.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
execute_process(COMMAND "${GZIP}" -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)

if(CPACK_TAMREL_STATIC)
  file(WRITE "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}"
       "# Linked statically on purpose: no dynamic loader and no relocations at start-up.\n"
       "${CPACK_PACKAGE_NAME}: statically-linked-binary [usr/bin/tamrel]\n"
       "${CPACK_PACKAGE_NAME}: statically-linked-binary [usr/bin/tamrel-asm]\n"
       "${CPACK_PACKAGE_NAME}: statically-linked-binary [usr/bin/tamrel-check]\n")
endif()
