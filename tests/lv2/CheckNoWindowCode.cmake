# Fails unless MODULE (the LV2 plug-in's DSP) needs no X library and holds none of the
# window's code or bitmaps, while WITH_WINDOW (Tensora.so, from the same core) holds them:
# the check of the one proves the names looked for are the right ones.
#   cmake -DREADELF=... -DNM=... -DMODULE=... -DWITH_WINDOW=... -P CheckNoWindowCode.cmake
set(window_symbols "StringSynthEditor::open" "CFrame::CFrame" "PlatformWindow::create" "findBitmapResource")

function(symbols_of module out)
  execute_process(COMMAND ${NM} -C ${module} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${module}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${READELF} -d ${MODULE} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${MODULE}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "libX|libxcb")
    message(FATAL_ERROR "${MODULE} needs an X library: ${entry}")
  endif()
endforeach()

symbols_of(${MODULE} dsp)
symbols_of(${WITH_WINDOW} full)
foreach(name IN LISTS window_symbols)
  string(FIND "${full}" "${name}" in_full)
  if(in_full EQUAL -1)
    message(FATAL_ERROR "${WITH_WINDOW} has no ${name}: the names looked for are out of date")
  endif()
  string(FIND "${dsp}" "${name}" in_dsp)
  if(NOT in_dsp EQUAL -1)
    message(FATAL_ERROR "${MODULE} holds the window's ${name}")
  endif()
endforeach()
message(STATUS "${MODULE} needs ${needed}, and holds no window code")
