// The entries of one folder (not its sub-folders), one at a time: either live from the Windows
// search or collected first, optionally sorted by name. A list of name endings, compared without
// regard to case, limits the files it reports; "." and ".." are never reported.
#pragma once

#include "CTimeValue.h"

#include <QString>

class CDirectoryListerPrivate;

class CDirectoryLister
{
public:
    CDirectoryLister();
    ~CDirectoryLister();
    CDirectoryLister(const CDirectoryLister &) = delete;
    CDirectoryLister &operator=(const CDirectoryLister &) = delete;

    // Endings are added before open and kept across open calls; they never apply to folders.
    void addNameEndingFilter(const QString &ending);
    // path: a folder (with or without a trailing '\'), a file, or a folder followed by a pattern
    // such as *.log.
    void open(const QString &path, bool includeFolders, bool collectFirst, bool sortByName,
              bool descending);
    bool next();
    // A collected listing starts again before its first entry, so that a second pass over the
    // folder costs no second listing; a live one is left as it is.
    void rewind();

    // What the last successful next stopped at.
    QString name() const;
    QString fullPath() const;
    bool isDir() const;
    qint64 size() const;
    // The last write time; the creation time when the last write time's high word is 0.
    CTimeValue fileTime() const;
    // The entry's own Windows attributes: a symbolic link or junction is reported as itself,
    // FILE_ATTRIBUTE_REPARSE_POINT set, and not as what it points to.
    DWORD attributes() const;
    // A link, as zqFileOperations::isLink tells from the find data. Reparse points that keep a
    // file's own data, such as deduplicated files and cloud files' placeholders, are the files and
    // folders they show.
    bool isLink() const;
    // Collected listings only; 0 for a live one.
    int count() const;
    // Whether the listing went through to the folder's last entry. False while a live listing
    // runs, and when it could not start or broke off (a folder gone, a share dropped): then a name
    // it did not report may still be there.
    bool endedWhole() const;

private:
    friend class CDirectoryListerPrivate;
    CDirectoryListerPrivate *d;
};

namespace zqDirectoryLister {

// An entry's time from its find data: the last write time, or the creation time when the last
// write time's high word is 0. Open to tests, which cannot give a file such a time everywhere.
CTimeValue entryTime(const FILETIME &lastWrite, const FILETIME &creation);

} // namespace zqDirectoryLister
