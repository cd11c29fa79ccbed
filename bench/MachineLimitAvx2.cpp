// Compiled with -mavx2 (and no -mfma): six vectors of four modes in the sixteen registers.
constexpr int kRegisters = 6;
#include "bench/MachineLimitLoop.inc"
#include "bench/MachineLimit.h"

double machine_limit::runAvx2(std::int64_t updates)
{
    return limitLoop(updates);
}
