// The per-sample work of a string: a bank of second-order resonators, one per mode.
//
// Every form here performs, for each frame and each mode, the same operations in the same
// order as stepResonators, so that all of them (and every build) produce the same samples
// to the last bit. The sum of a frame runs over the modes in ascending order.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One output sample: returns the sum of the present states (the output lags the input by one
// frame) and advances every mode by one sample with input x.
inline double stepResonators(std::int32_t count, double* __restrict stateCurrent,
                             double* __restrict statePrevious, const double* __restrict coefA1,
                             const double* __restrict coefA2, const double* __restrict coefB, double x)
{
    double s = 0.0;
    for (std::int32_t j = 0; j < count; ++j) {
        const double y = stateCurrent[j];
        s = s + y;
        stateCurrent[j] = y * coefA1[j] + statePrevious[j] * coefA2[j] + x * coefB[j];
        statePrevious[j] = y;
    }
    return s;
}

// Four output samples at once, with inputs x[0..3]: the same as four stepResonators calls in
// a row, sums[f] being the result of the f-th. A frame's sum must run over the modes in
// order, one addition after the other; four frames give four such chains that run side by
// side, and each mode's state is loaded and stored once instead of four times.
inline void stepResonators4(std::int32_t count, double* __restrict stateCurrent, double* __restrict statePrevious,
                            const double* __restrict coefA1, const double* __restrict coefA2,
                            const double* __restrict coefB, const double* x, double* sums)
{
    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    std::int32_t j = 0;
#if defined(__SSE2__)
    // Two modes per register; each lane does what the scalar loop below does for its mode,
    // and the sums take the lower mode before the upper one.
    __m128d sum01 = _mm_setzero_pd();
    __m128d sum23 = _mm_setzero_pd();
    const __m128d x0 = _mm_set1_pd(x[0]);
    const __m128d x1 = _mm_set1_pd(x[1]);
    const __m128d x2 = _mm_set1_pd(x[2]);
    const __m128d x3 = _mm_set1_pd(x[3]);
    for (; j + 1 < count; j += 2) {
        const __m128d a1 = _mm_loadu_pd(coefA1 + j);
        const __m128d a2 = _mm_loadu_pd(coefA2 + j);
        const __m128d b = _mm_loadu_pd(coefB + j);
        const __m128d y0 = _mm_loadu_pd(stateCurrent + j);
        const __m128d y1 =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(y0, a1), _mm_mul_pd(_mm_loadu_pd(statePrevious + j), a2)), _mm_mul_pd(x0, b));
        const __m128d y2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(y1, a1), _mm_mul_pd(y0, a2)), _mm_mul_pd(x1, b));
        const __m128d y3 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(y2, a1), _mm_mul_pd(y1, a2)), _mm_mul_pd(x2, b));
        const __m128d y4 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(y3, a1), _mm_mul_pd(y2, a2)), _mm_mul_pd(x3, b));
        sum01 = _mm_add_pd(sum01, _mm_unpacklo_pd(y0, y1));
        sum01 = _mm_add_pd(sum01, _mm_unpackhi_pd(y0, y1));
        sum23 = _mm_add_pd(sum23, _mm_unpacklo_pd(y2, y3));
        sum23 = _mm_add_pd(sum23, _mm_unpackhi_pd(y2, y3));
        _mm_storeu_pd(stateCurrent + j, y4);
        _mm_storeu_pd(statePrevious + j, y3);
    }
    s0 = _mm_cvtsd_f64(sum01);
    s1 = _mm_cvtsd_f64(_mm_unpackhi_pd(sum01, sum01));
    s2 = _mm_cvtsd_f64(sum23);
    s3 = _mm_cvtsd_f64(_mm_unpackhi_pd(sum23, sum23));
#endif
    for (; j < count; ++j) {
        const double a1 = coefA1[j];
        const double a2 = coefA2[j];
        const double b = coefB[j];
        const double y0 = stateCurrent[j];
        const double y1 = y0 * a1 + statePrevious[j] * a2 + x[0] * b;
        const double y2 = y1 * a1 + y0 * a2 + x[1] * b;
        const double y3 = y2 * a1 + y1 * a2 + x[2] * b;
        const double y4 = y3 * a1 + y2 * a2 + x[3] * b;
        s0 = s0 + y0;
        s1 = s1 + y1;
        s2 = s2 + y2;
        s3 = s3 + y3;
        stateCurrent[j] = y4;
        statePrevious[j] = y3;
    }
    sums[0] = s0;
    sums[1] = s1;
    sums[2] = s2;
    sums[3] = s3;
}
