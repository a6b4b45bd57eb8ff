#pragma once
// FILETIME values (100 ns units since 1601-01-01 UTC) and the local calendar
// day, as the expiry rules and the entry times use them.
#include <cstdint>

namespace quillock {

using FileTime = uint64_t;

constexpr FileTime kFileTimeTicksPerSecond = 10'000'000ULL;
constexpr FileTime kFileTimeTicksPerDay = 86'400ULL * kFileTimeTicksPerSecond;
// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeUnixEpochSeconds = 11'644'473'600LL;

// The current UTC time.
FileTime NowFileTime();

FileTime UnixSecondsToFileTime(int64_t seconds);
int64_t FileTimeToUnixSeconds(FileTime time);

// The first instant of the local calendar day that contains `time`, as UTC.
FileTime StartOfLocalDay(FileTime time);

// The start of the local day `days` calendar days after the day that begins
// at `dayStart` (days may be negative); daylight-saving changes are honoured.
FileTime AddLocalDays(FileTime dayStart, int32_t days);

}  // namespace quillock
