# Run by CPack on the package's files, installed in its staging folder,
# before it packs them. Strips the programs as Debian's tools strip theirs
# (dh_strip): CMake's plain strip leaves the compilers' .comment section.
# Adds lintian's overrides, which only the package needs.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB programs ${staged}/bin/*)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_PCTUNE_STRIP} --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(MAKE_DIRECTORY ${staged}/share/lintian/overrides)
file(COPY_FILE ${CPACK_PCTUNE_SOURCE_DIR}/packaging/lintian-overrides ${staged}/share/lintian/overrides/pctune)
