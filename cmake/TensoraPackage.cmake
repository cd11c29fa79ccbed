# The documents and metainfo every install carries, and the Debian package: `cpack -G DEB`
# in a build folder writes tensora_<version>_<arch>.deb from what the install rules put in
# place, with its dependencies computed from the binaries (dpkg-shlibdeps, from dpkg-dev).
#
# packaging/changelog is the release record in Debian's format. Its newest entry must be for
# the project's version; its sign-off line gives the package's maintainer and the release
# date that the metainfo shows.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog _changelog)
list(GET _changelog 0 _newest)
if(NOT _newest MATCHES "^tensora \\(([^)]+)\\) " OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: its newest entry is not for version ${PROJECT_VERSION}; "
                      "add one at the top for this version")
endif()
set(TENSORA_MAINTAINER "")
foreach(_line IN LISTS _changelog)
  if(_line MATCHES "^ -- (.+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(TENSORA_MAINTAINER "${CMAKE_MATCH_1}")
    set(_day ${CMAKE_MATCH_2})
    set(_month_name ${CMAKE_MATCH_3})
    set(_year ${CMAKE_MATCH_4})
    break()
  endif()
endforeach()
if(TENSORA_MAINTAINER STREQUAL "")
  message(FATAL_ERROR "packaging/changelog: no sign-off line (' -- Name <address>  Day, DD Mon YYYY ...')")
endif()
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _months "${_month_name}" _month)
if(_month LESS 0)
  message(FATAL_ERROR "packaging/changelog: '${_month_name}' in the sign-off line is no month")
endif()
math(EXPR _month "${_month} + 1")
string(LENGTH "${_day}" _day_digits)
if(_day_digits EQUAL 1)
  set(_day "0${_day}")
endif()
if(_month LESS 10)
  set(_month "0${_month}")
endif()
set(TENSORA_RELEASE_DATE "${_year}-${_month}-${_day}")

set(_packaging ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${_packaging}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tensora.metainfo.xml.in
               ${_packaging}/org.veldrake.tensora.metainfo.xml @ONLY)
# A version without a Debian revision makes a native package, whose changelog is changelog.gz.
add_custom_command(OUTPUT ${_packaging}/changelog.gz
                   COMMAND ${TENSORA_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${_packaging}/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(tensora_changelog ALL DEPENDS ${_packaging}/changelog.gz)

tensora_install_doc(${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${_packaging}/copyright
                    ${_packaging}/changelog.gz)
install(FILES ${_packaging}/org.veldrake.tensora.metainfo.xml DESTINATION ${TENSORA_INSTALL_METAINFODIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tensora)
set(CPACK_PACKAGE_VENDOR Veldrake)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TENSORA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TENSORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "struck-string instrument plug-in (VST, LV2, CLAP, VST3) from physical modelling")
# CPack puts the summary in front as the first line. Lines stay within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tensora is a software instrument for music hosts (DAWs) such as Ardour.
Every note is the sound of a struck string, computed from the string's
physics: its material, thickness, tension, length and damping, and the
points where it is struck and heard. Three programs (a nylon string, a piano
and a bass) and sixteen parameters that the host can automate shape the
sound.

It comes as four plug-ins with the same sound and the same window, each where
its hosts look: the VST 2.x plug-in /usr/lib/vst/Tensora.so, the LV2 bundle
/usr/lib/lv2/Tensora.lv2, with the three programs as presets, the CLAP
plug-in /usr/lib/clap/Tensora.clap and the VST3 bundle
/usr/lib/vst3/Tensora.vst3.

Two command-line tools come with it: tensora-render renders a MIDI file, or
a built-in demo, through the instrument to a WAV, FLAC, Ogg or AIFF file,
and tensora-snapshot draws the instrument's window into a PNG file, with no
X server.")
# Something to hear a rendered file with: sox's play.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS sox)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/TensoraDebRepack.cmake)
include(CPack)
