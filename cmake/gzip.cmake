# pctune_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed with gzip -9n, as
# Debian wants its man pages and changelogs: no name or time in the header,
# so that the same text gives the same bytes on every build.
include_guard(GLOBAL)
find_program(GZIP gzip REQUIRED)
function(pctune_gzip source output)
  get_filename_component(directory ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
                     COMMAND sh -c "\"$1\" -9n <\"$2\" >\"$3\"" sh ${GZIP} ${source} ${output}
                     DEPENDS ${source} VERBATIM)
endfunction()
