// Creates the instrument for a host: null when the host is unusable or the instrument
// cannot be built.
#pragma once

#include "platform/vst/VstAbi.h"

AEffect* createStringSynthEffect(audioMasterCallback host);
