/*
 * Reads what an existing installation tells about itself: its version, from the first line of
 * sub/version.info, and the root set in lx__zqControl.sh. A folder counts as an installation when
 * any one of three marker files exists in it. readExistingInstallation ties these together, and it
 * sets root only for such a folder. The parsers are kept apart from the file readers, so they also
 * work on bytes that come from elsewhere.
 */
#include "zqSetupConsole.h"

#include "installationParser.h"
#include "packageListFile.h"
#include "shared/constants.h"
#include "shared/hostPaths.h"

#include <QFileInfo>

namespace {

// Text stored after an embedded NUL is cut off, so it never reaches the parsed value.
QByteArray beforeFirstNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Moves the decimal digits at the end of text into *number; false when there are none or they
// do not fit a signed 32-bit number.
bool takeTrailingNumber(QString *text, int *number)
{
    // The scan walks back over ASCII digits only; QChar::isDigit would also accept other scripts'
    // digits, which toInt does not read.
    int start = text->size();
    while (start > 0 && isAsciiDigit(text->at(start - 1)))
        --start;
    const QString digits = text->mid(start);
    // The text is cut even when the number fails. For example, "9.1.05" leaves "9.1." with 5, and
    // "9.1." leaves itself with false.
    text->truncate(start);
    bool fits = false;
    *number = digits.toInt(&fits, 10);
    return !digits.isEmpty() && fits;
}

// The release before candidate x.y.0 is x.(y-1).xx: which of its fixes came last is not known.
QString releaseBeforeNewMinor(QString version)
{
    // A trailing dot is dropped first, because releaseBefore hands over "9.1." after taking the
    // fix. From there, 1 is taken and "9." is left, which gives "9.0.xx". A minor of 0 has no
    // release before it within the major, so the result is empty.
    if (version.endsWith(QLatin1Char('.')))
        version.chop(1);
    int minor = 0;
    if (!takeTrailingNumber(&version, &minor) || minor == 0)
        return QString();
    return version + QStringLiteral("%1.xx").arg(minor - 1);
}

QString releaseBefore(const QString &base)
{
    QString version = base;
    int fix = 0;
    if (!takeTrailingNumber(&version, &fix))
        return QString();
    // The fix is padded to two digits: "9.1.05" gives "9.1.04", and "9.1.10" gives "9.1.09". A fix
    // of 0 falls back to the previous minor.
    if (fix > 0)
        return version + QStringLiteral("%1").arg(fix - 1, 2, 10, QLatin1Char('0'));
    return releaseBeforeNewMinor(version);
}

// Every user of the farm may write the root's files: an unbounded line could take all the
// memory there is. A file with a line beyond the bound tells nothing, as one that cannot be read.
QString installedVersionAt(const QString &folder)
{
    const QString path =
            folder + QStringLiteral("sub") + pathSeparator + QStringLiteral("version.info");
    QByteArray firstLine;
    const bool read = readBoundedLines(path, [&firstLine](const QByteArray &line) {
        firstLine = line;
        return false;
    });
    return read ? parseInstalledVersion(firstLine) : QString();
}

QString shRootAt(const QString &folder)
{
    QString result;
    QString value;
    const bool read = readBoundedLines(folder + QStringLiteral("lx__zqControl.sh"),
                                       [&](const QByteArray &line) {
                                           if (shRootOfLine(line, &value))
                                               result = value;
                                           return true;
                                       });
    return read ? result : QString();
}

} // namespace

QString parseInstalledVersion(const QByteArray &bytes)
{
    // Only the first line counts, cut at any NUL, decoded as UTF-8 and trimmed; a "…rc" version is
    // then reworded.
    const int lineEnd = bytes.indexOf('\n');
    const QByteArray firstLine = lineEnd < 0 ? bytes : bytes.left(lineEnd);
    return releaseCandidateVersion(QString::fromUtf8(beforeFirstNul(firstLine)).trimmed());
}

QString releaseCandidateVersion(const QString &version)
{
    // The check ignores case, so "rc" and "RC" both mark a candidate. For example, "9.1.05rc"
    // gives "9.1.04  [9.1.05 Release Candidate]". A base from which no earlier release can be
    // worked out is returned unchanged, suffix included.
    if (!version.endsWith(QLatin1String("rc"), Qt::CaseInsensitive))
        return version;
    const QString base = version.left(version.size() - 2);
    const QString before = releaseBefore(base);
    if (before.isEmpty())
        return version;
    return QStringLiteral("%1  [%2 Release Candidate]").arg(before, base);
}

bool shRootOfLine(const QByteArray &line, QString *value)
{
    QString text = QString::fromLatin1(beforeFirstNul(line));
    text.remove(QLatin1Char('\r'));
    // Tabs become spaces before the prefix test, so "setenv\tZQ_ROOT\t/x" also matches. Every
    // quote is stripped, so "setenv ZQ_ROOT '/mnt/zq'" gives /mnt/zq.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text = text.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')) ||
        !text.startsWith(QLatin1String("setenv ZQ_ROOT "))) {
        return false;
    }
    text.remove(QLatin1String("setenv ZQ_ROOT"));
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\''));
    *value = text.trimmed();
    return true;
}

QString parseShRoot(const QByteArray &bytes)
{
    QString result;
    QString value;
    // When several lines set the root, the last one wins, as it does in shRootAt.
    for (const QByteArray &line : bytes.split('\n')) {
        if (shRootOfLine(line, &value))
            result = value;
    }
    return result;
}

bool zqSetupConsole::isInstallation(QString folder)
{
    if (folder.isEmpty())
        return false;
    if (!folder.endsWith(pathSeparator))
        folder += pathSeparator;
    const QString markers[] = {
        QStringLiteral("sub") + pathSeparator + QStringLiteral("cfg_global") + pathSeparator +
                QStringLiteral("globalconfig.ini"),
        QStringLiteral("sub") + pathSeparator + QStringLiteral("cfg_global") + pathSeparator +
                QStringLiteral("relink_win.cfg"),
        QStringLiteral("bin") + pathSeparator + QStringLiteral("win") + pathSeparator +
                QStringLiteral("zqClient.exe"),
    };
    for (const QString &marker : markers) {
        // A single marker is enough. Each marker path is passed through hostPath before it is
        // checked.
        if (QFileInfo::exists(hostPath(folder + marker)))
            return true;
    }
    return false;
}

void zqSetupConsole::readExistingInstallation(QString folder)
{
    if (!folder.endsWith(pathSeparator))
        folder += pathSeparator;
    // Both values are cleared before the check, so a folder that is not an installation leaves
    // them empty, while root keeps its earlier value.
    installedVersion.clear();
    shRoot.clear();
    if (!isInstallation(folder))
        return;
    root = folder;
    installedVersion = installedVersionAt(folder);
    shRoot = shRootAt(folder);
}
