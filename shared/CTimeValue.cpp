#include "CTimeValue.h"

#include <cstdio>

namespace {

const char *const monthAbbreviations[12] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

const QString unsetText = QStringLiteral("-.-");

// 2049-12-31 23:59:59 UTC: beyond it, and for unset times, differences are not worth taking.
constexpr quint64 lastComparableSecond = 2524607999;
constexpr int unreachableDifference = 2000000000;

// 1970-01-01 00:00:00 UTC in 100-nanosecond intervals since 1601-01-01.
constexpr quint64 fileTimeOfUnixEpoch = 116444736000000000;
constexpr qint64 fileTimeUnitsPerSecond = 10000000;

// The run-time library leaves every field at -1 when it cannot convert (before 1970, after the
// year 3000); of the texts only toDisplayText looks at that.
struct tm localTimeOf(qint64 seconds)
{
    struct tm local = {};
    const __time64_t time = seconds;
    _localtime64_s(&local, &time);
    return local;
}

const QLatin1Char zero('0');

bool isComparable(qint64 seconds)
{
    // Unsigned, so that unset and negative times fall outside as well.
    const quint64 value = static_cast<quint64>(seconds);
    return value >= 1 && value <= lastComparableSecond;
}

} // namespace

CTimeValue::CTimeValue(bool setToNow)
    : seconds(setToNow ? _time64(nullptr) : 0)
{}

QString CTimeValue::toDateText() const
{
    if (seconds <= 0)
        return unsetText;
    const struct tm local = localTimeOf(seconds);
    return QStringLiteral("%1-%2-%3")
            .arg(local.tm_year - 100, 2, 10, zero)
            .arg(local.tm_mon + 1, 2, 10, zero)
            .arg(local.tm_mday, 2, 10, zero);
}

QString CTimeValue::toFileNameStamp() const
{
    if (seconds <= 0)
        return unsetText;
    const struct tm local = localTimeOf(seconds);
    return QStringLiteral("%1%2_%3%4%5")
            .arg(local.tm_mon + 1, 2, 10, zero)
            .arg(local.tm_mday, 2, 10, zero)
            .arg(local.tm_hour, 2, 10, zero)
            .arg(local.tm_min, 2, 10, zero)
            .arg(local.tm_sec, 2, 10, zero);
}

QString CTimeValue::toDisplayText() const
{
    if (seconds <= 0)
        return unsetText;
    const struct tm local = localTimeOf(seconds);
    if (local.tm_mon < 0 || local.tm_mon > 11)
        return unsetText;
    return QStringLiteral("%1 %2. %3:%4.%5")
            .arg(QLatin1String(monthAbbreviations[local.tm_mon]))
            .arg(local.tm_mday, 2, 10, zero)
            .arg(local.tm_hour, 2, 10, zero)
            .arg(local.tm_min, 2, 10, zero)
            .arg(local.tm_sec, 2, 10, zero);
}

CFixedString250 CTimeValue::toLineStamp() const
{
    const struct tm local = localTimeOf(seconds);
    CFixedString250 stamp;
    std::snprintf(stamp.buffer(), CFixedString250::capacity + 1, "%02d.%02d. %02d:%02d.%02d",
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    stamp.updateLength();
    return stamp;
}

int CTimeValue::secondsTo(const CTimeValue &other) const
{
    if (!isComparable(seconds))
        return 0;
    if (!isComparable(other.seconds))
        return unreachableDifference;
    return static_cast<int>(static_cast<quint32>(other.seconds - seconds));
}

bool CTimeValue::hasElapsed(qint64 interval, bool restart, const CTimeValue *now)
{
    const qint64 current = now ? now->seconds : _time64(nullptr);
    if (current <= seconds + interval)
        return false;
    if (restart)
        seconds = current;
    return true;
}

CTimeValue fileTimeToSeconds(const FILETIME &fileTime)
{
    const quint64 count =
            (static_cast<quint64>(fileTime.dwHighDateTime) << 32) + fileTime.dwLowDateTime;
    CTimeValue time;
    // Signed division truncates towards zero, so the last part second before 1970 still gives 0.
    time.seconds = static_cast<qint64>(count - fileTimeOfUnixEpoch) / fileTimeUnitsPerSecond;
    return time;
}
