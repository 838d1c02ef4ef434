# The tunes and the package's documents, installed beside the programs.
include(${CMAKE_CURRENT_LIST_DIR}/gzip.cmake)

file(GLOB tunes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tunes/*.txt)
install(FILES ${tunes} DESTINATION ${CMAKE_INSTALL_DATADIR}/pctune/tunes)
# The inputs some tunes were imported from, as samples for pctune-import;
# the script that writes one of them is ours to keep, not the user's.
file(GLOB tune_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tunes/sources/*)
list(FILTER tune_sources EXCLUDE REGEX "\\.py$")
install(FILES ${tune_sources} DESTINATION ${CMAKE_INSTALL_DATADIR}/pctune/tunes/sources)

pctune_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
