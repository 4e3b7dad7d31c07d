#include "serverCommands.h"

#include "enginePauses.h"
#include "zqSetupConsole.h"

#include "shared/accessRights.h"
#include "shared/fileOperations.h"
#include "shared/hostPaths.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace {

const int pollCount = 10;
const int pollIntervalMs = 500;
const int countdownStepMs = 1000;
const int waitWithoutDelay = 7;

QString commandFolder(const QString &root)
{
    QString folder = toWindowsSeparators(root);
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    return folder + QStringLiteral("autoload\\");
}

// The server reads these files as Windows text whatever machine wrote them: CR LF on every
// platform, written by hand.
QString writeCommandFile(const QString &path, const QByteArray &command)
{
    QFile file(hostPath(path));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(command + "\r\n" + "\r\n");
    file.close();
    setFullAccess(path);
    return QString();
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

// Read as Windows text mode reads it: every CR dropped, whatever the platform.
bool readAnswerLines(const QString &path, QStringList *parts)
{
    QFile file(hostPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll().replace('\r', QByteArray());
    *parts = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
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

// Before the shutdown request a kept answer is worth a warning; after the renaming its outcome
// does not matter.
void zqSetupConsole::deleteClientRestartInfo(bool warnWhenKept)
{
    const CFixedStringW500 path(clientRestartInfoPath);
    if (!fileExistsW(path))
        return;
    deleteFile(clientRestartInfoPath);
    if (warnWhenKept && fileExistsW(path))
        log(QStringLiteral("WARNING: Unable to delete ") + clientRestartInfoPath, false, true);
}

void zqSetupConsole::requestShutdownAndWait()
{
    log(QStringLiteral("Informing ZQ to shutdown service zqClients and zqControl if they are not "
                       "cached locally"),
        false, true);
    const QString commandPath = commandFolder(root) + QStringLiteral("setup_CloseApps.cmd");
    const QString failure = writeCommandFile(commandPath, "ShutdownNonLocalApps");
    if (!failure.isEmpty()) {
        log(QStringLiteral("Unable to write a command file for the zqServer '") + commandPath +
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
}

void zqSetupConsole::requestRestart()
{
    // No program of the package is affected, so there is nothing for the server to restart.
    if (!packageHasClient && !packageHasServer)
        return;
    log(QStringLiteral("Informing ZQ to restart"), false, true);
    const QString commandPath = commandFolder(root) + QStringLiteral("setup_restart.cmd");
    const QString failure =
            writeCommandFile(commandPath, restartCommand(packageHasClient, packageHasServer));
    if (failure.isEmpty())
        return;
    log(QStringLiteral("Unable to write a restart command file for the zqServer '") + commandPath +
                QStringLiteral("' :") + failure,
        false, false);
    log(QStringLiteral("Please select all clients in zqControl and send a restart program to the "
                       "clients.\n After all are restarted (check the version display in the "
                       "table), restart the zqServer."),
        false, false);
}
