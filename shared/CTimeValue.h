// A point in time as seconds since 1970-01-01 UTC; 0 or less is unset. Texts are in local time.
#pragma once

#include "CFixedString.h"

#include <QString>

class CTimeValue
{
public:
    CTimeValue() = default;
    explicit CTimeValue(bool setToNow);

    qint64 seconds = 0;

    QString toDateText() const;
    QString toFileNameStamp() const;
    QString toDisplayText() const;
    CFixedString250 toLineStamp() const;
    int secondsTo(const CTimeValue &other) const;
    bool hasElapsed(qint64 interval, bool restart, const CTimeValue *now);
};

CTimeValue fileTimeToSeconds(const FILETIME &fileTime);
