// Checks the editor's bitmaps of the Windows build under Wine, two ways:
//   - this program carries the same resource script, and finds each bitmap in itself with
//     findBitmapResource, the lookup the module uses on its own instance;
//   - it loads Tensora.dll and finds each bitmap there with the resource calls, and the
//     bytes must be the same.
// Every bitmap must be a 24-bit uncompressed packed DIB of its size; unknown ids find
// nothing.  Usage: BitmapResourceCheck.exe Tensora.dll
#include "platform/os/BitmapResource.h"
#include "tests/resources/ExpectedBitmaps.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

int failures = 0;

void fail(int id, const char* what)
{
    std::printf("bitmap %d: %s\n", id, what);
    ++failures;
}

void checkHeader(int id, const BitmapResourceBytes& bytes, int width, int height, const char* where)
{
    const DibHeader h = readDibHeader(bytes.data, bytes.size, false);
    if (!h.valid || h.width != width || h.height != height || h.bitCount != 24 || h.compression != 0) {
        std::printf("bitmap %d in %s: %ld x %ld, %u bits, compression %lu (valid %d), expected %d x %d, 24 bits\n", id,
                    where, static_cast<long>(h.width), static_cast<long>(h.height), h.bitCount,
                    static_cast<unsigned long>(h.compression), h.valid ? 1 : 0, width, height);
        ++failures;
    }
}

BitmapResourceBytes findInModule(HMODULE module, int id)
{
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2)); // RT_BITMAP
    if (info == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, info);
    return {static_cast<const std::uint8_t*>(LockResource(loaded)), SizeofResource(module, info)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: BitmapResourceCheck.exe Tensora.dll\n");
        return 2;
    }
    HMODULE dll = LoadLibraryA(argv[1]);
    if (dll == nullptr) {
        std::printf("cannot load %s (error %lu)\n", argv[1], static_cast<unsigned long>(GetLastError()));
        return 1;
    }

    for (const ExpectedBitmap& e : expectedBitmapsAtEveryScale()) {
        const BitmapResourceBytes own = findBitmapResource(e.id);
        const BitmapResourceBytes module = findInModule(dll, e.id);
        if (own.data == nullptr) {
            fail(e.id, "not found by findBitmapResource");
        } else {
            checkHeader(e.id, own, e.width, e.height, "this program");
        }
        if (module.data == nullptr) {
            fail(e.id, "not in Tensora.dll");
            continue;
        }
        checkHeader(e.id, module, e.width, e.height, "Tensora.dll");
        if (own.data != nullptr && (own.size != module.size || std::memcmp(own.data, module.data, own.size) != 0)) {
            fail(e.id, "differs between Tensora.dll and the resource script");
        }
    }
    for (int id : kUnknownBitmapIds) {
        if (findBitmapResource(id).data != nullptr) {
            fail(id, "found by findBitmapResource, but there is no such bitmap");
        }
        if (id > 0 && id <= 0xFFFF && findInModule(dll, id).data != nullptr) {
            fail(id, "in Tensora.dll, but there is no such bitmap");
        }
    }
    FreeLibrary(dll);

    const int count = 3 * kExpectedBitmapCount;
    if (failures != 0) {
        std::printf("bitmap check: %d problem(s)\n", failures);
        return 1;
    }
    std::printf("bitmap check: all %d bitmaps found in Tensora.dll and by findBitmapResource, unknown ids find none\n",
                count);
    return 0;
}
