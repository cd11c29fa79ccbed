// Records filled with a recognisable byte, to see whether a query wrote into them at all.
#pragma once

#include <cstring>

constexpr unsigned char kSentinel = 0x5A;

template <typename Record>
Record sentinelRecord()
{
    Record record;
    std::memset(&record, kSentinel, sizeof record);
    return record;
}

template <typename Record>
bool untouched(const Record& record)
{
    const Record fresh = sentinelRecord<Record>();
    return std::memcmp(&record, &fresh, sizeof record) == 0;
}
