// A small folder tree for tests, built in code inside a QTemporaryDir and named by Windows paths,
// as the program names them. Relative names may use '/' or '\'.
#pragma once

#include "platform/win32.h"
#include "shared/hostPaths.h"
#include "shared/systemLookups.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

class FileTree
{
public:
    bool isValid() const { return m_folder.isValid(); }

    // The tree's own folder, without a trailing '\'.
    QString root() const { return QString(m_folder.path()).replace(QLatin1Char('/'), backslash()); }

    QString path(const QString &relative) const
    {
        return root() + backslash() + QString(relative).replace(QLatin1Char('/'), backslash());
    }

    // The tree's folder as a drive or network path: the long-path prefix goes only in front of
    // those (on the stand-in a rooted path lies on a drive of its own).
    QString fullRoot() const { return fullPathName(root()); }

    // A path below the tree's folder of exactly length characters: folders of 150 characters
    // named a..., b..., then a name of fill characters. Nothing is made.
    QString pathOfLength(int length, QChar fill) const
    {
        QString path = fullRoot();
        for (char folder = 'a'; length - path.size() > 200; ++folder)
            path += backslash() + QString(150, QLatin1Char(folder));
        path += backslash();
        return path + QString(length - path.size(), fill);
    }

    QString relativeName(const QString &windowsPath) const
    {
        const QString full = fullRoot();
        const int rootSize = windowsPath.startsWith(full) ? full.size() : root().size();
        return windowsPath.mid(rootSize + 1);
    }

    bool makeFolder(const QString &relative) const
    {
        return QDir().mkpath(hostPath(path(relative)));
    }

    // Makes the parent folders too.
    bool makeFile(const QString &relative, const QByteArray &contents = QByteArray()) const
    {
        const QString file = hostPath(path(relative));
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return false;
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(contents) == contents.size();
    }

    // A file of size bytes that takes no room on a file system that keeps holes.
    bool makeSparseFile(const QString &relative, qint64 size) const
    {
        QFile out(hostPath(path(relative)));
        return out.open(QIODevice::WriteOnly) && out.resize(size);
    }

    bool setModified(const QString &relative, const QDateTime &time) const
    {
        QFile file(hostPath(path(relative)));
        return file.open(QIODevice::Append) &&
               file.setFileTime(time, QFileDevice::FileModificationTime);
    }

    bool setReadOnly(const QString &relative) const
    {
        return SetFileAttributesW(windowsText(path(relative)), FILE_ATTRIBUTE_READONLY);
    }

    bool exists(const QString &relative) const
    {
        return QFileInfo::exists(hostPath(path(relative)));
    }

    QByteArray contents(const QString &relative) const
    {
        QFile in(hostPath(path(relative)));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Every entry below the tree's folder, '/'-separated, folders with a trailing '/', sorted.
    QStringList entries() const
    {
        const QString base = hostPath(root());
        QStringList found;
        QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            const QFileInfo info = it.fileInfo();
            const bool folder = info.isDir() && !info.isSymLink();
            found.append(entry.mid(base.size() + 1) + (folder ? QStringLiteral("/") : QString()));
        }
        found.sort();
        return found;
    }

    static const WCHAR *windowsText(const QString &path)
    {
        return reinterpret_cast<const WCHAR *>(path.utf16());
    }

private:
    static QChar backslash() { return QLatin1Char('\\'); }

    QTemporaryDir m_folder;
};
