#include "plugin/RenderKernels.h"

namespace {

// __builtin_cpu_supports("avx2") also asks whether the system saves the wide registers.
const RenderKernels* chooseRenderKernels()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &avx2RenderKernels() : &sse2RenderKernels();
}

// Chosen once, while the module loads.
const RenderKernels* const chosenRenderKernels = chooseRenderKernels();

} // namespace

const RenderKernels& renderKernels()
{
    return *chosenRenderKernels;
}
