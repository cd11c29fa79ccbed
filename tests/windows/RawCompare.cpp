// Compares two raw float32 renderings of the same script and says how far apart they are.
//   tensora_raw_compare <reference file> <other file> <tolerance>
// Exit status: 0 within tolerance, 1 beyond it (or a different length, or silence),
// 2 bad arguments or an unreadable file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/windows/SampleDifference.h"

namespace {

bool readRaw(const char* path, std::vector<float>& samples)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    float block[4096];
    std::size_t count = 0;
    while ((count = std::fread(block, sizeof(float), 4096, file)) > 0) {
        samples.insert(samples.end(), block, block + count);
    }
    // A trailing partial sample means the file is not a rendering.
    const bool whole = std::ferror(file) == 0 && std::fgetc(file) == EOF;
    std::fclose(file);
    return whole;
}

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const double tolerance = argc == 4 ? std::strtod(argv[3], &end) : 0.0;
    if (argc != 4 || end == argv[3] || *end != '\0' || !(tolerance >= 0.0)) {
        std::fprintf(stderr, "usage: tensora_raw_compare <reference file> <other file> <tolerance>\n");
        return 2;
    }
    std::vector<float> reference;
    std::vector<float> other;
    if (!readRaw(argv[1], reference)) {
        std::fprintf(stderr, "tensora_raw_compare: cannot read %s as float32 samples\n", argv[1]);
        return 2;
    }
    if (!readRaw(argv[2], other)) {
        std::fprintf(stderr, "tensora_raw_compare: cannot read %s as float32 samples\n", argv[2]);
        return 2;
    }

    const SampleDifference d = measureDifference(reference, other);
    if (!d.sameLength) {
        std::printf("lengths differ: %zu samples against %zu\n", reference.size(), other.size());
        return 1;
    }
    if (d.peak == 0.0) {
        std::printf("the reference is silent: nothing to compare\n");
        return 1;
    }
    std::printf("%zu samples, peak %.9g, %zu differ, largest difference %.3g at sample %zu "
                "(%.3g of the peak, tolerance %.3g)\n",
                reference.size(), d.peak, d.differing, d.largest, d.where, d.largest / d.peak, tolerance);
    return withinTolerance(d, tolerance) ? 0 : 1;
}
