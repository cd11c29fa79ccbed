-- Run by ardour-vst-session.sh with ardour7-lua: opens the session, exports its first two
-- seconds with the float preset, and with "save" saves the session again. It prints the
-- output latency the export was aligned by.
-- Arguments: session folder, session name, [save].
local folder, name, save = assert(arg[1]), assert(arg[2]), arg[3]
local session = assert(load_session(folder, name), "the session does not load")
local export = session:simple_export()
export:set_name("render")
export:set_folder(folder)
export:set_range(0, 88200)
assert(export:set_preset("9a7c2e11-5125-4f00-8a3b-7e2a5a515125"), "no export preset")
assert(export:check_outputs(), "no outputs to export")
local before = session:io_latency()
assert(export:run_export(), "the export failed")
print("latency " .. before .. " " .. session:io_latency())
if save == "save" then
  session:save_state("", false, false, false, false, false)
  print("saved")
end
print("exported")
close_session()
