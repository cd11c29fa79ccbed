# Fails unless MODULE (the LV2 window) holds none of the string models, the renderer or the
# plug-in object, while WITH_STRINGS (Tensora.so, from the same sources) holds them: the check
# of the one proves the names looked for are the right ones. The window shows the control
# side alone.
#   cmake -DNM=... -DMODULE=... -DWITH_STRINGS=... -P CheckNoStringModels.cmake
set(audio_symbols "StringModel::tuneToKey" "StringModel::recompute" "StringRenderer::render" "StringSynth::StringSynth")

foreach(which MODULE WITH_STRINGS)
  execute_process(COMMAND ${NM} -C ${${which}} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${${which}}")
  endif()
  set(symbols_${which} "${listing}")
endforeach()
foreach(name IN LISTS audio_symbols)
  string(FIND "${symbols_WITH_STRINGS}" "${name}" in_full)
  if(in_full EQUAL -1)
    message(FATAL_ERROR "${WITH_STRINGS} has no ${name}: the names looked for are out of date")
  endif()
  string(FIND "${symbols_MODULE}" "${name}" in_window)
  if(NOT in_window EQUAL -1)
    message(FATAL_ERROR "${MODULE} holds the audio side's ${name}")
  endif()
endforeach()
message(STATUS "${MODULE} holds no string model")
