// The handle of the loaded plug-in module: the instance handle on Windows (recorded by the
// module entry), the module's load address on Linux. Bitmaps and the editor window find
// the module's own resources through it.
#pragma once

// Null only if the module cannot be identified.
void* getModuleHandle();
