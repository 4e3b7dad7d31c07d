#include "windowsNames.h"

#include "shared/CFixedString.h"
#include "shared/fileOperations.h"

namespace {

const char *const deviceNames[] = { "CON", "PRN", "AUX", "NUL" };
const char *const numberedDeviceNames[] = { "COM", "LPT" };

bool isForbiddenCharacter(QChar c)
{
    return c.unicode() < 32 || QStringLiteral("<>:\"|?*/\\").contains(c);
}

// Windows counts 1 to 9 and the superscripts one, two and three as port numbers; "COM0" is a name
// like any other.
bool isPortNumber(QChar c)
{
    return (c >= QLatin1Char('1') && c <= QLatin1Char('9')) || c == QChar(0x00b9) ||
           c == QChar(0x00b2) || c == QChar(0x00b3);
}

bool isDeviceStem(const QString &stem)
{
    for (const char *device : deviceNames) {
        if (stem.compare(QLatin1String(device), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4 || !isPortNumber(stem.at(3)))
        return false;
    for (const char *device : numberedDeviceNames) {
        if (stem.startsWith(QLatin1String(device), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// "nul.txt", "NUL.tar.gz" and "nul .txt" all open the device: what counts is the part before the
// first dot, without the blanks at its end.
bool isDeviceName(const QString &name)
{
    QString stem = name.left(name.indexOf(QLatin1Char('.')));
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    return isDeviceStem(stem);
}

} // namespace

namespace zqWindowsNames {

bool isCreatableName(const QString &name)
{
    if (name.isEmpty())
        return true;
    for (const QChar c : name) {
        if (isForbiddenCharacter(c))
            return false;
    }
    return !name.endsWith(QLatin1Char('.')) && !name.endsWith(QLatin1Char(' ')) &&
           !isDeviceName(name);
}

bool isReachableBelowAnyRoot(const QString &relative)
{
    CFixedStringW500 storage;
    return zqFileOperations::win32Path(QStringLiteral("C:\\") + relative, storage) != nullptr;
}

} // namespace zqWindowsNames
