// What one listing of a folder tells about the names in it, so that the copy phase, which works
// through the list folder by folder, does not ask about each of its files apart: on a network
// share every look is a round trip.
#pragma once

#include "platform/win32.h"
#include "shared/fileOperations.h"

#include <QHash>
#include <QString>
#include <QStringList>

class zqFolderNames
{
public:
    enum class Entry { Unknown, Absent, File, Folder };

    // Lists folder whole; false, and nothing known, when the listing fails or breaks off.
    bool list(const QString &folder);

    // What a look of its own at name in the folder would find, as far as the listing answers it
    // alike: Unknown for a reparse point (which the look examines further), for a name that
    // Windows may take for another (a short name, one with trailing dots or spaces, one beyond
    // plain ASCII, whose case Windows compares by its own table) and for two entries that Windows
    // would take for one.
    Entry entry(const QString &name) const;

    // The size and last-write time that the listing gave a name that entry() answers as a file;
    // false for any other name.
    bool listedFile(const QString &name, ListedFile *file) const;

    // The names of the listing's entries that bear name in one case or another, as listed: more
    // than one only on a share that tells names apart by case; none for a folder that could not be
    // listed.
    QStringList spellingsOf(const QString &name) const;

private:
    struct Found
    {
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        ListedFile file;
        QStringList spellings;
    };

    bool m_listed = false;
    // Case-folded names; INVALID_FILE_ATTRIBUTES stands for two entries of one name.
    QHash<QString, Found> m_entries;
};

// The listings of folders, each taken once, when a name in it is first asked about.
class zqFolderListings
{
public:
    const zqFolderNames &of(const QString &folder);

private:
    QHash<QString, zqFolderNames> m_listings;
};
