// The text rules of the package's lists ("zqs.dat", "zqs_mac.dat" and the submission-plug-in
// patterns), apart from the files they come from. They take any bytes at all, as a hand-edited
// file may hold, and always answer.
#pragma once

#include "zqFileEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One line of "zqs.dat" as the reader understands it.
struct zqPackageLine
{
    enum Kind { Ignored, Update, ThisVersionFrom, ThisVersion, ClearLogFiles, Delete, Copy };

    Kind kind = Ignored;
    QString text;            // the line cut at its first NUL byte and trimmed
    QString value;           // after the first '=', trimmed; "+" expanded for ThisVersionFrom
    bool switchedOn = false; // Update, ClearLogFiles: the value is not exactly "0"
    QString writtenPath;     // Delete, Copy: the path as written, '/' separators kept
    zqFileEntry entry;       // Delete, Copy: '\' separators
    bool pathIsSafe = true;  // Delete, Copy: false for a path that could leave the root
};

// One line of "zqs.dat" as read from the file, its line end included or not.
zqPackageLine parsePackageLine(const QByteArray &line);

// Whether a "Copy" or "Delete" path stays inside the folder it is joined to: not empty, not
// absolute, no ':' and no "." or ".." component ('/' and '\' both separate).
bool isSafePackagePath(const QString &path);

// The bytes of "zqs_mac.dat" as read in text mode: one trimmed piece per "\n", empty ones kept.
QList<QByteArray> parseMacFileList(const QByteArray &bytes);

// One line of the plug-in pattern file: true and the pattern, or false for a blank or comment
// line.
bool envPluginPatternOfLine(const QByteArray &line, QString *pattern);
QStringList parseEnvPluginPatterns(const QByteArray &bytes);
