// The built-in demo: a few bars for each of the instrument's three programs (arpeggiated
// chords on the nylon string, a melody over chords on the piano, low bass notes with a long
// release), each section starting with a program switch.
#pragma once

#include "tools/tensora-render/Timeline.h"

Timeline demoPhrase(int sampleRate);
