#include "timeFunctions.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include <time.h>

namespace {

// 3000-12-31 23:59:59 UTC, the last moment the Windows run-time library converts.
constexpr __time64_t latestConvertibleTime = 32535215999LL;

void markInvalid(struct tm *result)
{
    *result = tm{};
    result->tm_sec = -1;
    result->tm_min = -1;
    result->tm_hour = -1;
    result->tm_mday = -1;
    result->tm_mon = -1;
    result->tm_year = -1;
    result->tm_wday = -1;
    result->tm_yday = -1;
    result->tm_isdst = -1;
}

// localtime_r keeps the zone it read first, so a changed TZ is applied here. While TZ stays as it
// was, the zone is not read again (the run-time library too reads it once): without TZ, every
// tzset looks at the host's zone file.
void applyZone(bool evenIfUnchanged)
{
    static std::mutex mutex;
    static bool applied = false;
    static std::string appliedValue;
    static bool appliedWithValue = false;
    const char *value = std::getenv("TZ");
    std::lock_guard<std::mutex> lock(mutex);
    if (!evenIfUnchanged && applied && appliedWithValue == (value != nullptr) &&
        (!value || appliedValue == value))
        return;
    tzset();
    applied = true;
    appliedWithValue = value != nullptr;
    appliedValue = value ? value : "";
}

} // namespace

__time64_t _time64(__time64_t *destination)
{
    const auto now = static_cast<__time64_t>(time(nullptr));
    if (destination)
        *destination = now;
    return now;
}

errno_t _localtime64_s(struct tm *result, const __time64_t *time)
{
    if (!result)
        return EINVAL;
    if (!time || *time < 0 || *time > latestConvertibleTime) {
        markInvalid(result);
        return EINVAL;
    }
    applyZone(false);
    const auto hostTime = static_cast<time_t>(*time);
    if (!localtime_r(&hostTime, result)) {
        markInvalid(result);
        return EINVAL;
    }
    return 0;
}

void _tzset()
{
    applyZone(true);
}
