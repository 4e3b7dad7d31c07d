#include "folderCleanup.h"

#include "CDirectoryLister.h"
#include "CTimeValue.h"
#include "fileOperations.h"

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
};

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
        deleteFolderContents(entry.fullPath(), false, true, rules.minAgeMinutes, rules.nameEndings);
        outcome.leftSomething = true;
        return outcome;
    }
    // A folder named by the endings goes whole: inside it the endings no longer apply.
    outcome.matched = rules.nameEndings != nullptr;
    outcome.leftSomething =
            !deleteFolderContents(entry.fullPath(), true, true, rules.minAgeMinutes, nullptr);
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

bool cleanFolder(const QString &folder, bool removeFolder, const CleanupRules &rules,
                 const QString *sparedSubFolder)
{
    if (folder.isEmpty() || !dirExists(folder))
        return true;

    // Collected first, so that the deletions do not disturb the listing.
    CDirectoryLister lister;
    lister.open(folder, true, true, false, false);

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
    if (allGone && removeThis)
        return removeDir(folder);
    return true;
}

} // namespace

bool deleteFolderContents(const QString &folder, bool removeFolder, bool recursive,
                          int minAgeMinutes, const QStringList *nameEndings)
{
    const CleanupRules rules = { recursive, minAgeMinutes, nameEndings, CTimeValue(true) };
    return cleanFolder(folder, removeFolder, rules, nullptr);
}

void deleteFolderContentsSparing(const QString &folder, const QString &sparedSubFolder)
{
    const CleanupRules rules = { true, -1, nullptr, CTimeValue(true) };
    cleanFolder(folder, true, rules, &sparedSubFolder);
}
