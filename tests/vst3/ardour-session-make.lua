-- Run by ardour-vst3-render.sh with ardour7-lua: a 44.1 kHz session with one MIDI track whose
-- instrument is Tensora as a VST3 plug-in (found through Ardour's VST3 scan cache) after the
-- note script, saved. Arguments: session folder, session name.
local folder, name = assert(arg[1]), assert(arg[2])
local session = assert(create_session(folder, name, 44100), "no session")
local info = ARDOUR.LuaAPI.new_plugin_info("54656E736F726156656C6472616B6535", ARDOUR.PluginType.VST3)
assert(not info:isnil(), "Ardour does not know Tensora as VST3")
print("name=" .. info.name)
print("creator=" .. info.creator)
print("instrument=" .. tostring(info:is_instrument()))
local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereo = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
local tracks = session:new_midi_track(midi, stereo, true, info, nil, nil, 1, "Tensora",
                                      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
for track in tracks:iter() do
  local plugin = track:nth_plugin(0):to_insert():plugin(0)
  print("parameters=" .. plugin:parameter_count())
  local notes = ARDOUR.LuaAPI.new_luaproc(session, "Tensora Test Notes")
  assert(not notes:isnil(), "no note script")
  assert(track:add_processor_by_index(notes, 0, nil, true) == 0, "the note script was not added")
end
session:save_state("", false, false, false, false, false)
print("made")
close_session()
