# -DPCTUNE_DEBIAN_BUILD_FLAGS=ON builds as Debian builds its packages: with
# the compiler and linker flags of dpkg-buildflags, every hardening feature
# on (fortified functions, stack protector, relocations read-only and bound
# at start). The build type's own flags come after them, so a Release build
# keeps its optimisation and NDEBUG. Included before any target is made.
option(PCTUNE_DEBIAN_BUILD_FLAGS "Build with the flags of dpkg-buildflags, all hardening on" OFF)
if(PCTUNE_DEBIAN_BUILD_FLAGS)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  # A DEB_BUILD_MAINT_OPTIONS of the caller's own is theirs to keep.
  set(maintainer_options "DEB_BUILD_MAINT_OPTIONS=$ENV{DEB_BUILD_MAINT_OPTIONS}")
  if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(maintainer_options DEB_BUILD_MAINT_OPTIONS=hardening=+all)
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${maintainer_options} ${DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
  message(STATUS "Debian build flags: ${debian_CPPFLAGS} ${debian_CXXFLAGS}; linking: ${debian_LDFLAGS}")
endif()
