ardour { ["type"] = "dsp", name = "Tensora Test Notes", category = "Utility", license = "MIT",
         author = "Tensora tests", description = "Strikes a chord on the first block the transport rolls in" }

-- One chord on the first rolling block's first frame: where later blocks begin is up to the
-- host, and Tensora starts a note on the first frame of its block.
function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

local struck = false

function dsp_run (_, _, n_samples)
	if struck or not Session:transport_rolling () then
		return
	end
	struck = true
	midiout[1] = { time = 1, data = { 0x90, 48, 100 } }
	midiout[2] = { time = 1, data = { 0x90, 55, 90 } }
	midiout[3] = { time = 1, data = { 0x90, 64, 80 } }
end
