// The setup engine: the whole state of an install or update, and every step of it. It never calls
// a front end: it reports through its log and asks through showMessageBox.
#pragma once

#include "zqFileEntry.h"

#include "shared/fileOperations.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class CFolderEmptying;
struct FolderHoldFindings;
namespace zqRootBoundary {
class LinkCheck;
}

// The paths a run works with, computed once at its start.
struct zqRunPaths
{
    QString root;         // '\' separators, ending with '\'
    QString packageFiles; // the package's "files\" folder, the source of every copy
    QString windowsRoot;  // filled into the root's ".bat" files
    QString linuxRoot;    // filled into the root's ".sh" files
};

class zqSetupConsole : public QObject
{
    Q_OBJECT

public:
    zqSetupConsole();
    ~zqSetupConsole() override;

    void log(const QString &text, bool detailOnly = false, bool processEvents = false);

    bool init(const char *programPath);
    void readEnvPluginPatterns();
    bool readPackageList(const char *programPath);
    static bool isInstallation(QString folder);
    void readExistingInstallation(QString folder);
    bool checkTarget();
    // Whether target, a folder ending with '\', is the package's files folder or a folder above
    // it, whatever names it; the window asks the same before it installs.
    bool isSetupInside(const QString &target) const;
    // Lists target, a folder to be emptied for a fresh install, for emptying: false, and nothing to
    // delete, when the package folder or its files folder lies in it, whatever names them.
    bool prepareEmptying(const QString &target, CFolderEmptying *emptying) const;
    bool run();

    // -- phases of the run: clean-up, Mac bundles, copy, download marks, report --
    // These give false, with errorText set, when a folder they worked in was replaced by a link
    // meanwhile.
    bool moveDeprecatedFiles(QString relativeFolder);
    bool cleanUpInstallation(const zqRunPaths &paths);
    bool removeListedEntries(const zqRunPaths &paths);
    bool verifyMacAppBundles(const QString &root);
    bool verifyMacAppFiles(const QString &root, const QString &relativePath, const bool &topLevel);
    bool copyNewFiles(const zqRunPaths &paths);
    void removeDownloadMarks(int &counter, QString folder);
    void writeUpdateReport(const zqRunPaths &paths);

private:
    zqRunPaths runPaths() const;
    bool keptToTheRoot(zqRootBoundary::LinkCheck &links, const zqRunPaths &paths);
    void moveUnlistedFiles(zqRootBoundary::LinkCheck &links, const QString &relativeFolder);
    // Lets the folders go that a pass holds, before a question hands the share to the user.
    void releaseHeldWays();
    // Adds what a revert could not do to errorText.
    void noteRevertFailure(const QString &text);
    bool renameExecutables(const zqRunPaths &paths);
    bool prepareReinstall(const zqRunPaths &paths);
    // False, with errorText, when a program folder was found replaced by a link meanwhile, or a
    // file could not be renamed.
    bool renameProgramFolders(const zqRunPaths &paths);
    // False, with errorText, when a program folder was found replaced by a link meanwhile.
    bool removeDownloadMarksOfProgramFolders(const zqRunPaths &paths);
    bool passesUnlessMarkedFailed(const QString &root);

public:
    // -- server command files --
    // Refuses, with errorText, a run whose exchange with the server would write, read or delete
    // through a link.
    bool testServerFilesInsideRoot(const zqRunPaths &paths);
    void deleteClientRestartInfo(bool warnWhenKept);
    // Whether the shutdown request reached the command folder whole.
    bool requestShutdownAndWait();
    // False, with errorText, when the restart request after a shutdown request was not written.
    bool requestRestart(bool clientsShutDown);

    // -- write-access tests and renaming of executables --
    bool testCopyTargetsInsideRoot(const zqRunPaths &paths);
    bool testWriteAccess(const QString &root);
    bool renameSingleExeFile(const QString &path, QString stamp, const bool &askOnFailure);
    // As renameSingleExeFile, for a file that the caller has just seen in place.
    bool renameFoundExeFile(const QString &path, QString stamp, const bool &askOnFailure);
    // False, with errorText, when the way to path now leads out of the root.
    bool wayKeptForRetry(const QString &path);
    // Judged on the name alone: a renamed file, a text file or a script keeps its name.
    static bool keepsItsName(const QString &path);
    void recordRename(const QString &before, const QString &after);
    bool revertRenames(const bool &revert);
    bool renameFolderFiles(const QString &root, QString relativeFolder);
    // findings, when given, receives the first folder found replaced by a link meanwhile, and the
    // folders left as they could not be held.
    bool clearOldUpdFiles(QString folder, FolderHoldFindings *findings = nullptr);
    void clearHeldSubFolder(const QString &folder, FolderHoldFindings *findings);

    bool consoleMode = true;
    QString root;
    QString errorText;
    QString notUpdatedHtml;
    QString reportHtml;
    QString removedHtml;
    QList<zqFileEntry> copyList;
    // The size and time of the package's files as the package check's listings gave them, by the
    // path of their copyList entry: the copy takes them from here rather than asking each file.
    QHash<QString, ListedFile> listedPackageFiles;
    QList<zqFileEntry> deleteList;
    QList<QByteArray> macFileList;
    QList<QPair<QString, QString>> renamedFiles;
    bool isUpdate = false;
    bool packageHasClient = false;
    bool packageHasServer = false;
    bool reinstallMode = false;
    bool clearLogFiles = false;
    QStringList envPluginPatterns;
    QStringList updatedSubmitPlugins;
    bool simulate = false;
    QString packageFolder;
    QString shRoot;
    QString installedVersion;
    QString thisVersion;
    QString thisVersionFrom;
    QString reportFilePath;
    QString clientRestartInfoPath;

private:
    // Set by init when no package folder was given: only then may the list be looked for above
    // the program. A later init keeps it, as it keeps the folder found.
    bool packageFolderIsProgramFolder = false;
    // The folders that the renaming passes hold while they work in them; null between passes.
    zqRootBoundary::LinkCheck *heldWays = nullptr;

signals:
    void WriteLogSignal(QString msg);
    void showMessageBox(QString message, QString buttonA, QString buttonB, bool *buttonAClicked);

public slots:
    void onShowMessageBox(QString message, QString buttonA, QString buttonB, bool *buttonAClicked);
};
