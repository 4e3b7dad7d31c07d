/*
 * Lists a folder once and answers questions about its names from a case-folded table, returning
 * Unknown wherever the listing and a direct look might disagree. If the listing breaks off,
 * everything is dropped, and every later question gets Unknown. zqFolderListings keeps one listing
 * per folder string and takes it the first time that folder is asked about.
 */
#include "folderNames.h"

#include "shared/CDirectoryLister.h"

namespace {

bool isPlainAscii(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Names that a look by path may resolve to an entry of another name.
bool isAnsweredAlike(const QString &name)
{
    return !name.isEmpty() && isPlainAscii(name) && !name.contains(QLatin1Char('~')) &&
           !name.contains(QLatin1Char(':')) && !name.endsWith(QLatin1Char('.')) &&
           !name.endsWith(QLatin1Char(' '));
}

} // namespace

bool zqFolderNames::list(const QString &folder)
{
    m_entries.clear();
    QString pattern = folder;
    if (!pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    pattern += QLatin1Char('*');
    CDirectoryLister lister;
    lister.open(pattern, true, false, false, false);
    while (lister.next()) {
        const QString key = lister.name().toCaseFolded();
        // When a second entry folds to the same key, it turns the key's attributes invalid but
        // keeps both spellings. For example, "A.exe" and "a.exe" make entry() answer Unknown, and
        // spellingsOf returns both.
        Found found = { lister.attributes(), { lister.size(), lister.fileTime() }, {} };
        const auto known = m_entries.constFind(key);
        if (known != m_entries.constEnd()) {
            found.attributes = INVALID_FILE_ATTRIBUTES;
            found.spellings = known.value().spellings;
        }
        found.spellings.append(lister.name());
        m_entries.insert(key, found);
    }
    m_listed = lister.endedWhole();
    if (!m_listed)
        m_entries.clear();
    return m_listed;
}

zqFolderNames::Entry zqFolderNames::entry(const QString &name) const
{
    if (!m_listed || !isAnsweredAlike(name))
        return Entry::Unknown;
    const auto found = m_entries.constFind(name.toCaseFolded());
    if (found == m_entries.constEnd())
        return Entry::Absent;
    const DWORD attributes = found.value().attributes;
    // A reparse point might be a link, so it is left to a look of its own.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Entry::Unknown;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Entry::Folder : Entry::File;
}

bool zqFolderNames::listedFile(const QString &name, ListedFile *file) const
{
    if (entry(name) != Entry::File)
        return false;
    *file = m_entries.value(name.toCaseFolded()).file;
    return true;
}

QStringList zqFolderNames::spellingsOf(const QString &name) const
{
    return m_entries.value(name.toCaseFolded()).spellings;
}

const zqFolderNames &zqFolderListings::of(const QString &folder)
{
    // The key is the folder string exactly as passed, so another spelling of the same folder gets
    // a listing of its own. A failed listing is cached as well; it keeps answering Unknown and is
    // not retried.
    auto listing = m_listings.find(folder);
    if (listing == m_listings.end()) {
        listing = m_listings.insert(folder, zqFolderNames());
        listing->list(folder);
    }
    return *listing;
}
