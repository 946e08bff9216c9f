#include "system/local_time.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kl720 {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The broken-down local time read as if it were UTC, in seconds since the epoch.
std::int64_t secondsAsIfUtc(const std::tm& local) {
    const std::int64_t days =
        daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday));
    return days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

bool toLocal(std::time_t seconds, std::tm& local) {
#ifdef _WIN32
    return ::localtime_s(&local, &seconds) == 0;
#else
    return ::localtime_r(&seconds, &local) != nullptr;
#endif
}

bool toUtc(std::time_t seconds, std::tm& utc) {
#ifdef _WIN32
    return ::gmtime_s(&utc, &seconds) == 0;
#else
    return ::gmtime_r(&seconds, &utc) != nullptr;
#endif
}

// The moment's local reading, or its UTC reading where the local one fails.
std::tm brokenDown(std::time_t seconds) {
    std::tm local{};
    if (!toLocal(seconds, local) && !toUtc(seconds, local)) {
        local = std::tm{};
    }
    return local;
}

}  // namespace

std::string localTimeWithOffset(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    const std::tm local = brokenDown(seconds);
    // The offset is what the local reading adds to UTC; the C library's own "%z" is not
    // numeric on every platform.
    const std::int64_t offsetMinutes =
        (secondsAsIfUtc(local) - static_cast<std::int64_t>(seconds)) / 60;
    const std::int64_t offsetSize = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+',
                  static_cast<int>(offsetSize / 60), static_cast<int>(offsetSize % 60));
    return text;
}

std::string compactLocalTime(std::chrono::system_clock::time_point moment) {
    const std::tm local = brokenDown(std::chrono::system_clock::to_time_t(moment));
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace kl720
