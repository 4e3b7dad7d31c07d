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
    // Receives the first folder found replaced by a link while it was being cleaned, and the
    // folders left as they could not be held.
    FolderHoldFindings *findings;
};

bool cleanFolder(const QString &folder, bool removeFolder, const CleanupRules &rules,
                 const QString *sparedSubFolder, FolderHold *heldAlready = nullptr);

// One call's worth of clean-up: each folder takes the current time when its turn comes.
bool cleanTree(const QString &folder, bool removeFolder, bool recursive, int minAgeMinutes,
               const QStringList *nameEndings, CFolderEmptying::Listings *listings,
               FolderHoldFindings *findings, const QString *sparedSubFolder = nullptr)
{
    const CleanupRules rules = { recursive,        minAgeMinutes, nameEndings,
                                 CTimeValue(true), listings,      findings };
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
                  rules.listings, rules.findings);
        outcome.leftSomething = true;
        return outcome;
    }
    // A folder named by the endings goes whole: inside it the endings no longer apply.
    outcome.matched = rules.nameEndings != nullptr;
    outcome.leftSomething = !cleanTree(entry.fullPath(), true, true, rules.minAgeMinutes, nullptr,
                                       rules.listings, rules.findings);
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

bool cleanFolder(const QString &folder, bool removeFolder, const CleanupRules &rules,
                 const QString *sparedSubFolder, FolderHold *heldAlready)
{
    if (folder.isEmpty())
        return true;
    // Held while it is cleaned, the folder cannot be replaced by a link meanwhile; one that is a
    // link already, listed as a folder a moment ago, is never walked, and neither is one that
    // cannot be held, which nothing would keep from being replaced.
    FolderHold ownHold;
    FolderHold &hold = heldAlready ? *heldAlready : ownHold;
    if (!heldAlready) {
        switch (hold.take(folder)) {
        case FolderHold::Entry::Folder:
            break;
        case FolderHold::Entry::Unknown:
            if (rules.findings)
                rules.findings->notePassedOver(hold);
            return !removeFolder;
        default:
            return true;
        }
    }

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
        if (rules.findings)
            rules.findings->noteReplaced(hold.path());
        return true;
    }
    if (allGone && removeThis)
        return removeDir(folder);
    return true;
}

} // namespace

bool deleteFolderContents(const QString &folder, bool removeFolder, bool recursive,
                          int minAgeMinutes, const QStringList *nameEndings,
                          FolderHoldFindings *findings)
{
    return cleanTree(folder, removeFolder, recursive, minAgeMinutes, nameEndings, nullptr,
                     findings);
}

void deleteFolderContentsSparing(const QString &folder, const QString &sparedSubFolder,
                                 FolderHoldFindings *findings)
{
    cleanTree(folder, true, true, -1, nullptr, nullptr, findings, &sparedSubFolder);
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

// The listings are taken while the target is held, so that they are of the folder that the
// emptying deletes in. One that cannot be held is still listed, to tell whether it holds anything,
// but nothing is deleted in it.
bool CFolderEmptying::prepare(const QString &folder, const QVector<FileIdentity> &keptFolders)
{
    m_listings.clear();
    m_refusal.clear();
    m_folder = folder;
    m_root.takeRoot(folder);
    if (!isOneOf(folder, keptFolders) && listTree(folder, keptFolders))
        return true;
    m_root.close();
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

// A target found no longer to lead to the folder listed is emptied no further: the listings' names
// would be deleted wherever it leads now.
bool CFolderEmptying::carryOut()
{
    if (m_folder.isEmpty())
        return true;
    const QString root = m_root.path() + QLatin1Char('\\');
    if (!m_root.isHeld() || !m_root.rootStillLeadsHere()) {
        m_refusal = m_root.isHeld() ? zqRootBoundary::replacedFolderText(root, QString())
                                    : unheldFolderText(m_root.path(), m_root.error());
        m_root.close();
        m_listings.clear();
        return false;
    }
    FolderHoldFindings findings;
    const CleanupRules rules = { true, -1, nullptr, CTimeValue(true), &m_listings, &findings };
    const bool result = cleanFolder(m_folder, false, rules, nullptr, &m_root);
    m_listings.clear();
    if (findings.replacedFolder.isEmpty())
        return result;
    // The target itself, or a folder in it that a host let be replaced all the same.
    const QString replaced = findings.replacedFolder == m_root.path()
                                     ? QString()
                                     : findings.replacedFolder.mid(root.size());
    m_refusal = zqRootBoundary::replacedFolderText(root, replaced);
    return false;
}
