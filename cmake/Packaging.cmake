# Where an install puts Kelto (the plug-ins where hosts look, the tools, their manual pages and the
# documentation), and the Debian package and tarball that CPack makes of that same tree.
if(WIN32)
  return()
endif()
include(GNUInstallDirs)
# Folders come out readable for everyone whatever the installing user's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# An install with --strip (and so the package) also drops the compiler's banner, the .comment
# section that the C runtime's objects bring even into binaries compiled without it.
# The install rules read the cache's CMAKE_STRIP, which then names this wrapper around the real one.
set(kelto_strip ${CMAKE_BINARY_DIR}/package/strip)
if(NOT CMAKE_STRIP STREQUAL kelto_strip AND NOT KELTO_PLAIN_STRIP)
  set(KELTO_PLAIN_STRIP ${CMAKE_STRIP} CACHE INTERNAL "the strip program that the install's wrapper runs")
endif()
file(CONFIGURE OUTPUT ${kelto_strip} CONTENT "#!/bin/sh\nexec '${KELTO_PLAIN_STRIP}' --remove-section=.comment \"$@\"\n")
file(CHMOD ${kelto_strip} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE)
set(CMAKE_STRIP ${kelto_strip} CACHE FILEPATH "strip, with the .comment section" FORCE)

# Hosts look for VST2 modules in lib/vst and for LV2 bundles in lib/lv2, whatever the distribution's
# library folder is. A loadable module needs no execute bit: Debian installs shared objects 0644.
install(TARGETS Kelto LIBRARY DESTINATION lib/vst
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# CLAP hosts look in lib/clap (/usr/lib/clap, and ~/.clap for the user's own).
install(TARGETS KeltoClap LIBRARY DESTINATION lib/clap
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Only the user's tools: kelto-gui, kelto-raw, kelto-artwork and kelto-demo-input serve development.
install(TARGETS kelto-render kelto-info RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(${CMAKE_CURRENT_LIST_DIR}/ManPages.cmake)

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/editor.png
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelto)

# The documents Debian asks of every package: the copyright in its machine-readable form (no
# licence is granted: all rights reserved) and the changelog, compressed without a time stamp so
# that equal builds give equal packages. The version is a native one, whose log is changelog.gz.
set(kelto_changelog ${CMAKE_BINARY_DIR}/package/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog.in ${kelto_changelog} @ONLY)
add_custom_command(OUTPUT ${kelto_changelog}.gz
  COMMAND gzip -9nc ${kelto_changelog} > ${kelto_changelog}.gz
  DEPENDS ${kelto_changelog} VERBATIM)
add_custom_target(kelto_changelog ALL DEPENDS ${kelto_changelog}.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/package/copyright ${kelto_changelog}.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelto)

# The package carries the project's version.
set(CPACK_PACKAGE_NAME kelto)
set(CPACK_PACKAGE_VENDOR "Qel Plugins")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(KELTO_PACKAGE_CONTACT "Qel Plugins" CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${KELTO_PACKAGE_CONTACT}")
set(kelto_holds "This package holds a VST 2.4 plug-in in /usr/lib/vst and a VST 3 bundle in\n\
/usr/lib/vst3 for Linux audio hosts,")
if(KELTO_LV2 AND EXISTS ${CMAKE_SOURCE_DIR}/lv2/CMakeLists.txt)
  set(kelto_holds "This package holds a VST 2.4 plug-in in /usr/lib/vst, a VST 3 bundle in\n\
/usr/lib/vst3 and an LV2 bundle in /usr/lib/lv2 for Linux audio hosts,")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo frequency shifter audio effect plug-in")
# Lines of the long description stay under 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION "\
Kelto moves every frequency of a stereo signal up or down by a number of
hertz (single-sideband shifting), with a shift oscillator per channel, two
LFOs with 64 waveforms and 32 note patterns, free or locked to the host's
tempo, a tempo-synchronised feedback delay with stereo cross-feed, a notch
comb and a wet/dry mix. It comes with 32 factory programs, MIDI controller
learn and an editor window of its own.

${kelto_holds}
a CLAP plug-in in /usr/lib/clap, and the tools kelto-render, which renders
audio files through the plug-in, and kelto-info, which shows what a host's
plug-in scan sees.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME kelto-${PROJECT_VERSION}-linux-x86_64)

# kelto_<version>_amd64.deb, its dependencies found from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# CPack gives a package with a shared object below /usr/lib maintainer scripts that run ldconfig;
# the plug-ins are no libraries that the loader looks up, so there is nothing to run. Naming
# scripts of our own stops that, and since none exists none is packed.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package/no-scripts/postinst
  ${CMAKE_BINARY_DIR}/package/no-scripts/postrm)

# The tarball holds the same tree relative to the prefix: it unpacks into /usr/local or ~/.local, or
# anywhere a host is pointed at its lib/vst.
include(CPack)
