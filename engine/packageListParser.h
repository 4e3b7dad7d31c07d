// The text rules of the package's lists ("zqs.dat", "zqs_mac.dat" and the submission-plug-in
// patterns), apart from the files they come from. They take any bytes at all, as a hand-edited
// file may hold, and always answer.
#pragma once

#include "zqFileEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zqPackageListLimits {
// Far beyond any line a package holds: a longer one is a broken list, and it is never read whole.
constexpr int longestLine = 16 * 1024 * 1024;
} // namespace zqPackageListLimits

// One line of "zqs.dat" as the reader understands it.
struct zqPackageLine
{
    enum Kind { Ignored, Update, ThisVersionFrom, ThisVersion, ClearLogFiles, Delete, Copy };

    Kind kind = Ignored;
    QString text;            // the line trimmed
    QString value;           // after the first '=', trimmed; "+" expanded for ThisVersionFrom
    bool switchedOn = false; // Update, ClearLogFiles: the value is not exactly "0"
    QString writtenPath;     // Delete, Copy: the path as written, '/' separators kept
    zqFileEntry entry;       // Delete, Copy: '\' separators
    bool pathIsSafe = true;  // Delete, Copy: false for a path that could leave the root
    bool crcIsValid = true;  // Copy: false for a checksum that is no 32-bit hexadecimal number
    // A control character inside the line (a tab aside, which reads as a blank): a NUL or another
    // such byte in a list is no text that anyone wrote, and the line is not taken at all.
    bool hasControlCharacter = false;
};

// One line of "zqs.dat" as read from the file, its line end included or not.
zqPackageLine parsePackageLine(const QByteArray &line);

// The line's text with each control character spelt out ("\x00"), for a message that names it.
QString shownLineText(const QString &text);

// Whether a "Copy" or "Delete" path stays inside the folder it is joined to and names what Windows
// can create there: not empty, not absolute, no ':', no "." or ".." component ('/' and '\' both
// separate), every name one that Windows can create, and short enough for the long-path rule.
bool isSafePackagePath(const QString &path);

// The bytes of "zqs_mac.dat" as read in text mode: one trimmed piece per "\n", empty ones kept.
QList<QByteArray> parseMacFileList(const QByteArray &bytes);

// One line of the plug-in pattern file: true and the pattern, or false for a blank or comment
// line.
bool envPluginPatternOfLine(const QByteArray &line, QString *pattern);
QStringList parseEnvPluginPatterns(const QByteArray &bytes);
