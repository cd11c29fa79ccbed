// The kernels' frame sums, in double precision, against the plain resonator step: a wrong
// order of additions rarely shows in a float sample, but always in the bits of a double
// sum. And the one liberty the kernels take, skipping the input's product on frames whose
// input is zero in every lane: it may flip the sign of a zero state, and never a sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/Resonators.h"
#include "model/StringModel.h"
#include "plugin/RenderKernels.h"

namespace {

std::uint64_t bits(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// One string's modes: a real string's coefficients (rising frequencies, falling weights,
// coefB of both signs), its states from a strike.
struct Bank
{
    std::vector<double> current, previous, a1, a2, b;
};

Bank makeBank(int modes, int seed)
{
    StringModel m;
    m.bandLimit = 1e9;
    StringPhysics physics; // the default string, struck and picked up elsewhere
    physics.excitationPoint = 0.33 + 0.01 * seed;
    physics.recordPoint = 0.29;
    m.setParameters(physics, 999);
    m.tuneToKey(30 + seed);
    Bank k;
    for (int j = 0; j < modes; ++j) {
        const int i = j % m.modeCount;
        k.a1.push_back(m.coefA1[i]);
        k.a2.push_back(m.coefA2[i]);
        k.b.push_back(m.coefB[i]);
        k.current.push_back(0.0);
        k.previous.push_back(0.0);
    }
    for (int f = 0; f < 3 + seed; ++f) {
        stepResonators(modes, k.current.data(), k.previous.data(), k.a1.data(), k.a2.data(), k.b.data(), 1.0 - 0.1 * f);
    }
    return k;
}

// The input of frame f: mostly +0.0, the guard value every 11th frame, a strike now and then.
double inputAt(int f, int seed)
{
    if ((f + seed) % 11 == 10) {
        return 1e-30;
    }
    return (f + 3 * seed) % 17 == 0 ? 0.25 + seed : 0.0;
}

// Equal, or both zeros: what skipping may leave of a state.
bool sameButZeroSign(double a, double b)
{
    return bits(a) == bits(b) || (a == 0.0 && b == 0.0);
}

class KernelSums : public ::testing::TestWithParam<int>
{
protected:
    const RenderKernels& k() const { return renderKernelSet(GetParam()); }
    void SetUp() override
    {
        if (!runsHere(k())) {
            GTEST_SKIP() << "this processor does not run the " << k().name << " build";
        }
    }
};

// A string alone, its modes across the lanes.
TEST_P(KernelSums, OneStringAcrossTheLanesSumsAsThePlainStep)
{
    const int L = k().lanes;
    for (int modes : {1, 7, 8, 9, 31, 64, 247}) {
        for (int frames : {1, 3, 8, 13, 128}) {
            for (bool skip : {false, true}) {
                const std::string where = std::to_string(modes) + " modes, " + std::to_string(frames) + " frames" +
                                          (skip ? ", skipping" : "");
                Bank plain = makeBank(modes, modes % 5);
                const int rows = (modes + L - 1) / L;
                Bank lanes = plain;
                for (std::vector<double>* v : {&lanes.current, &lanes.previous, &lanes.a1, &lanes.a2, &lanes.b}) {
                    v->resize(static_cast<std::size_t>(rows * L), 0.0);
                }
                std::vector<double> x(static_cast<std::size_t>(frames));
                for (int f = 0; f < frames; ++f) {
                    x[f] = inputAt(f, modes % 3);
                }
                std::vector<double> sums(static_cast<std::size_t>(frames), 99.0);
                k().accumulateString(rows, frames, lanes.current.data(), lanes.previous.data(), lanes.a1.data(),
                                     lanes.a2.data(), lanes.b.data(), x.data(), sums.data(), skip);
                for (int f = 0; f < frames; ++f) {
                    const double expected = stepResonators(modes, plain.current.data(), plain.previous.data(),
                                                           plain.a1.data(), plain.a2.data(), plain.b.data(), x[f]);
                    ASSERT_EQ(bits(sums[f]), bits(expected)) << where << ", frame " << f;
                    ASSERT_FALSE(sums[f] == 0.0 && std::signbit(sums[f])) << where;
                }
                for (int j = 0; j < modes; ++j) {
                    if (skip) {
                        ASSERT_TRUE(sameButZeroSign(lanes.current[j], plain.current[j])) << where << ", mode " << j;
                        ASSERT_TRUE(sameButZeroSign(lanes.previous[j], plain.previous[j])) << where << ", mode " << j;
                    } else {
                        ASSERT_EQ(bits(lanes.current[j]), bits(plain.current[j])) << where << ", mode " << j;
                        ASSERT_EQ(bits(lanes.previous[j]), bits(plain.previous[j])) << where << ", mode " << j;
                    }
                }
            }
        }
    }
}

// Strings side by side, one per lane, each of its own length (the rest of its lane silent).
TEST_P(KernelSums, StringsSideBySideSumEachInItsLaneAsThePlainStep)
{
    const int L = k().lanes;
    for (int rows : {1, 5, 12, 13, 40}) {
        for (int frames : {1, 2, 7, 128}) {
            std::vector<Bank> plain;
            std::vector<int> modes;
            for (int l = 0; l < L; ++l) {
                modes.push_back(std::max(1, rows - 3 * l));
                plain.push_back(makeBank(modes[l], l));
            }
            const std::size_t n = static_cast<std::size_t>(rows * L);
            std::vector<double> c(n, 0.0), p(n, 0.0), a1(n, 0.0), a2(n, 0.0), b(n, 0.0);
            for (int l = 0; l < L; ++l) {
                for (int j = 0; j < modes[l]; ++j) {
                    const std::size_t at = static_cast<std::size_t>(j * L + l);
                    c[at] = plain[l].current[j];
                    p[at] = plain[l].previous[j];
                    a1[at] = plain[l].a1[j];
                    a2[at] = plain[l].a2[j];
                    b[at] = plain[l].b[j];
                }
            }
            // Lane 0 is struck where the others are not: those frames are fed in every lane.
            std::vector<double> x(static_cast<std::size_t>(frames * L));
            for (int f = 0; f < frames; ++f) {
                for (int l = 0; l < L; ++l) {
                    x[f * L + l] = l == 0 ? inputAt(f, 1) : inputAt(f, 0);
                }
            }
            std::vector<double> sums(static_cast<std::size_t>(frames * L), 0.0);
            k().accumulate(rows, frames, c.data(), p.data(), a1.data(), a2.data(), b.data(), x.data(), sums.data(),
                           true);
            for (int l = 0; l < L; ++l) {
                for (int f = 0; f < frames; ++f) {
                    const double expected =
                        stepResonators(modes[l], plain[l].current.data(), plain[l].previous.data(), plain[l].a1.data(),
                                       plain[l].a2.data(), plain[l].b.data(), x[f * L + l]);
                    ASSERT_EQ(bits(sums[f * L + l]), bits(expected))
                        << rows << " rows, " << frames << " frames, lane " << l << ", frame " << f;
                }
                for (int j = 0; j < modes[l]; ++j) {
                    ASSERT_TRUE(sameButZeroSign(c[j * L + l], plain[l].current[j]));
                    ASSERT_TRUE(sameButZeroSign(p[j * L + l], plain[l].previous[j]));
                }
            }
        }
    }
}

// The case where skipping shows: a string at rest whose modes lie above a quarter of the
// sampling rate (coefA1 < 0; coefA2 is always < 0). The plain step gives
// (+0 * a1 + +0 * a2) + 0 * b = -0 + +0 = +0; skipping leaves -0. From then on the states
// differ in the sign of their zeros only, and the sums not at all, since a sum starts at +0.0
// and +0.0 + -0.0 is +0.0. A strike makes the states equal again.
TEST_P(KernelSums, SkippingSilentInputFlipsOnlyTheSignOfZeroStates)
{
    const int L = k().lanes;
    const int modes = 2 * L + 1;
    Bank plain;
    for (int j = 0; j < modes; ++j) {
        plain.a1.push_back(-1.9 + 0.01 * j);
        plain.a2.push_back(-0.999);
        plain.b.push_back(0.01 + 0.001 * j); // >= 0: x * b is +0.0, the plain step's states stay +0.0
        plain.current.push_back(0.0);
        plain.previous.push_back(0.0);
    }
    Bank skipped = plain;
    for (std::vector<double>* v : {&skipped.current, &skipped.previous, &skipped.a1, &skipped.a2, &skipped.b}) {
        v->resize(static_cast<std::size_t>((modes + L - 1) / L * L), 0.0);
    }
    const int rows = static_cast<int>(skipped.b.size()) / L;
    const int frames = 12;
    std::vector<double> x(frames, 0.0);
    x[9] = 0.5; // the strike
    std::vector<double> sums(frames);
    std::vector<double> expected(frames);
    auto plainSteps = [&](int from, int to) {
        for (int f = from; f < to; ++f) {
            expected[f] = stepResonators(modes, plain.current.data(), plain.previous.data(), plain.a1.data(),
                                         plain.a2.data(), plain.b.data(), x[f]);
        }
    };
    k().accumulateString(rows, 1, skipped.current.data(), skipped.previous.data(), skipped.a1.data(),
                         skipped.a2.data(), skipped.b.data(), x.data(), sums.data(), true);
    plainSteps(0, 1);
    for (int j = 0; j < modes; ++j) {
        ASSERT_EQ(plain.current[j], 0.0);
        ASSERT_EQ(skipped.current[j], 0.0);
        EXPECT_FALSE(std::signbit(plain.current[j])) << "mode " << j;
        EXPECT_TRUE(std::signbit(skipped.current[j])) << "mode " << j;
    }
    // Eight more silent frames, the zeros' signs going round.
    k().accumulateString(rows, 8, skipped.current.data(), skipped.previous.data(), skipped.a1.data(),
                         skipped.a2.data(), skipped.b.data(), x.data() + 1, sums.data() + 1, true);
    plainSteps(1, 9);
    for (int f = 0; f < 9; ++f) {
        EXPECT_EQ(bits(sums[f]), bits(0.0)) << "frame " << f;
        EXPECT_EQ(bits(sums[f]), bits(expected[f])) << "frame " << f;
    }

    // The strike and two frames after it: the states meet again, the sums never parted.
    k().accumulateString(rows, frames - 9, skipped.current.data(), skipped.previous.data(), skipped.a1.data(),
                         skipped.a2.data(), skipped.b.data(), x.data() + 9, sums.data() + 9, true);
    plainSteps(9, frames);
    for (int f = 9; f < frames; ++f) {
        EXPECT_EQ(bits(sums[f]), bits(expected[f])) << "frame " << f;
    }
    EXPECT_NE(expected[frames - 1], 0.0);
    for (int j = 0; j < modes; ++j) {
        EXPECT_EQ(bits(skipped.current[j]), bits(plain.current[j])) << "mode " << j;
        EXPECT_EQ(bits(skipped.previous[j]), bits(plain.previous[j])) << "mode " << j;
    }
}

// A coefB that is not finite makes 0 * b NaN: the caller then forbids skipping, and the
// kernels carry the NaN as the plain step does.
TEST_P(KernelSums, WithoutSkippingANaNInputCoefficientSpreadsAsInThePlainStep)
{
    const int L = k().lanes;
    Bank plain = makeBank(L, 0);
    plain.b[0] = std::nan("");
    Bank lanes = plain;
    std::vector<double> x = {0.0, 0.0, 0.0};
    std::vector<double> sums(3);
    k().accumulateString(1, 3, lanes.current.data(), lanes.previous.data(), lanes.a1.data(), lanes.a2.data(),
                         lanes.b.data(), x.data(), sums.data(), false);
    for (int f = 0; f < 3; ++f) {
        const double expected = stepResonators(L, plain.current.data(), plain.previous.data(), plain.a1.data(),
                                               plain.a2.data(), plain.b.data(), x[f]);
        EXPECT_EQ(std::isnan(sums[f]), std::isnan(expected)) << "frame " << f;
    }
    EXPECT_TRUE(std::isnan(sums[2]));
    EXPECT_TRUE(std::isnan(lanes.current[0]));
}

INSTANTIATE_TEST_SUITE_P(RenderKernels, KernelSums, ::testing::Range(0, kRenderKernelSets),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(renderKernelSet(info.param).name);
                         });

} // namespace
