#include "zqSetupConsole.h"

#include "folderNames.h"
#include "packageListFile.h"
#include "packageListParser.h"
#include "programFolderLookup.h"
#include "windowsNames.h"

#include "shared/crc32.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/hostPaths.h"
#include "shared/paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

struct KeyPrefix
{
    const char *prefix;
    zqPackageLine::Kind kind;
};

// Keys are prefixes, tested in this order: "thisVersionFrom" must come before "thisVersion", and
// whatever begins with "Update" is the "Update" key.
const KeyPrefix keyPrefixes[] = {
    { "Update", zqPackageLine::Update },
    { "thisVersionFrom", zqPackageLine::ThisVersionFrom },
    { "thisVersion", zqPackageLine::ThisVersion },
    { "ClearLogFiles", zqPackageLine::ClearLogFiles },
    { "Delete", zqPackageLine::Delete },
    { "Copy", zqPackageLine::Copy },
};

const char *const clientEndings[] = { "/zqClient", "/zqClientconsole", "/zqClient.exe",
                                      "/zqClientconsole.exe" };
const char *const serverEndings[] = { "/zqServer", "/zqServerconsole", "/zqServer.exe",
                                      "/zqServerconsole.exe" };

QByteArray beforeFirstNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

QString lineText(const QByteArray &line)
{
    return QString::fromUtf8(beforeFirstNul(line)).trimmed();
}

// A tab is white space where the fields are trimmed, and refused inside a path as any control
// character is.
bool isControlCharacter(QChar c)
{
    return c.category() == QChar::Other_Control && c != QLatin1Char('\t');
}

bool containsControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isControlCharacter);
}

zqPackageLine::Kind kindOfLine(const QString &text)
{
    for (const KeyPrefix &key : keyPrefixes) {
        if (text.startsWith(QLatin1String(key.prefix), Qt::CaseInsensitive))
            return key.kind;
    }
    return zqPackageLine::Ignored;
}

QString valueOfLine(const QString &text)
{
    const int equals = text.indexOf(QLatin1Char('='));
    return equals < 0 ? text : text.mid(equals + 1).trimmed();
}

// A CRC-32 is written as a signed 32-bit number, one with its top bit set as its negative value;
// written without a sign, such a CRC-32 is taken as its bits. Any other text is no checksum at all:
// read as 0, it would turn the check off unnoticed.
bool readChecksum(const QString &text, int *crc32)
{
    bool isNumber = false;
    const qlonglong value = text.toLongLong(&isNumber, 16);
    if (!isNumber || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<quint32>::max()) {
        return false;
    }
    *crc32 = static_cast<int>(static_cast<quint32>(value));
    return true;
}

void splitEntry(zqPackageLine *line)
{
    const QString &value = line->value;
    line->entry.isFolder = value.startsWith(QLatin1Char('1'));
    QString path = value;
    const int flagEnd = value.indexOf(QLatin1Char(';'));
    if (flagEnd >= 0) {
        const QString rest = value.mid(flagEnd + 1);
        const int checksumStart =
                line->kind == zqPackageLine::Copy ? rest.indexOf(QLatin1Char(';')) : -1;
        if (checksumStart > 0) {
            path = rest.left(checksumStart).trimmed();
            // An empty field is no checksum, as a line without the field.
            const QString checksum = rest.mid(checksumStart + 1).trimmed();
            line->crcIsValid = checksum.isEmpty() || readChecksum(checksum, &line->entry.crc32);
        } else {
            path = rest.trimmed();
        }
    }
    line->writtenPath = path;
    line->entry.path = toWindowsSeparators(path);
    line->pathIsSafe = isSafePackagePath(path);
}

bool endsWithAny(const QString &path, const char *const (&endings)[4])
{
    for (const char *ending : endings) {
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool containsAny(const QString &path, const QStringList &patterns)
{
    for (const QString &pattern : patterns) {
        if (path.contains(pattern, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void notePackageContent(zqSetupConsole &engine, const QString &writtenPath)
{
    if (endsWithAny(writtenPath, clientEndings)) {
        engine.packageHasClient = true;
    } else if (endsWithAny(writtenPath, serverEndings)) {
        engine.packageHasServer = true;
    } else if (writtenPath.contains(QLatin1String("_submitplugins"), Qt::CaseInsensitive) &&
               !containsAny(writtenPath, engine.envPluginPatterns)) {
        engine.updatedSubmitPlugins.append(fileNameOfPath(writtenPath));
    }
}

void resetPackageState(zqSetupConsole &engine)
{
    engine.isUpdate = false;
    engine.packageHasClient = false;
    engine.packageHasServer = false;
    engine.reinstallMode = false;
    engine.clearLogFiles = false;
    engine.thisVersion.clear();
    engine.thisVersionFrom.clear();
    engine.updatedSubmitPlugins.clear();
    engine.deleteList.clear();
    engine.copyList.clear();
    engine.listedPackageFiles.clear();
    engine.macFileList.clear();
}

QString folderThreeLevelsUp(const char *programPath)
{
    CFixedString250 folder = zqEngineStart::runningProgramFolder(programPath);
    for (int level = 0; level < 3; ++level)
        folder = parentDirA(folder);
    return folder.toQString();
}

QString unloadableListText(const QString &name, const zqPackageListFile &file, const QString &path)
{
    return QStringLiteral("Unable to load config file ") + name + QStringLiteral("!\n") +
           systemMessageText(file.error()) + QStringLiteral(".\n") + path +
           QStringLiteral(".\n\nInstallation aborted!");
}

QString packageFilePath(const zqSetupConsole &engine, const zqFileEntry &entry)
{
    return engine.packageFolder + QStringLiteral("files\\") + entry.path;
}

bool refuseMissingFile(zqSetupConsole &engine, const zqFileEntry &entry)
{
    engine.errorText = QStringLiteral("This update misses some files, please re-download "
                                      "and/or re-extract!\n\nFile Missing: ") +
                       entry.path;
    return false;
}

bool refuseUnreadableFile(zqSetupConsole &engine, const zqFileEntry &entry)
{
    engine.errorText = QStringLiteral("Unable to read file, please re-download and/or "
                                      "re-extract!\n\nFile: ") +
                       entry.path;
    return false;
}

// What the listing of its folder tells of the package's entry of the path's name, with the size and
// time of a file.
zqFolderNames::Entry listedEntry(zqFolderListings &listings, const QString &windowsPath,
                                 ListedFile *file)
{
    const int nameAt = windowsPath.lastIndexOf(QLatin1Char('\\')) + 1;
    const zqFolderNames &folder = listings.of(windowsPath.left(nameAt));
    const QString name = windowsPath.mid(nameAt);
    folder.listedFile(name, file);
    return folder.entry(name);
}

bool refuseBrokenFile(zqSetupConsole &engine, const zqFileEntry &entry)
{
    engine.errorText = QStringLiteral("Wrong CRC checksum, please re-download and/or "
                                      "re-extract!\n\nFile broken: ") +
                       entry.path;
    return false;
}

// The checksum of a file that the listing told of is taken over the size it gave. A folder's
// listing may tell an old size (a client's cache of the listing, a file of several names): a file
// found of another size is read again whole as it is, and the copy then asks it for its size and
// time instead of taking the listing's.
bool checkFileCrc32(zqSetupConsole &engine, const zqFileEntry &entry, const QString &windowsPath,
                    const ListedFile &listed)
{
    CFixedStringW500 storage;
    const WCHAR *name = zqFileOperations::win32Path(windowsPath, storage);
    const HANDLE file = name ? zqFileOperations::openToRead(name) : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        return QFileInfo::exists(hostPath(windowsPath)) ? refuseUnreadableFile(engine, entry)
                                                        : refuseMissingFile(engine, entry);
    }
    quint32 crc = 0;
    bool sizeDiffers = false;
    const bool summed = listed.size < 0 ? openFileCrc32(file, -1, &crc)
                                        : listedFileCrc32(file, listed.size, &crc, &sizeDiffers);
    CloseHandle(file);
    if (sizeDiffers) {
        engine.listedPackageFiles.remove(entry.path);
        return checkFileCrc32(engine, entry, windowsPath, ListedFile());
    }
    if (!summed)
        return refuseUnreadableFile(engine, entry);
    if (static_cast<int>(crc) != entry.crc32)
        return refuseBrokenFile(engine, entry);
    return true;
}

// The package must hold every file of its list, each one intact. Each file is answered by the
// listing of its folder where that can answer, so that a folder costs one look rather than each
// of its files; the listing's size and time go with the entry to the copy, which then need not
// ask the file again. A file to be checksummed is read up to that size. Only a file that the
// listing cannot answer is asked whether it is there.
bool checkPackageFile(zqSetupConsole &engine, const zqFileEntry &entry, zqFolderListings &listings)
{
    const QString windowsPath = packageFilePath(engine, entry);
    ListedFile file;
    const zqFolderNames::Entry listed = listedEntry(listings, windowsPath, &file);
    if (listed == zqFolderNames::Entry::Absent)
        return refuseMissingFile(engine, entry);
    if (file.size >= 0)
        engine.listedPackageFiles.insert(entry.path, file);
    if (entry.crc32 != 0)
        return checkFileCrc32(engine, entry, windowsPath, file);
    return listed != zqFolderNames::Entry::Unknown || QFileInfo::exists(hostPath(windowsPath)) ||
           refuseMissingFile(engine, entry);
}

// what: "path" or "line".
bool refuseLine(zqSetupConsole &engine, const char *what, const zqPackageLine &line)
{
    engine.errorText = QStringLiteral("Invalid ") + QLatin1String(what) +
                       QStringLiteral(" in config file zqs.dat!\n") + shownLineText(line.text) +
                       QStringLiteral("\n\nInstallation aborted!");
    return true;
}

// A hand-edited list could otherwise make the run copy or delete outside the root.
bool refuseUnsafePath(zqSetupConsole &engine, const zqPackageLine &line)
{
    return !line.pathIsSafe && refuseLine(engine, "path", line);
}

// A list that holds a NUL or another control character inside a line was broken on its way: read
// past such a byte, or up to it, the line would mean something that nobody wrote, such as a file
// without its checksum.
bool refuseControlCharacter(zqSetupConsole &engine, const zqPackageLine &line)
{
    if (!line.hasControlCharacter)
        return false;
    const bool isEntry = line.kind == zqPackageLine::Copy || line.kind == zqPackageLine::Delete;
    return refuseLine(engine, isEntry ? "path" : "line", line);
}

QString brokenListText(const QString &problem)
{
    return problem + QStringLiteral(", please re-download and/or re-extract!\n\n");
}

bool refuseInvalidChecksum(zqSetupConsole &engine, const zqPackageLine &line)
{
    if (line.crcIsValid)
        return false;
    engine.errorText =
            brokenListText(QStringLiteral("Invalid CRC checksum in config file zqs.dat")) +
            QStringLiteral("File: ") + line.entry.path;
    return true;
}

bool applyCopyLine(zqSetupConsole &engine, const zqPackageLine &line, zqFolderListings &listings)
{
    if (refuseUnsafePath(engine, line) || refuseInvalidChecksum(engine, line))
        return false;
    notePackageContent(engine, line.writtenPath);
    engine.copyList.append(line.entry);
    return line.entry.isFolder || checkPackageFile(engine, line.entry, listings);
}

bool applyLine(zqSetupConsole &engine, const zqPackageLine &line, zqFolderListings &listings)
{
    if (refuseControlCharacter(engine, line))
        return false;
    switch (line.kind) {
    case zqPackageLine::Ignored:
        return true;
    case zqPackageLine::Update:
        engine.isUpdate = line.switchedOn;
        return true;
    case zqPackageLine::ThisVersionFrom:
        engine.thisVersionFrom = line.value;
        return true;
    case zqPackageLine::ThisVersion:
        engine.thisVersion = line.value;
        return true;
    case zqPackageLine::ClearLogFiles:
        engine.clearLogFiles = line.switchedOn;
        return true;
    case zqPackageLine::Delete:
        if (refuseUnsafePath(engine, line))
            return false;
        engine.deleteList.append(line.entry);
        return true;
    case zqPackageLine::Copy:
        return applyCopyLine(engine, line, listings);
    }
    return true;
}

// A list cut short, saved in another encoding or overwritten reads as a fresh install of nothing,
// and a fresh install empties the root first: a list must name at least one file to copy and say
// whether it is an update.
bool refuseIncompleteList(zqSetupConsole &engine, bool hasUpdateKey, const QString &path)
{
    const bool hasFileToCopy =
            std::any_of(engine.copyList.cbegin(), engine.copyList.cend(),
                        [](const zqFileEntry &entry) { return !entry.isFolder; });
    if (!hasFileToCopy) {
        engine.errorText = brokenListText(QStringLiteral("Config file zqs.dat lists no file to "
                                                         "copy")) +
                           path;
        return true;
    }
    if (!hasUpdateKey) {
        engine.errorText =
                brokenListText(QStringLiteral("Config file zqs.dat lacks the key Update")) + path;
        return true;
    }
    return false;
}

bool refuseLongLine(zqSetupConsole &engine, const QString &name, qint64 lineNumber,
                    const QString &path)
{
    const int mebibytes = zqPackageListLimits::longestLine >> 20;
    engine.errorText = brokenListText(QStringLiteral("Line %1 of config file %2 is longer "
                                                     "than %3 MiB")
                                              .arg(lineNumber)
                                              .arg(name)
                                              .arg(mebibytes)) +
                       path;
    return false;
}

// Reads the list's lines into the engine, which is reset once the list is open; false, with
// errorText set, at the first line that cannot be read or taken.
bool readListLines(zqSetupConsole &engine, const QString &path, bool *hasUpdateKey)
{
    zqPackageListFile list(path);
    if (!list.isOpen()) {
        engine.errorText = unloadableListText(QStringLiteral("zqs.dat"), list, path);
        return false;
    }
    resetPackageState(engine);
    engine.readEnvPluginPatterns();

    using LineRead = zqPackageListFile::LineRead;
    zqFolderListings listings;
    QByteArray text;
    for (qint64 lineNumber = 1;; ++lineNumber) {
        const LineRead read = list.readLine(&text, zqPackageListLimits::longestLine);
        if (read == LineRead::End)
            return true;
        if (read == LineRead::TooLong)
            return refuseLongLine(engine, QStringLiteral("zqs.dat"), lineNumber, path);
        if (read == LineRead::Failed) {
            engine.errorText = unloadableListText(QStringLiteral("zqs.dat"), list, path);
            return false;
        }
        const zqPackageLine line = parsePackageLine(text);
        *hasUpdateKey = *hasUpdateKey || line.kind == zqPackageLine::Update;
        if (!applyLine(engine, line, listings))
            return false;
    }
}

bool readMacFileList(zqSetupConsole &engine)
{
    const QString path = engine.packageFolder + QStringLiteral("zqs_mac.dat");
    zqPackageListFile file(path);
    QByteArray bytes;
    qint64 lineNumber = 0;
    const zqPackageListFile::LineRead read =
            file.readAll(&bytes, zqPackageListLimits::longestLine, &lineNumber);
    if (read == zqPackageListFile::LineRead::TooLong)
        return refuseLongLine(engine, QStringLiteral("zqs_mac.dat"), lineNumber, path);
    if (read != zqPackageListFile::LineRead::End) {
        engine.errorText = unloadableListText(QStringLiteral("zqs_mac.dat"), file, path);
        return false;
    }
    engine.macFileList = parseMacFileList(bytes);
    return true;
}

} // namespace

zqPackageLine parsePackageLine(const QByteArray &bytes)
{
    zqPackageLine line;
    // Whole: the QByteArray form of fromUtf8 would end the text at a NUL.
    line.text = QString::fromUtf8(bytes.constData(), bytes.size()).trimmed();
    line.hasControlCharacter = containsControlCharacter(line.text);
    if (line.text.isEmpty() || line.text.contains(QLatin1String("UpdateInfo"), Qt::CaseInsensitive))
        return line;
    line.kind = kindOfLine(line.text);
    line.value = valueOfLine(line.text);
    switch (line.kind) {
    case zqPackageLine::Update:
    case zqPackageLine::ClearLogFiles:
        line.switchedOn = line.value != QLatin1String("0");
        break;
    case zqPackageLine::ThisVersionFrom:
        line.value.replace(QLatin1String("+"), QLatin1String("(+ all higher versions)"));
        break;
    case zqPackageLine::Delete:
    case zqPackageLine::Copy:
        splitEntry(&line);
        break;
    case zqPackageLine::ThisVersion:
    case zqPackageLine::Ignored:
        break;
    }
    return line;
}

QString shownLineText(const QString &text)
{
    if (!containsControlCharacter(text))
        return text;
    QString shown;
    for (const QChar c : text) {
        if (isControlCharacter(c))
            shown += QStringLiteral("\\x") +
                     QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

bool isSafePackagePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/')) ||
        path.contains(QLatin1Char(':'))) {
        return false;
    }
    // Windows drops trailing dots and blanks from a name, so ". " or ".. " would still mean the
    // folder itself or its parent, and "a." another entry than the one listed.
    const QString windowsPath = toWindowsSeparators(path);
    for (const QString &name : windowsPath.split(QLatin1Char('\\'))) {
        if (!zqWindowsNames::isCreatableName(name))
            return false;
    }
    return zqWindowsNames::isReachableBelowAnyRoot(windowsPath);
}

QList<QByteArray> parseMacFileList(const QByteArray &bytes)
{
    QList<QByteArray> pieces = bytes.split('\n');
    for (QByteArray &piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

bool envPluginPatternOfLine(const QByteArray &line, QString *pattern)
{
    const QString text = lineText(line);
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return false;
    *pattern = text;
    return true;
}

QStringList parseEnvPluginPatterns(const QByteArray &bytes)
{
    QStringList patterns;
    QString pattern;
    for (const QByteArray &line : bytes.split('\n')) {
        if (envPluginPatternOfLine(line, &pattern))
            patterns.append(pattern);
    }
    return patterns;
}

bool zqSetupConsole::readPackageList(const char *programPath)
{
    const QString firstPath = packageFolder + QStringLiteral("zqs.dat");
    QString path = firstPath;
    if (!fileExists(path)) {
        // A folder the user named holds the package or none: a mistyped "-db" must not install
        // whatever package lies above the program.
        if (!packageFolderIsProgramFolder) {
            errorText = QStringLiteral("Unable to find config file zqs.dat!\n") + firstPath +
                        QStringLiteral(".\n\nInstallation aborted!");
            return false;
        }
        packageFolder = folderThreeLevelsUp(programPath);
        path = packageFolder + QStringLiteral("zqs.dat");
        if (!fileExists(path)) {
            errorText = QStringLiteral("Unable to find config file zqs.dat!\n") + firstPath +
                        QStringLiteral(".\n") + path + QStringLiteral(".\n\nInstallation aborted!");
            return false;
        }
    }

    bool hasUpdateKey = false;
    if (!readListLines(*this, path, &hasUpdateKey))
        return false;
    if (refuseIncompleteList(*this, hasUpdateKey, path))
        return false;
    return readMacFileList(*this);
}
