#include "folderCleanup.h"

#include "CDirectoryLister.h"
#include "CTimeValue.h"
#include "fileOperations.h"
#include "folderHold.h"

namespace {

// What handling one entry means for the folder that holds it.
struct EntryOutcome
{
    bool leftSomething = false; // the folder is not empty afterwards
    bool matched = false;       // an entry named by the endings: the folder is to go when emptied
};

struct CleanupRules
{
    bool recursive;
    int minAgeMinutes;
    const QStringList *nameEndings;
    CTimeValue now;
    CFolderEmptying::Listings *listings; // taken ahead by an emptying, else null
    // Receives the first folder found replaced by a link while it was being cleaned.
    QString *replacedFolder;
};

bool cleanFolder(const QString &folder, bool removeFolder, const CleanupRules &rules,
                 const QString *sparedSubFolder);

// One call's worth of clean-up: each folder takes the current time when its turn comes.
bool cleanTree(const QString &folder, bool removeFolder, bool recursive, int minAgeMinutes,
               const QStringList *nameEndings, CFolderEmptying::Listings *listings,
               QString *replacedFolder, const QString *sparedSubFolder = nullptr)
{
    const CleanupRules rules = { recursive, minAgeMinutes, nameEndings, CTimeValue(true),
                                 listings, replacedFolder };
    return cleanFolder(folder, removeFolder, rules, sparedSubFolder);
}

bool endsWithOneOf(const QString &name, const QStringList &endings)
{
    for (const QString &ending : endings) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isOldEnough(const CDirectoryLister &entry, const CleanupRules &rules)
{
    if (rules.minAgeMinutes <= 0)
        return true;
    CTimeValue entryTime = entry.fileTime();
    return entryTime.hasElapsed(qint64(rules.minAgeMinutes) * 60, false, &rules.now);
}

// The endings decide whether an entry concerns this clean-up at all.
EntryOutcome matchEndings(const CDirectoryLister &entry, const CleanupRules &rules)
{
    EntryOutcome outcome;
    if (!rules.nameEndings)
        return outcome;
    if (endsWithOneOf(entry.name(), *rules.nameEndings))
        outcome.matched = true;
    else
        outcome.leftSomething = true;
    return outcome;
}

EntryOutcome cleanSubFolder(const CDirectoryLister &entry, const CleanupRules &rules)
{
    EntryOutcome outcome;
    if (!rules.recursive)
        return outcome;
    if (rules.nameEndings && !endsWithOneOf(entry.name(), *rules.nameEndings)) {
        // Its matching files go, but a folder not named by the endings stays.
        cleanTree(entry.fullPath(), false, true, rules.minAgeMinutes, rules.nameEndings,
                  rules.listings, rules.replacedFolder);
        outcome.leftSomething = true;
        return outcome;
    }
    // A folder named by the endings goes whole: inside it the endings no longer apply.
    outcome.matched = rules.nameEndings != nullptr;
    outcome.leftSomething = !cleanTree(entry.fullPath(), true, true, rules.minAgeMinutes,
                                       nullptr, rules.listings, rules.replacedFolder);
    return outcome;
}

// The Win32 call on the entry's path in Windows' form; false when the path is too long for it.
template<typename Call>
bool callOnEntry(const CDirectoryLister &entry, Call call)
{
    const QString path = entry.fullPath();
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(path, storage);
    return windowsPath && call(windowsPath);
}

// The listing has told the file's attributes: the deletion does not ask for them again.
bool deleteListedFile(const CDirectoryLister &entry)
{
    return callOnEntry(entry, [&entry](const WCHAR *windowsPath) {
        return zqFileOperations::deleteSeenFile(windowsPath, entry.attributes(), entry.isLink())
                .isEmpty();
    });
}

EntryOutcome cleanFile(const CDirectoryLister &entry, const CleanupRules &rules)
{
    EntryOutcome outcome = matchEndings(entry, rules);
    if (outcome.leftSomething)
        return outcome;
    outcome.leftSomething = !isOldEnough(entry, rules) || !deleteListedFile(entry);
    return outcome;
}

bool removeLink(const CDirectoryLister &entry)
{
    return callOnEntry(entry, [&entry](const WCHAR *windowsPath) {
        return zqFileOperations::removeLink(windowsPath, entry.isDir());
    });
}

// A link is never followed: whatever it points to may lie outside the folder being cleaned. It is
// weighed like the folder or file it stands for, but without looking inside.
EntryOutcome cleanLink(const CDirectoryLister &entry, const CleanupRules &rules)
{
    if (entry.isDir() && !rules.recursive)
        return EntryOutcome();
    EntryOutcome outcome = matchEndings(entry, rules);
    if (outcome.leftSomething)
        return outcome;
    outcome.leftSomething = !isOldEnough(entry, rules) || !removeLink(entry);
    return outcome;
}

EntryOutcome cleanEntry(const CDirectoryLister &entry, const CleanupRules &rules)
{
    if (entry.isLink())
        return cleanLink(entry, rules);
    return entry.isDir() ? cleanSubFolder(entry, rules) : cleanFile(entry, rules);
}

bool isSparedFolder(const CDirectoryLister &entry, const QString *sparedSubFolder)
{
    return sparedSubFolder && entry.isDir() && !entry.isLink() &&
           entry.name().compare(*sparedSubFolder, Qt::CaseInsensitive) == 0;
}

// The listing an emptying took of folder, else a new one of own. Either is collected first, so
// that the deletions do not disturb it.
CDirectoryLister &listingOf(const QString &folder, CFolderEmptying::Listings *listings,
                            CDirectoryLister &own)
{
    if (listings) {
        const auto found = listings->find(folder);
        if (found != listings->end()) {
            found->second->rewind();
            return *found->second;
        }
    }
    own.open(folder, true, true, false, false);
    return own;
}

// Whether the folder is one to clean. Held while it is cleaned, it cannot be replaced by a link
// meanwhile; one that is a link already, listed as a folder a moment ago, is never walked.
bool holdToClean(const QString &folder, FolderHold *hold)
{
    switch (hold->take(folder)) {
    case FolderHold::Entry::Folder:
        return true;
    case FolderHold::Entry::Unknown:
        return dirExists(folder);
    default:
        return false;
    }
}

void noteReplaced(const FolderHold &hold, QString *replacedFolder)
{
    if (replacedFolder && replacedFolder->isEmpty())
        *replacedFolder = hold.path();
}

bool cleanFolder(const QString &folder, bool removeFolder, const CleanupRules &rules,
                 const QString *sparedSubFolder)
{
    FolderHold hold;
    if (folder.isEmpty() || !holdToClean(folder, &hold))
        return true;

    CDirectoryLister ownListing;
    CDirectoryLister &lister = listingOf(folder, rules.listings, ownListing);

    bool allGone = true;
    bool removeThis = removeFolder;
    while (lister.next()) {
        if (isSparedFolder(lister, sparedSubFolder)) {
            allGone = false;
            continue;
        }
        const EntryOutcome outcome = cleanEntry(lister, rules);
        allGone = allGone && !outcome.leftSomething;
        removeThis = removeThis || outcome.matched;
    }
    // Let go before its removal, which the hold would refuse.
    if (!hold.release()) {
        noteReplaced(hold, rules.replacedFolder);
        return true;
    }
    if (allGone && removeThis)
        return removeDir(folder);
    return true;
}

} // namespace

bool deleteFolderContents(const QString &folder, bool removeFolder, bool recursive,
                          int minAgeMinutes, const QStringList *nameEndings,
                          QString *replacedFolder)
{
    return cleanTree(folder, removeFolder, recursive, minAgeMinutes, nameEndings, nullptr,
                     replacedFolder);
}

void deleteFolderContentsSparing(const QString &folder, const QString &sparedSubFolder,
                                 QString *replacedFolder)
{
    cleanTree(folder, true, true, -1, nullptr, nullptr, replacedFolder, &sparedSubFolder);
}

namespace {

bool isOneOf(const QString &folder, const QVector<FileIdentity> &folders)
{
    if (folders.isEmpty())
        return false;
    FileIdentity identity;
    if (!fileIdentity(folder, &identity))
        return false;
    for (const FileIdentity &other : folders) {
        if (identity.isSameAs(other))
            return true;
    }
    return false;
}

} // namespace

CFolderEmptying::CFolderEmptying() = default;

CFolderEmptying::~CFolderEmptying() = default;

bool CFolderEmptying::prepare(const QString &folder, const QVector<FileIdentity> &keptFolders)
{
    m_listings.clear();
    m_folder = folder;
    if (!isOneOf(folder, keptFolders) && listTree(folder, keptFolders))
        return true;
    m_listings.clear();
    m_folder.clear();
    return false;
}

// The walk of the emptying itself: a link is never followed, so what it leads to is never emptied.
bool CFolderEmptying::listTree(const QString &folder, const QVector<FileIdentity> &keptFolders)
{
    auto lister = std::make_unique<CDirectoryLister>();
    lister->open(folder, true, true, false, false);
    while (lister->next()) {
        if (!lister->isDir() || lister->isLink())
            continue;
        const QString subFolder = lister->fullPath();
        if (isOneOf(subFolder, keptFolders) || !listTree(subFolder, keptFolders))
            return false;
    }
    m_listings[folder] = std::move(lister);
    return true;
}

bool CFolderEmptying::foundEntries() const
{
    const auto found = m_listings.find(m_folder);
    return found != m_listings.end() && found->second->count() > 0;
}

bool CFolderEmptying::carryOut()
{
    if (m_folder.isEmpty())
        return true;
    const bool result = cleanTree(m_folder, false, true, -1, nullptr, &m_listings, nullptr);
    m_listings.clear();
    return result;
}
