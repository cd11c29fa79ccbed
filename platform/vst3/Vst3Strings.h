// Texts between UTF-8 (ours) and UTF-16 (VST3's String128 and its other TChar fields).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vst3/Vst3Abi.h"

// UTF-8 into at most size UTF-16 units with the terminating zero; a character that does not
// fit whole is left out, as is anything after it.
inline void toUtf16(const char* text, vst3::TChar* out, std::size_t size)
{
    std::size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    while (*p != 0 && n + 1 < size) {
        std::uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : (c >= 0xE0 ? 2 : (c >= 0xC0 ? 1 : 0));
        c &= more == 3 ? 0x07 : (more == 2 ? 0x0F : (more == 1 ? 0x1F : 0x7F));
        for (; more > 0 && (*p & 0xC0) == 0x80; --more) {
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (more > 0) {
            c = 0xFFFD; // a cut sequence
        }
        if (c >= 0x10000) {
            if (n + 2 >= size) {
                break;
            }
            c -= 0x10000;
            out[n++] = static_cast<vst3::TChar>(0xD800 + (c >> 10));
            out[n++] = static_cast<vst3::TChar>(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = static_cast<vst3::TChar>(c);
        }
    }
    if (size > 0) {
        out[n] = 0;
    }
}

// UTF-16 (zero-terminated, at most limit units read) into at most size bytes of UTF-8.
inline void toUtf8(const vst3::TChar* text, std::size_t limit, char* out, std::size_t size)
{
    std::size_t n = 0;
    for (std::size_t i = 0; text != nullptr && i < limit && text[i] != 0; ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < limit && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        char bytes[4];
        int count;
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
            count = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            count = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
            count = 4;
        }
        if (n + static_cast<std::size_t>(count) + 1 > size) {
            break;
        }
        for (int k = 0; k < count; ++k) {
            out[n++] = bytes[k];
        }
    }
    if (size > 0) {
        out[n] = '\0';
    }
}
