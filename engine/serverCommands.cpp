#include "serverCommands.h"

#include "enginePauses.h"
#include "linkRefusal.h"
#include "rootBoundary.h"
#include "zqSetupConsole.h"

#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/smallFiles.h"

#include <QByteArray>
#include <QStringList>

namespace {

const int pollCount = 10;
const int pollIntervalMs = 500;
const int countdownStepMs = 1000;
const int waitWithoutDelay = 7;
// The server answers in three short lines; anyone on the farm may write a file of that name.
const int longestAnswer = 64 * 1024;

const QString commandFolderName = QStringLiteral("autoload\\");
const QString shutdownFileName = QStringLiteral("setup_CloseApps.cmd");
const QString restartFileName = QStringLiteral("setup_restart.cmd");
const QString answerFileName = QStringLiteral("setup_clientRestart.info");
// Where a command is written before it takes its name: the server never sees part of one.
const QString unfinishedEnding = QStringLiteral(".writing");

// A file of the exchange, in the command folder right below the root: the folder and the file are
// what may be links.
struct ExchangeFile
{
    explicit ExchangeFile(const QString &path)
    {
        const int fileStart = path.lastIndexOf(QLatin1Char('\\'));
        const int folderStart =
                fileStart > 0 ? path.lastIndexOf(QLatin1Char('\\'), fileStart - 1) : -1;
        root = path.left(folderStart + 1);
        relative = path.mid(folderStart + 1);
    }

    ExchangeFile(const QString &rootPath, const QString &fileName)
        : root(rootPath)
        , relative(commandFolderName + fileName)
    {}

    QString path() const { return root + relative; }

    // The link that the file is or lies behind, relative to the root; empty when there is none.
    QString link() const { return zqRootBoundary::linkOnTheWay(root, relative); }

    QString root;
    QString relative;
};

QString lastErrorDescription()
{
    return errorTextW(-1).toQString();
}

// The command folder, held while one step of the exchange works in it: replaced by a link
// meanwhile, it would lead the step's writes, reads and deletions anywhere on the farm. The folder
// lies right below the root, so holding it holds the whole way.
class HeldCommandFolder
{
public:
    // Empty when the folder is held and the file itself is no link; else why the step must not
    // work there: the link's text, or the system's reason.
    QString take(const ExchangeFile &file)
    {
        const QString folder = file.relative.left(file.relative.indexOf(QLatin1Char('\\')));
        switch (m_hold.take(file.root + folder)) {
        case FolderHold::Entry::Folder:
            break;
        case FolderHold::Entry::Link:
            return refusal(file, folder);
        case FolderHold::Entry::File:
        case FolderHold::Entry::Missing:
            // What a write into it would meet.
            SetLastError(ERROR_PATH_NOT_FOUND);
            return lastErrorDescription();
        case FolderHold::Entry::Unknown:
            // Not to be held, it could be replaced while the step works in it.
            return errorTextW(static_cast<int>(m_hold.error())).toQString();
        }
        if (zqRootBoundary::pathPartAt(file.path()).isLink) {
            m_hold.close();
            return refusal(file, file.relative);
        }
        return QString();
    }

    // Lets the folder go; empty, or the link's text when it was found replaced meanwhile by a host
    // that does not keep to the hold: what the step did may have gone anywhere.
    QString release(const ExchangeFile &file)
    {
        // A step that held nothing did nothing there, and take() told why.
        if (!m_hold.isHeld())
            return QString();
        const QString folder = m_hold.path();
        if (m_hold.release())
            return QString();
        return refusal(file, folder.mid(file.root.size()));
    }

private:
    static QString refusal(const ExchangeFile &file, const QString &link)
    {
        return zqRootBoundary::linkOnTheWayText(file.root, file.relative, link).trimmed();
    }

    FolderHold m_hold;
};

// What an interrupted run left under the unfinished name is taken away, a link as itself: nothing
// it leads to is touched. A folder of that name stays, and the write fails on it.
void clearUnfinished(const QString &path)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(path, storage);
    if (!windowsPath)
        return;
    const zqRootBoundary::PathPart part = zqRootBoundary::pathPartAt(path);
    if (part.isLink)
        zqFileOperations::removeLink(windowsPath, part.isFolder());
    else if (part.isFile())
        zqFileOperations::deleteSeenFile(windowsPath, part.attributes, false);
}

// The text of the failure, empty when the command is in place.
QString placeCommand(const QString &path, const QByteArray &bytes)
{
    const QString unfinished = path + unfinishedEnding;
    clearUnfinished(unfinished);
    if (!zqFileOperations::writeNewFileWithFullAccess(unfinished, bytes))
        return lastErrorDescription();
    if (replaceFile(unfinished, path))
        return QString();
    const QString failure = lastErrorDescription();
    deleteFile(unfinished);
    return failure;
}

// The server reads these files as Windows text whatever machine wrote them: CR LF on every
// platform, written by hand. The command is written whole under another name, with its rights set
// through the handle that writes it, and then takes the file's name in one step, so that the
// server finds either the whole command or none; a command left there earlier is replaced. The
// command folder is held throughout. The text of the failure, empty when the command is in place.
QString writeCommandFile(const ExchangeFile &file, const QByteArray &command)
{
    HeldCommandFolder folder;
    QString failure = folder.take(file);
    if (failure.isEmpty())
        failure = placeCommand(file.path(), command + "\r\n" + "\r\n");
    const QString replaced = folder.release(file);
    return replaced.isEmpty() ? failure : replaced;
}

int answerValue(const QStringList &parts, int index, const QString &key)
{
    if (index >= parts.size() || !parts.at(index).startsWith(key))
        return 0;
    const QString &part = parts.at(index);
    return part.mid(part.indexOf(QLatin1Char(':')) + 1).trimmed().toInt(nullptr, 10);
}

bool waitForAnswer(const QString &path)
{
    for (int poll = 0; poll < pollCount; ++poll) {
        zqEnginePauses::pause(pollIntervalMs);
        if (fileExists(path))
            return true;
    }
    return false;
}

// Read as Windows text mode reads it: every CR dropped, whatever the platform. An answer that is a
// link, or lies behind one, is no answer of the server's.
bool readAnswerLines(const QString &path, QStringList *parts)
{
    const ExchangeFile file(path);
    HeldCommandFolder folder;
    QByteArray bytes;
    const bool read = folder.take(file).isEmpty() &&
                      zqFileOperations::readFileItself(path, &bytes, longestAnswer);
    if (!folder.release(file).isEmpty() || !read)
        return false;
    *parts = QString::fromLatin1(bytes.replace('\r', QByteArray())).split(QLatin1Char('\n'));
    return parts->size() >= 2;
}

QByteArray restartCommand(bool hasClient, bool hasServer)
{
    if (hasClient && hasServer)
        return "RestartServerAndClients";
    return hasClient ? "RestartClients" : "RestartServer";
}

} // namespace

namespace zqServerCommands {

int connectWaitSeconds(int clients, int delaySeconds)
{
    if (clients == 0 || delaySeconds == 0)
        return waitWithoutDelay;
    // Three quarters of a large delay would overflow 32 bits before the division.
    return static_cast<int>(static_cast<qint64>(delaySeconds) * 3 / 4);
}

} // namespace zqServerCommands

// A simulated run, which touches none of these files, is refused all the same: it tells what the
// update itself would meet.
bool zqSetupConsole::testServerFilesInsideRoot(const zqRunPaths &paths)
{
    QStringList names{ answerFileName };
    if (isUpdate)
        names << shutdownFileName;
    if (isUpdate && (packageHasClient || packageHasServer))
        names << restartFileName;
    for (const QString &name : qAsConst(names)) {
        const ExchangeFile file(paths.root, name);
        const QString link = file.link();
        if (!link.isEmpty()) {
            errorText = linkRefusalText(paths.root, file.relative, link);
            return false;
        }
    }
    return true;
}

// Before the shutdown request a kept answer is worth a warning; after the renaming its outcome
// does not matter. A simulated run leaves the server's files alone.
void zqSetupConsole::deleteClientRestartInfo(bool warnWhenKept)
{
    if (simulate || clientRestartInfoPath.isEmpty())
        return;
    const CFixedStringW500 path(clientRestartInfoPath);
    if (!fileExistsW(path))
        return;
    // An answer behind a link is kept, as one that cannot be deleted is.
    const ExchangeFile file(clientRestartInfoPath);
    HeldCommandFolder folder;
    if (folder.take(file).isEmpty())
        deleteFile(clientRestartInfoPath);
    folder.release(file);
    if (warnWhenKept && fileExistsW(path))
        log(QStringLiteral("WARNING: Unable to delete ") + clientRestartInfoPath, false, true);
}

// A simulated update asks the server for nothing: a shutdown without the restart that only a real
// update sends would leave the farm's clients stopped.
bool zqSetupConsole::requestShutdownAndWait()
{
    if (simulate) {
        log(QStringLiteral("Simulate: would inform ZQ to shutdown service zqClients and zqControl "
                           "if they are not cached locally"),
            false, true);
        return false;
    }
    log(QStringLiteral("Informing ZQ to shutdown service zqClients and zqControl if they are not "
                       "cached locally"),
        false, true);
    const ExchangeFile command(runPaths().root, shutdownFileName);
    const QString failure = writeCommandFile(command, "ShutdownNonLocalApps");
    if (!failure.isEmpty()) {
        log(QStringLiteral("Unable to write a command file for the zqServer '") + command.path() +
                    QStringLiteral("' :") + failure,
            false, false);
    }

    int wait = 0;
    QStringList parts;
    if (waitForAnswer(clientRestartInfoPath) && readAnswerLines(clientRestartInfoPath, &parts)) {
        const int clients = answerValue(parts, 0, QStringLiteral("Clients:"));
        const int delay = answerValue(parts, 1, QStringLiteral("Delay:"));
        const int clientsApp = answerValue(parts, 2, QStringLiteral("ClientsApp:"));
        log(QStringLiteral("zqServer found %1 service zqClients and %2 AppMode zqClients that are "
                           "not started with local app cache.")
                    .arg(clients)
                    .arg(clientsApp),
            false, true);
        if (clients != 0 && delay != 0)
            log(QStringLiteral("Client connect delay: %1s").arg(delay), false, true);
        wait = zqServerCommands::connectWaitSeconds(clients, delay);
    }

    log(QStringLiteral("Waiting %1 seconds before starting the update").arg(wait), false, true);
    for (; wait > 0; --wait) {
        zqEnginePauses::pause(countdownStepMs);
        if (wait % 5 == 0)
            log(QStringLiteral("%1...").arg(wait), false, true);
    }
    return failure.isEmpty();
}

// The run succeeds without the restart request only when no shutdown request went before it:
// then the server has shut nothing down, and the lines below tell the administrator how to bring
// the updated programs in.
bool zqSetupConsole::requestRestart(bool clientsShutDown)
{
    // No program of the package is affected, so there is nothing for the server to restart.
    if (!packageHasClient && !packageHasServer)
        return true;
    log(QStringLiteral("Informing ZQ to restart"), false, true);
    const ExchangeFile command(runPaths().root, restartFileName);
    const QString failure =
            writeCommandFile(command, restartCommand(packageHasClient, packageHasServer));
    if (failure.isEmpty())
        return true;
    log(QStringLiteral("Unable to write a restart command file for the zqServer '") +
                command.path() + QStringLiteral("' :") + failure,
        false, false);
    log(QStringLiteral("Please select all clients in zqControl and send a restart program to the "
                       "clients.\n After all are restarted (check the version display in the "
                       "table), restart the zqServer."),
        false, false);
    if (!clientsShutDown)
        return true;
    errorText = QStringLiteral("The update is installed, but the zqServer was not asked to "
                               "restart: the restart command file '%1' could not be written: "
                               "%2\n\nThe farm's clients were shut down and must be restarted by "
                               "hand: please select all clients in zqControl and send a restart "
                               "program to the clients. After all are restarted (check the "
                               "version display in the table), restart the zqServer.\n")
                        .arg(command.path(), failure);
    return false;
}
