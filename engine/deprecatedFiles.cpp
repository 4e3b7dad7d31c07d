#include "zqSetupConsole.h"

#include "copyPhase.h"
#include "rootBoundary.h"
#include "updateReport.h"

#include "shared/CDirectoryLister.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"

#include <algorithm>
#include <vector>

using zqRootBoundary::LinkCheck;

namespace {

struct FolderFile
{
    QString name;
    QString relativePath;
    bool isLink;
};

const QString deprecatedName = QStringLiteral("deprecated");

std::vector<FolderFile> filesOf(const QString &folder, const QString &relativeFolder)
{
    std::vector<FolderFile> files;
    CDirectoryLister lister;
    lister.open(folder, false, false, false, false);
    while (lister.next()) {
        files.push_back({ lister.name(), relativeFolder + QLatin1Char('\\') + lister.name(),
                          lister.isLink() });
    }
    return files;
}

template<typename Predicate>
void takeOutFirst(std::vector<FolderFile> &files, Predicate matches)
{
    for (auto file = files.begin(); file != files.end(); ++file) {
        if (matches(*file)) {
            files.erase(file);
            return;
        }
    }
}

// What stays: the first dot-file (a version-control marker), every file the package lists with
// exactly its path, and links, which are never followed nor moved.
void keepWhatStays(std::vector<FolderFile> &files, const QList<zqFileEntry> &copyList)
{
    takeOutFirst(files,
                 [](const FolderFile &file) { return file.name.startsWith(QLatin1Char('.')); });
    for (const zqFileEntry &entry : copyList) {
        if (entry.isFolder)
            continue;
        takeOutFirst(files,
                     [&entry](const FolderFile &file) { return file.relativePath == entry.path; });
    }
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const FolderFile &file) { return file.isLink; }),
                files.end());
}

// False when the file is still where it was.
bool moveIntoDeprecated(LinkCheck &links, const QString &rootPath, const QString &relativeFolder,
                        const QString &name)
{
    const QString relativeTarget =
            relativeFolder + QLatin1Char('\\') + deprecatedName + QLatin1Char('\\') + name;
    if (links.leadsOutsideRoot(relativeTarget))
        return false;
    const QString source = rootPath + relativeFolder + QLatin1Char('\\') + name;
    if (!copyFileWithRetry(source, rootPath + relativeTarget, 1).isEmpty())
        return false;
    deleteFile(source);
    return true;
}

} // namespace

// One boundary for the folder's files, whose walks hold the folder and its "deprecated" folder
// while the files move: neither can be replaced by a link meanwhile. One found replaced after all
// (a host that does not keep to the hold) ends the run, as what moved there may have gone anywhere
// on the farm.
bool zqSetupConsole::moveDeprecatedFiles(QString relativeFolder)
{
    const zqRunPaths paths = runPaths();
    LinkCheck links(paths.root);
    moveUnlistedFiles(links, toWindowsSeparators(relativeFolder));
    return keptToTheRoot(links, paths);
}

void zqSetupConsole::moveUnlistedFiles(LinkCheck &links, const QString &relativeFolder)
{
    const QString &rootPath = links.root();
    const QString folder = rootPath + relativeFolder;
    // The "deprecated" folder is made after the first look, and the boundary asks about it again,
    // once.
    if (links.leadsOutsideRoot(relativeFolder + QLatin1Char('\\') + deprecatedName))
        return;

    std::vector<FolderFile> files = filesOf(folder, relativeFolder);
    keepWhatStays(files, copyList);
    if (files.empty())
        return;
    if (!createDir(folder + QLatin1Char('\\') + deprecatedName))
        return;

    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        const QString &name = files[i].name;
        if (!simulate && !moveIntoDeprecated(links, rootPath, relativeFolder, name))
            continue;
        const QString shownPath = relativeFolder + QLatin1Char('/') + name;
        log(QStringLiteral("     %1/%2 Moving %3").arg(i + 1, 2).arg(total, 3).arg(shownPath), true,
            false);
        removedHtml += removedLine(shownPath);
    }
}
