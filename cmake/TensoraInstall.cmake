# Where `cmake --install` and the Debian package put Tensora's files, as Debian's VST and LV2
# packages place theirs, and one function per kind of file:
#
#   tensora_install_tool(<target> MANPAGE <page.1>)     bin/<target>, share/man/man1/<page.1>.gz
#   tensora_install_vst_module(<target>)                lib/vst/<module>
#   tensora_install_lv2_bundle(<Name.lv2> [TARGETS <module targets>] [FILES <files>])
#                                                       lib/lv2/<Name.lv2>/ with the modules and files
#   tensora_install_clap_module(<target>)               lib/clap/<module>
#   tensora_install_vst3_bundle(<Name.vst3> TARGET <target> ARCH <arch>)
#                                                       lib/vst3/<Name.vst3>/Contents/<arch>/<module>
#   tensora_install_doc(<files>)                        share/doc/tensora/
#
# The plug-in folders are lib/vst, lib/lv2, lib/clap and lib/vst3 under the prefix, not the
# multiarch library folder GNUInstallDirs picks for /usr: hosts look in /usr/lib/vst,
# /usr/lib/lv2, /usr/lib/clap and /usr/lib/vst3.
include(GNUInstallDirs)

set(TENSORA_INSTALL_VSTDIR "lib/vst" CACHE STRING "VST 2.x modules, relative to the install prefix")
set(TENSORA_INSTALL_LV2DIR "lib/lv2" CACHE STRING "LV2 bundles, relative to the install prefix")
set(TENSORA_INSTALL_CLAPDIR "lib/clap" CACHE STRING "CLAP plug-ins, relative to the install prefix")
set(TENSORA_INSTALL_VST3DIR "lib/vst3" CACHE STRING "VST3 bundles, relative to the install prefix")
set(TENSORA_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/tensora")
set(TENSORA_INSTALL_METAINFODIR "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
# Directories made by the install get the usual permissions whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# From an installed tool to the installed VST module, e.g. ../lib/vst; the tools look there first.
file(RELATIVE_PATH TENSORA_VSTDIR_FROM_BINDIR "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${TENSORA_INSTALL_VSTDIR}")

find_program(TENSORA_GZIP gzip REQUIRED)

# A manual page, its version filled in (@PROJECT_VERSION@), compressed as Debian wants it
# (gzip -9n: no name or time stamp, so the same page gives the same bytes).
function(tensora_install_manpage page)
  get_filename_component(source "${page}" ABSOLUTE)
  get_filename_component(name "${source}" NAME)
  if(NOT name MATCHES "\\.([1-9])$")
    message(FATAL_ERROR "${page}: a manual page's name ends in its section, e.g. tool.1")
  endif()
  set(section ${CMAKE_MATCH_1})
  set(filled ${PROJECT_BINARY_DIR}/man/${name})
  configure_file(${source} ${filled} @ONLY)
  add_custom_command(OUTPUT ${filled}.gz
                     COMMAND ${TENSORA_GZIP} -9n -c ${filled} > ${filled}.gz
                     DEPENDS ${filled}
                     COMMENT "Compressing the manual page ${name}")
  add_custom_target(man_${name} ALL DEPENDS ${filled}.gz)
  install(FILES ${filled}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# A stripped install (cmake --install --strip, and the package) also drops the compiler's
# .comment and .note sections, as Debian's own packages do.
function(tensora_strip_more target destination)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\")
endif()")
endfunction()

function(tensora_install_tool target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MANPAGE" "")
  if(NOT arg_MANPAGE)
    message(FATAL_ERROR "tensora_install_tool(${target}): every installed tool comes with a MANPAGE")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  tensora_strip_more(${target} ${CMAKE_INSTALL_BINDIR})
  tensora_install_manpage(${arg_MANPAGE})
endfunction()

function(tensora_install_vst_module target)
  install(TARGETS ${target} LIBRARY DESTINATION ${TENSORA_INSTALL_VSTDIR})
  tensora_strip_more(${target} ${TENSORA_INSTALL_VSTDIR})
endfunction()

function(tensora_install_clap_module target)
  install(TARGETS ${target} LIBRARY DESTINATION ${TENSORA_INSTALL_CLAPDIR})
  tensora_strip_more(${target} ${TENSORA_INSTALL_CLAPDIR})
endfunction()

function(tensora_install_vst3_bundle bundle)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TARGET;ARCH" "")
  install(TARGETS ${arg_TARGET} LIBRARY DESTINATION ${TENSORA_INSTALL_VST3DIR}/${bundle}/Contents/${arg_ARCH})
  tensora_strip_more(${arg_TARGET} ${TENSORA_INSTALL_VST3DIR}/${bundle}/Contents/${arg_ARCH})
endfunction()

function(tensora_install_lv2_bundle bundle)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "TARGETS;FILES")
  foreach(target IN LISTS arg_TARGETS)
    install(TARGETS ${target} LIBRARY DESTINATION ${TENSORA_INSTALL_LV2DIR}/${bundle})
    tensora_strip_more(${target} ${TENSORA_INSTALL_LV2DIR}/${bundle})
  endforeach()
  if(arg_FILES)
    install(FILES ${arg_FILES} DESTINATION ${TENSORA_INSTALL_LV2DIR}/${bundle})
  endif()
endfunction()

function(tensora_install_doc)
  install(FILES ${ARGN} DESTINATION ${TENSORA_INSTALL_DOCDIR})
endfunction()
