// Whole console runs of zqSetup on a root, with the farm server stand-in answering when the run is
// an update, and what such a run leaves: the package's files checked against "zqs.dat" and the
// update report.
#pragma once

#include "shared/CTimeValue.h"
#include "support/farmServer.h"
#include "support/packageBuilder.h"
#include "support/programRun.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace zqTestFixtures {

// The end of a run's output when it went through.
inline const QByteArray &runDone()
{
    static const QByteArray text = "\nInstallation Done.\n";
    return text;
}

// The name of the report that an update of today writes into its root.
inline QString reportName()
{
    return QStringLiteral("UpdateInfo_") + CTimeValue(true).toDateText() + QStringLiteral(".htm");
}

inline QByteArray fileBytes(const QString &windowsPath)
{
    QFile file(hostPath(windowsPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What "zqs.dat" says each file of a package must hold: its path and its checksum.
inline QList<QPair<QString, quint32>> checkedFilesOf(const QString &packageFolder)
{
    QList<QPair<QString, quint32>> files;
    for (const QByteArray &line :
         fileBytes(packageFolder + QStringLiteral("zqs.dat")).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(';');
        if (fields.size() == 3 && fields.at(0) == "Copy=0") {
            const quint32 crc = static_cast<quint32>(fields.at(2).toLongLong(nullptr, 16));
            files.append({ windowsRelative(fields.at(1)), crc });
        }
    }
    return files;
}

// Every file that "zqs.dat" checks, but those in except, is in root (a Windows folder path with a
// final '\') with the bytes its checksum names.
inline bool everyFileMatchesItsChecksum(const QString &packageFolder, const QString &root,
                                        const QStringList &except = {})
{
    const auto files = checkedFilesOf(packageFolder);
    if (files.isEmpty())
        return false;
    for (const auto &file : files) {
        if (except.contains(file.first))
            continue;
        if (checksumOf(fileBytes(root + file.first)) != file.second) {
            qWarning("%s does not match its checksum", qPrintable(file.first));
            return false;
        }
    }
    return true;
}

// "-console" on root (a Windows folder path), which "ZQ_ROOT" names too: the installation there,
// if any, gives the run its version and its Linux root.
inline ProgramRun runConsoleOn(const QString &program, const QString &root,
                               const QString &packageFolder, const QStringList &arguments = {},
                               QProcessEnvironment environment = environmentWithoutRoot())
{
    environment.insert(QStringLiteral("ZQ_ROOT"), root);
    return runProgram(program,
                      QStringList{ "-console", "-db", packageFolder, "-zqRoot", root } + arguments,
                      environment);
}

// run, with server answering from a thread of its own (its "autoload" folder made first).
// afterShutdownRequest, when given, runs on another thread once the server has taken the request:
// the engine is then waiting, its package checked.
inline ProgramRun runServed(FarmServer *server, const std::function<ProgramRun()> &run,
                            const std::function<void()> &afterShutdownRequest = {})
{
    if (!makeFolderAt(server->folder()))
        return ProgramRun();
    FarmServerThread serverThread(server);
    serverThread.start();
    std::atomic<bool> finished{ false };
    std::unique_ptr<QThread> meanwhile(QThread::create([&] {
        while (!finished && server->shutdownRequests() == 0)
            QThread::msleep(5);
        if (!finished && afterShutdownRequest)
            afterShutdownRequest();
    }));
    meanwhile->start();
    const ProgramRun result = run();
    finished = true;
    meanwhile->wait();
    serverThread.stop();
    // The restart request is the run's last file: it may have come after the server's last look.
    server->serviceOnce();
    return result;
}

} // namespace zqTestFixtures
