ardour { ["type"] = "dsp", name = "Tensora Test Notes", category = "Utility", license = "MIT",
         author = "Tensora tests", description = "Strikes a chord at a fixed place on the timeline" }

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

-- The chord sounds a tenth of a second into the timeline, at its own frame in whichever block
-- holds it: where the blocks begin is up to the host.
local at = 4410

function dsp_run (_, _, n_samples)
	if not Session:transport_rolling () then
		return
	end
	local offset = at - Session:transport_sample ()
	if offset < 0 or offset >= n_samples then
		return
	end
	midiout[1] = { time = offset + 1, data = { 0x90, 48, 100 } }
	midiout[2] = { time = offset + 1, data = { 0x90, 55, 90 } }
	midiout[3] = { time = offset + 1, data = { 0x90, 64, 80 } }
end
