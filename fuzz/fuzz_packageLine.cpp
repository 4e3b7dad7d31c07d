// One line of "zqs.dat", the package's hand-edited file list.
#include "engine/packageListParser.h"
#include "fuzzRule.h"

namespace {

// Every field the rules below read is compared, because the parsed line is matched as a whole
// against a parse with a line end added; a field left out here could change unnoticed.
bool sameLine(const zqPackageLine &a, const zqPackageLine &b)
{
    return a.kind == b.kind && a.text == b.text && a.value == b.value &&
           a.switchedOn == b.switchedOn && a.writtenPath == b.writtenPath &&
           a.entry.path == b.entry.path && a.entry.isFolder == b.entry.isFolder &&
           a.entry.crc32 == b.entry.crc32 && a.pathIsSafe == b.pathIsSafe &&
           a.crcIsValid == b.crcIsValid && a.hasControlCharacter == b.hasControlCharacter;
}

// A safe path, joined to a folder, names something inside it.
bool staysInside(const QString &path)
{
    // A leading separator or any colon anchors the path elsewhere, so it never counts as inside;
    // an empty path names the folder itself, not something in it.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
        path.contains(QLatin1Char(':')))
        return false;
    // Splitting on both separators catches "a/..\b" as well as "a\..\b"; "." is refused too.
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split('/');
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

// A safe path holds no character that Windows refuses in a name, and no name that Windows would
// shorten by its final dots or blanks.
bool windowsCanCreate(const QString &path)
{
    for (const QChar c : path) {
        // ':', '/' and '\' are not in this list: staysInside already refuses colons, and the
        // slashes are separators.
        if (c.unicode() < 32 || QStringLiteral("<>\"|?*").contains(c))
            return false;
    }
    for (const QString &name :
         QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split('/')) {
        // Each name is judged on its own: "a.\b" fails on "a.", while the empty name from a
        // doubled separator passes.
        if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line = fuzzInput(data, size);
    const zqPackageLine parsed = parsePackageLine(line);

    requireRule(parsed.text == parsed.text.trimmed(), "the line is read trimmed");
    bool controlInside = false;
    // A tab is the one control character the line may hold; any other, such as a NUL or an inner
    // carriage return, marks it.
    for (const QChar c : parsed.text)
        controlInside = controlInside || (c.category() == QChar::Other_Control && c != '\t');
    requireRule(parsed.hasControlCharacter == controlInside,
                "a control character inside the line marks it, a tab aside");
    requireRule(parsed.hasControlCharacter || shownLineText(parsed.text) == parsed.text,
                "a line without control characters is shown as it is");
    // A Windows line end after the line must leave every compared field as it was, so the reader
    // has to drop both of its bytes.
    requireRule(sameLine(parsed, parsePackageLine(line + "\r\n")),
                "a line end changes nothing in a line");
    requireRule(parsed.kind == zqPackageLine::Ignored ||
                        !parsed.text.contains(QLatin1String("UpdateInfo"), Qt::CaseInsensitive),
                "a line that mentions UpdateInfo is skipped whole");
    // Any value but exactly "0" switches on: "00", "off" and an empty value all count as on.
    if (parsed.kind == zqPackageLine::Update || parsed.kind == zqPackageLine::ClearLogFiles)
        requireRule(parsed.switchedOn == (parsed.value != QLatin1String("0")),
                    "a switch is off only for exactly 0");
    if (parsed.kind == zqPackageLine::Delete || parsed.kind == zqPackageLine::Copy) {
        requireRule(!parsed.entry.path.contains(QLatin1Char('/')), "entry paths use '\\'");
        requireRule(parsed.kind == zqPackageLine::Copy || parsed.entry.crc32 == 0,
                    "a Delete entry has no checksum");
        // Safety is judged on writtenPath, which the two checks below also read, while entry.path
        // must hold no '/' whatever the line wrote.
        requireRule(parsed.pathIsSafe == isSafePackagePath(parsed.writtenPath),
                    "the line's safety is its path's");
        requireRule(!parsed.pathIsSafe || staysInside(parsed.writtenPath),
                    "a safe path stays inside the folder it is joined to");
        requireRule(!parsed.pathIsSafe || windowsCanCreate(parsed.writtenPath),
                    "a safe path names what Windows can create");
        // A Copy line whose checksum cannot be read keeps crc32 at 0, so the copy then checks
        // nothing instead of comparing against a wrong number.
        requireRule(parsed.crcIsValid || parsed.entry.crc32 == 0,
                    "an invalid checksum is no checksum");
    }
    return 0;
}
