// Helpers shared by the host-level parameter and program tests.
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/TestHost.h"

// Where a count of n sits on the 1..1000 scale, as getParameter reports it.
inline float countPosition(int n)
{
    return static_cast<float>(std::log(static_cast<double>(n)) / std::log(1000.0));
}

// The text a dispatcher query writes into a generous buffer that starts full of 'x'; also
// fails the test when the query wrote past its terminating NUL.
inline std::string queryText(const TestHost& host, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0)
{
    char buffer[128];
    std::memset(buffer, 'x', sizeof buffer);
    host.dispatch(opcode, index, value, buffer);
    const void* nul = std::memchr(buffer, '\0', sizeof buffer);
    if (nul == nullptr) {
        ADD_FAILURE() << "opcode " << opcode << " index " << index << " left the text unterminated";
        return {};
    }
    const std::size_t length = static_cast<const char*>(nul) - buffer;
    for (std::size_t i = length + 1; i < sizeof buffer; ++i) {
        if (buffer[i] != 'x') {
            ADD_FAILURE() << "opcode " << opcode << " index " << index << " wrote past its text at byte " << i;
            break;
        }
    }
    return std::string(buffer, length);
}

// All sixteen parameters as the host reads them.
inline std::vector<float> allParameters(const TestHost& host)
{
    std::vector<float> values;
    for (VstInt32 i = 0; i < 16; ++i) {
        values.push_back(host.getParameter(i));
    }
    return values;
}
