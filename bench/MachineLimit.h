// The machine-limit loop: updates of the resonators' shape (three products and two sums per
// mode, no fused multiply-add) that depend on nothing but themselves, vectorised, with the
// coefficients in L1 and as many modes held in registers as fit. Nothing real runs faster
// per mode update on this processor; the benchmarks measure the instrument against it.
#pragma once

#include <cstdint>

namespace machine_limit {

// Runs `updates` mode updates (rounded up to whole passes over the modes held in
// registers); returns a value that depends on all of them.
double run(std::int64_t updates);

// The builds of the loop; run() picks the widest the processor has.
double runAvx512(std::int64_t updates);
double runAvx2(std::int64_t updates);
double runSse2(std::int64_t updates);

} // namespace machine_limit
