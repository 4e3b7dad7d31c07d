// Deleting the files of a folder, optionally of its sub-folders too, only those old enough and
// only those whose names end in given endings, and removing the folders so emptied.
#pragma once

#include "fileOperations.h"
#include "folderHold.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <memory>

class CDirectoryLister;

// minAgeMinutes of 0 or less means any age; nameEndings may be null. False only when the folder
// was to be removed and its removal failed; files left behind do not count as a failure.
// Symbolic links and junctions inside folder are removed as links and never followed; a folder
// that is a link itself is left alone. Each folder is held (folderHold.h) while it is cleaned, so
// that it cannot be replaced by a link meanwhile, and one that cannot be held is left alone as
// well (a folder so left that was to be removed counts as a failed removal). findings, when given,
// receives the path of the first folder that a host which does not keep to holds let be replaced
// all the same (and left as it is then), and the texts of the folders left as they could not be
// held.
bool deleteFolderContents(const QString &folder, bool removeFolder, bool recursive,
                          int minAgeMinutes, const QStringList *nameEndings,
                          FolderHoldFindings *findings = nullptr);

// The recursive clean-up of any age, but a sub-folder directly in folder whose name is
// sparedSubFolder (without regard to case, as Windows names go) stays with everything in it, and
// folder then stays too; a link of that name is removed as any link. Other entries go as
// deleteFolderContents(folder, true, true, -1, nullptr) takes them.
void deleteFolderContentsSparing(const QString &folder, const QString &sparedSubFolder,
                                 FolderHoldFindings *findings = nullptr);

// The emptying of a fresh install's target, deleteFolderContents(folder, false, true, -1, nullptr),
// in two steps, so that it can be called off before anything is deleted: a folder that must stay
// may lie inside the target under a name that no comparison of paths reveals (a link elsewhere
// leads to it, or a share of its own).
//
// The target is the root the user named: it is held as the folder it leads to, also where it is a
// link or a junction itself, from the listing to the end of the deletions, and what it leads to is
// emptied. Links below it are never followed.
class CFolderEmptying
{
public:
    CFolderEmptying();
    ~CFolderEmptying();
    CFolderEmptying(const CFolderEmptying &) = delete;
    CFolderEmptying &operator=(const CFolderEmptying &) = delete;

    // Collected listings by the path the clean-up names each folder with.
    using Listings = std::map<QString, std::unique_ptr<CDirectoryLister>>;

    // Lists folder and every folder under it, links not followed, as the emptying would, and looks
    // at each of these folders once more: false at the first that is one of keptFolders, whatever
    // name reaches it, and nothing is left to carry out.
    bool prepare(const QString &folder, const QVector<FileIdentity> &keptFolders);
    // Whether folder held any entry when prepare listed it.
    bool foundEntries() const;
    // Deletes on the listings that prepare took: deleteFolderContents' result. A folder that came
    // after them is listed when the emptying reaches it. False, with refusal() telling why, and
    // nothing deleted, when the target could not be held since prepare; false, with the same, when
    // it was found replaced at the end.
    bool carryOut();
    // Why carryOut() deleted nothing, or why what it did may have gone elsewhere; empty when
    // neither.
    const QString &refusal() const { return m_refusal; }

private:
    bool listTree(const QString &folder, const QVector<FileIdentity> &keptFolders);

    QString m_folder;
    Listings m_listings;
    FolderHold m_root;
    QString m_refusal;
};
