// The module's only export, `main`.
#include "platform/os/PluginExport.h"
#include "plugin/PluginFactory.h"

TENSORA_PLUGIN_ENTRY(createStringSynthEffect)
