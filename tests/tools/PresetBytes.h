// A small generator of VST 2.x preset files in the plain parameter form, written field by
// field as hosts write them, independent of the tool's own writer.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/tools/SmfBytes.h"

inline Bytes beFloat(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return be32(bits);
}

inline Bytes text(const char* four)
{
    return Bytes(four, four + 4);
}

inline Bytes nameField(const std::string& name)
{
    Bytes field(28, 0);
    std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), 27));
    return field;
}

// 'CcnK', the byte size of what follows, then the body.
inline Bytes container(const Bytes& body)
{
    return text("CcnK") + be32(static_cast<std::uint32_t>(body.size())) + body;
}

inline Bytes plainProgram(const char* id, std::uint32_t version, const std::string& name,
                          const std::vector<float>& values)
{
    Bytes body = text("FxCk") + be32(1) + text(id) + be32(version) + be32(static_cast<std::uint32_t>(values.size())) +
                 nameField(name);
    for (float v : values) {
        body = body + beFloat(v);
    }
    return container(body);
}

inline Bytes plainBank(const char* id, std::uint32_t version, std::uint32_t current, const std::vector<Bytes>& programs)
{
    Bytes body = text("FxBk") + be32(2) + text(id) + be32(version) + be32(static_cast<std::uint32_t>(programs.size())) +
                 be32(current) + Bytes(124, 0);
    for (const Bytes& program : programs) {
        body = body + program;
    }
    return container(body);
}

inline Bytes chunkProgram(const char* id, const std::string& name, std::uint32_t params, const Bytes& chunk)
{
    return container(text("FPCh") + be32(1) + text(id) + be32(1000) + be32(params) + nameField(name) +
                     be32(static_cast<std::uint32_t>(chunk.size())) + chunk);
}
