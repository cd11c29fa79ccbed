// SSE2: a vector of four modes takes two registers, so three of them fit.
#define TENSORA_LIMIT_LANES 4
constexpr int kRegisters = 3;
#include "bench/MachineLimitLoop.inc"
#include "bench/MachineLimit.h"

double machine_limit::runSse2(std::int64_t updates)
{
    return limitLoop(updates);
}

double machine_limit::run(std::int64_t updates)
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
        return runAvx512(updates);
    }
    return __builtin_cpu_supports("avx2") ? runAvx2(updates) : runSse2(updates);
}
