-- Run by ardour-session.sh with ardour7-lua: a session with one MIDI track whose instrument is
-- Tensora from LV2_PATH; prints what the host made of the plug-in, line by line, for the
-- script to check. Arguments: session folder.
local folder = assert(arg[1], "usage: ardour-session.lua FOLDER")
local session = assert(create_session(folder, "tensora", 44100), "no session")

local info = ARDOUR.LuaAPI.new_plugin_info("urn:veldrake:tensora", ARDOUR.PluginType.LV2)
if info:isnil() then
  print("missing")
  close_session()
  return
end
print("name=" .. info.name)
print("creator=" .. info.creator)
print("instrument=" .. tostring(info:is_instrument()))

local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereo = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
local tracks = session:new_midi_track(midi, stereo, true, info, nil, nil, 1, "Tensora",
                                      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
for track in tracks:iter() do
  local processor = track:nth_plugin(0)
  local plugin = processor:to_insert():plugin(0)
  print("ports=" .. plugin:parameter_count())
  for i = 0, plugin:parameter_count() - 1 do
    print("port " .. i .. "=" .. plugin:parameter_label(i))
  end
  for _, label in ipairs({"Piano", "Bass", "B Nylon String 247Hz"}) do
    local preset = plugin:preset_by_label(label)
    if preset then
      print("preset " .. label .. " loads=" .. tostring(plugin:load_preset(preset)) ..
            " program=" .. ARDOUR.LuaAPI.get_processor_param(processor, 9, true) ..
            " volume=" .. ARDOUR.LuaAPI.get_processor_param(processor, 14, true))
    else
      print("preset " .. label .. " missing")
    end
  end
end
close_session()
