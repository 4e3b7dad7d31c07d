#include "packageList.h"

#include "shared/crc32.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

namespace {

const qint64 blockSize = 1 << 20;

bool checksumOfFile(const QString &path, quint32 *crc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    CCrc32 running;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), blockSize);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        running.update(block.constData(), got);
    }
    *crc = running.value();
    return true;
}

// The reader takes a signed 32-bit hexadecimal number: a CRC with its top bit set is written as
// its negative value.
QByteArray checksumText(quint32 crc)
{
    const qint64 value = static_cast<qint32>(crc);
    return value < 0 ? '-' + QByteArray::number(-value, 16) : QByteArray::number(value, 16);
}

// Relative paths with '/' separators, sorted.
void collectEntries(const QString &filesFolder, QStringList *folders, QStringList *files)
{
    const QDir base(QDir(filesFolder).absolutePath());
    QDirIterator it(base.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = base.relativeFilePath(it.filePath());
        // The copy makes the folders of its files; only a folder without files needs a line.
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            if (QDir(it.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                folders->append(relative);
        }
        else
            files->append(relative);
    }
    folders->sort();
    files->sort();
}

bool isMacBundleFile(const QString &relative)
{
    for (const char *folder : { "bin/mac64/", "bin/macArm/" }) {
        const QString prefix = QLatin1String(folder);
        if (!relative.startsWith(prefix))
            continue;
        const int slash = relative.indexOf(QLatin1Char('/'), prefix.size());
        if (slash > 0 && relative.left(slash).endsWith(QLatin1String(".app")))
            return true;
    }
    return false;
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *errorText)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *errorText = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return false;
}

} // namespace

bool writePackageLists(const QString &packageFolder, const PackageListOptions &options,
                       QString *errorText)
{
    const QString filesFolder = QDir(packageFolder).filePath(QStringLiteral("files"));
    QStringList folders;
    QStringList files;
    collectEntries(filesFolder, &folders, &files);

    QByteArray list;
    list += "Update=" + QByteArray(options.isUpdate ? "1" : "0") + "\r\n";
    if (!options.versionFrom.isEmpty())
        list += "thisVersionFrom=" + options.versionFrom.toUtf8() + "\r\n";
    if (!options.version.isEmpty())
        list += "thisVersion=" + options.version.toUtf8() + "\r\n";
    list += "ClearLogFiles=" + QByteArray(options.clearLogFiles ? "1" : "0") + "\r\n";
    for (const QString &folder : options.deletedFolders)
        list += "Delete=1;" + folder.toUtf8() + "\r\n";
    for (const QString &file : options.deletedFiles)
        list += "Delete=0;" + file.toUtf8() + "\r\n";
    for (const QString &folder : folders)
        list += "Copy=1;" + folder.toUtf8() + "\r\n";

    QByteArray macList;
    int index = 0;
    for (const QString &file : files) {
        list += "Copy=0;" + file.toUtf8();
        if (options.checksumEvery > 0 && index % options.checksumEvery == 0) {
            quint32 crc = 0;
            if (!checksumOfFile(QDir(filesFolder).filePath(file), &crc)) {
                *errorText = QStringLiteral("Cannot read %1").arg(file);
                return false;
            }
            list += ';' + checksumText(crc);
        }
        list += "\r\n";
        if (isMacBundleFile(file))
            macList += file.toUtf8() + '\n';
        ++index;
    }
    return writeWhole(QDir(packageFolder).filePath(QStringLiteral("zqs.dat")), list, errorText) &&
           writeWhole(QDir(packageFolder).filePath(QStringLiteral("zqs_mac.dat")), macList,
                      errorText);
}
