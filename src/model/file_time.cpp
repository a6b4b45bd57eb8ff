/*
 * Converts between FILETIME ticks and Unix seconds, and finds local-midnight boundaries through
 * the C library's localtime_r and mktime. StartOfLocalDay and AddLocalDays both end in
 * LocalMidnight. LocalMidnight zeroes the time of day and sets tm_isdst to -1, so mktime decides
 * daylight saving for the target day.
 */
#include "model/file_time.h"

#include <chrono>
#include <ctime>

namespace quillock {

FileTime NowFileTime() {
  using namespace std::chrono;
  auto since = system_clock::now().time_since_epoch();
  // Nanoseconds divided by 100 give ticks; adding the 1601-to-1970 seconds times 10^7 moves the
  // origin to 1601.
  int64_t ticks = duration_cast<nanoseconds>(since).count() / 100;
  return static_cast<FileTime>(ticks + kFileTimeUnixEpochSeconds * 10'000'000LL);
}

FileTime UnixSecondsToFileTime(int64_t seconds) {
  // Seconds before 1601 would give a negative tick count, so they become 0.
  if (seconds < -kFileTimeUnixEpochSeconds) return 0;
  return static_cast<FileTime>(seconds + kFileTimeUnixEpochSeconds) * kFileTimeTicksPerSecond;
}

int64_t FileTimeToUnixSeconds(FileTime time) {
  return static_cast<int64_t>(time / kFileTimeTicksPerSecond) - kFileTimeUnixEpochSeconds;
}

namespace {

FileTime LocalMidnight(std::tm local) {
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return 0;
  return UnixSecondsToFileTime(static_cast<int64_t>(t));
}

}  // namespace

FileTime StartOfLocalDay(FileTime time) {
  std::time_t t = static_cast<std::time_t>(FileTimeToUnixSeconds(time));
  std::tm local{};
  // When the local conversion fails, the day start is taken in UTC by cutting off the rest of a
  // whole day.
  if (localtime_r(&t, &local) == nullptr) return time - time % kFileTimeTicksPerDay;
  return LocalMidnight(local);
}

FileTime AddLocalDays(FileTime dayStart, int32_t days) {
  std::time_t t = static_cast<std::time_t>(FileTimeToUnixSeconds(dayStart));
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    return dayStart + static_cast<FileTime>(static_cast<int64_t>(days) * kFileTimeTicksPerDay);
  }
  local.tm_mday += days;  // mktime normalises the date
  return LocalMidnight(local);
}

}  // namespace quillock
