// Compiled with -mavx512f -mavx512vl: fourteen vectors of eight modes in the 32 registers.
#define TENSORA_LIMIT_LANES 8
constexpr int kRegisters = 14;
#include "bench/MachineLimitLoop.inc"
#include "bench/MachineLimit.h"

double machine_limit::runAvx512(std::int64_t updates)
{
    return limitLoop(updates);
}
