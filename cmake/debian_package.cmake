# `cpack -G DEB` in the build tree packs what `cmake --install` installs as
# pctune_<version>_<arch>.deb, under /usr, its library dependencies taken
# from the binaries themselves.
set(PCTUNE_MAINTAINER "pctune developers <pctune@example.org>"
    CACHE STRING "The Debian package's maintainer: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pctune)
set(CPACK_PACKAGE_VENDOR "the pctune developers")
set(CPACK_PACKAGE_CONTACT "${PCTUNE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tunes of timer divisors played on an emulated PC speaker")
set(CPACK_PACKAGE_DESCRIPTION
    "pctune plays simple tunes through an emulated PC speaker, in a terminal.
A tune is a plain text music file of timer divisors; each token sounds for
one BIOS timer tick while the screen shows its frequency, note and octave.
Its dialogue and messages are in Russian, in code page 866, in the ways of
a DOS program.

pctune-play plays a music file without the dialogue, or saves it as a
sound file (WAV, FLAC, Ogg and others). pctune-import turns RTTTL
ringtones, BASIC PLAY strings and Standard MIDI Files into music files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PCTUNE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_package_files.cmake)
set(CPACK_PCTUNE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PCTUNE_STRIP ${CMAKE_STRIP})

include(CPack)
