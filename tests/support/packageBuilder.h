// A package folder and an installation root for the engine's tests, described in a few lines and
// written by write(). Folders are named by Windows paths, as the engine names them, and reach the
// disk through hostPath(). Paths inside the package are written with '/', as "zqs.dat" has them.
//
//     PackageBuilder package(folder);
//     package.line("Update=1").copy("bin/win/zqClient.exe", "client").remove("old.txt");
//     QVERIFY(package.write());
#pragma once

#include "engine/programFolderLookup.h"
#include "shared/crc32.h"
#include "shared/hostPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

namespace zqTestFixtures {

// The bytes of a literal that may hold NUL bytes.
template<int size>
QByteArray bytesOf(const char (&text)[size])
{
    return QByteArray(text, size - 1);
}

inline QString withFinalBackslash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
}

inline QString windowsRelative(const QByteArray &relative)
{
    return QString::fromUtf8(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Makes the file's folders too.
inline bool writeFileAt(const QString &windowsPath, const QByteArray &bytes)
{
    const QString path = hostPath(windowsPath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool makeFolderAt(const QString &windowsPath)
{
    return QDir().mkpath(hostPath(windowsPath));
}

// A file of size zero bytes that takes no room where the file system keeps holes.
inline bool writeSparseFileAt(const QString &windowsPath, qint64 size)
{
    const QString path = hostPath(windowsPath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// "zqs.dat" holds a CRC-32 as the reader takes it, a signed 32-bit hexadecimal number: one with
// its top bit set is written as its negative value ("-3412abcd").
inline QByteArray checksumText(quint32 crc)
{
    const qint64 value = static_cast<qint32>(crc);
    return value < 0 ? '-' + QByteArray::number(-value, 16) : QByteArray::number(value, 16);
}

inline quint32 checksumOf(const QByteArray &bytes)
{
    const qint64 length = bytes.size();
    return calcCrc32(bytes.constData(), &length);
}

// Files and folders below one folder, kept until write().
class FixtureFolder
{
public:
    explicit FixtureFolder(const QString &folder)
        : m_folder(withFinalBackslash(folder))
    {}

    // The folder's Windows path with a final '\'.
    QString folder() const { return m_folder; }

    bool write() const
    {
        if (!makeFolderAt(m_folder))
            return false;
        for (const Item &item : m_items) {
            if (!writeItem(m_folder + item.relative, item))
                return false;
        }
        return true;
    }

protected:
    void addFile(const QString &relative, const QByteArray &bytes)
    {
        m_items.append({ relative, bytes, false, -1 });
    }

    void addSparseFile(const QString &relative, qint64 size)
    {
        m_items.append({ relative, QByteArray(), false, size });
    }

    void addFolder(const QString &relative)
    {
        m_items.append({ relative, QByteArray(), true, -1 });
    }

private:
    struct Item
    {
        QString relative;
        QByteArray bytes;
        bool isFolder;
        qint64 sparseSize; // -1: the file holds bytes
    };

    static bool writeItem(const QString &path, const Item &item)
    {
        if (item.isFolder)
            return makeFolderAt(path);
        if (item.sparseSize >= 0)
            return writeSparseFileAt(path, item.sparseSize);
        return writeFileAt(path, item.bytes);
    }

    QString m_folder;
    QList<Item> m_items;
};

// A package: "zqs.dat", an empty "zqs_mac.dat" unless told otherwise, the files under "files\",
// and the plug-in patterns when given.
class PackageBuilder : public FixtureFolder
{
public:
    using FixtureFolder::FixtureFolder;

    // The Windows path of a package file.
    QString filePath(const QByteArray &relative) const
    {
        return folder() + QStringLiteral("files\\") + windowsRelative(relative);
    }

    // One line of "zqs.dat", exactly as given; a "\n" follows it.
    PackageBuilder &line(const QByteArray &text)
    {
        m_list += text + '\n';
        return *this;
    }

    // The whole of "zqs.dat", in place of every line given.
    PackageBuilder &listBytes(const QByteArray &bytes)
    {
        m_list = bytes;
        return *this;
    }

    // A file in the package with no line of its own.
    PackageBuilder &content(const QByteArray &relative, const QByteArray &bytes)
    {
        addFile(QStringLiteral("files\\") + windowsRelative(relative), bytes);
        return *this;
    }

    // A package file of size zero bytes, sparse, with no line of its own.
    PackageBuilder &sparseContent(const QByteArray &relative, qint64 size)
    {
        addSparseFile(QStringLiteral("files\\") + windowsRelative(relative), size);
        return *this;
    }

    // A package file and its "Copy" line with the file's checksum.
    PackageBuilder &copy(const QByteArray &relative, const QByteArray &bytes)
    {
        content(relative, bytes);
        return line("Copy=0;" + relative + ';' + checksumText(checksumOf(bytes)));
    }

    // What the list of every package holds whatever else it has, and without which the engine
    // refuses it: its "Update" line and a file to copy ("readme.txt").
    PackageBuilder &essentials(bool isUpdate = false)
    {
        line(isUpdate ? "Update=1" : "Update=0");
        return copy("readme.txt", "readme");
    }

    PackageBuilder &copyUnchecked(const QByteArray &relative, const QByteArray &bytes)
    {
        content(relative, bytes);
        return line("Copy=0;" + relative);
    }

    PackageBuilder &copyFolder(const QByteArray &relative)
    {
        addFolder(QStringLiteral("files\\") + windowsRelative(relative));
        return line("Copy=1;" + relative);
    }

    PackageBuilder &remove(const QByteArray &relative, bool isFolder = false)
    {
        return line(QByteArray(isFolder ? "Delete=1;" : "Delete=0;") + relative);
    }

    PackageBuilder &macList(const QByteArray &bytes)
    {
        m_macList = bytes;
        m_hasMacList = true;
        return *this;
    }

    PackageBuilder &withoutMacList()
    {
        m_hasMacList = false;
        return *this;
    }

    PackageBuilder &envPluginPatterns(const QByteArray &bytes)
    {
        content("render_apps/_submitplugins/UpdateInfo_envPlugins.txt", bytes);
        return *this;
    }

    bool write() const
    {
        return FixtureFolder::write() &&
               writeFileAt(folder() + QStringLiteral("zqs.dat"), m_list) &&
               (!m_hasMacList || writeFileAt(folder() + QStringLiteral("zqs_mac.dat"), m_macList));
    }

private:
    QByteArray m_list;
    QByteArray m_macList;
    bool m_hasMacList = true;
};

// An installation root: its marker files, "sub\version.info" and "lx__zqControl.sh".
class InstallationBuilder : public FixtureFolder
{
public:
    using FixtureFolder::FixtureFolder;

    static QString globalConfigMarker()
    {
        return QStringLiteral("sub\\cfg_global\\globalconfig.ini");
    }
    static QString relinkMarker() { return QStringLiteral("sub\\cfg_global\\relink_win.cfg"); }
    static QString clientMarker() { return QStringLiteral("bin\\win\\zqClient.exe"); }

    // An empty file; relative has '\' separators.
    InstallationBuilder &marker(const QString &relative = globalConfigMarker())
    {
        addFile(relative, QByteArray());
        return *this;
    }

    InstallationBuilder &markerFolder(const QString &relative)
    {
        addFolder(relative);
        return *this;
    }

    InstallationBuilder &versionInfo(const QByteArray &bytes)
    {
        addFile(QStringLiteral("sub\\version.info"), bytes);
        return *this;
    }

    InstallationBuilder &controlScript(const QByteArray &bytes)
    {
        addFile(QStringLiteral("lx__zqControl.sh"), bytes);
        return *this;
    }
};

// Starts the engine as if its program lay in folder (a Windows path with a final '\'), for as long
// as the object lives.
class ProgramFolderOverride
{
public:
    explicit ProgramFolderOverride(const QString &folder)
        : m_previousFolder(overriddenFolder())
    {
        overriddenFolder() = folder;
        m_previous = zqEngineStart::setProgramFolderLookup(&lookup);
    }

    ~ProgramFolderOverride()
    {
        zqEngineStart::setProgramFolderLookup(m_previous);
        overriddenFolder() = m_previousFolder;
    }

    ProgramFolderOverride(const ProgramFolderOverride &) = delete;
    ProgramFolderOverride &operator=(const ProgramFolderOverride &) = delete;

private:
    static QString &overriddenFolder()
    {
        static QString folder;
        return folder;
    }

    static CFixedString250 lookup(const char *) { return CFixedString250(overriddenFolder()); }

    QString m_previousFolder;
    zqEngineStart::ProgramFolderLookup m_previous;
};

} // namespace zqTestFixtures
