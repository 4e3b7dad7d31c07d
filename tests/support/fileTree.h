// A small folder tree for tests, built in code inside a QTemporaryDir and named by Windows paths,
// as the program names them. Relative names may use '/' or '\'. The folder is a local temporary
// one, or one of its own inside a given Windows folder such as a network share.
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
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class FileTree
{
public:
    FileTree()
        : m_local(std::make_unique<QTemporaryDir>())
    {}

    // A folder of its own in windowsParent (without a final '\'), removed with the tree. Made here:
    // under Wine a QTemporaryDir cannot make one on a network share.
    explicit FileTree(const QString &windowsParent)
    {
        for (int attempt = 0; attempt < 100 && m_madeRoot.isEmpty(); ++attempt) {
            const QString candidate = windowsParent + QStringLiteral("\\zqtest-") +
                                      QString::number(QRandomGenerator::global()->generate64(), 36);
            if (QDir().mkdir(hostPath(candidate)))
                m_madeRoot = candidate;
        }
    }

    ~FileTree()
    {
        if (!m_madeRoot.isEmpty())
            QDir(hostPath(m_madeRoot)).removeRecursively();
    }

    FileTree(const FileTree &) = delete;
    FileTree &operator=(const FileTree &) = delete;

    bool isValid() const { return m_local ? m_local->isValid() : !m_madeRoot.isEmpty(); }

    // The tree's own folder, without a trailing '\'.
    QString root() const
    {
        return m_local ? QString(m_local->path()).replace(QLatin1Char('/'), backslash())
                       : m_madeRoot;
    }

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

    // Every entry as "entry=contents", both sides whole: what a run must leave as it found it.
    QStringList snapshot() const
    {
        QStringList state;
        for (const QString &entry : entries())
            state << entry + QLatin1Char('=') + QString::fromLatin1(contents(entry));
        return state;
    }

    static const WCHAR *windowsText(const QString &path)
    {
        return reinterpret_cast<const WCHAR *>(path.utf16());
    }

private:
    static QChar backslash() { return QLatin1Char('\\'); }

    std::unique_ptr<QTemporaryDir> m_local;
    QString m_madeRoot;
};
