// Compiled with -mavx2 (and no -mfma): six vectors of four modes in the sixteen registers.
#define TENSORA_LIMIT_LANES 4
constexpr int kRegisters = 6;
#include "bench/MachineLimitLoop.inc"
#include "bench/MachineLimit.h"

double machine_limit::runAvx2(std::int64_t updates)
{
    return limitLoop(updates);
}
