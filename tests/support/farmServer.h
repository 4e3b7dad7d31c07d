// A stand-in for the farm server: it watches a root's "autoload" folder, answers each shutdown
// request with "setup_clientRestart.info" (or stays silent, or answers garbage) and keeps the
// bytes of every restart request it sees. It consumes both command files, as the real server
// does, so a request counts once.
//
// In-process: call serviceOnce() from a sleep seam, or start a FarmServerThread beside an engine
// that really sleeps.
#pragma once

#include "shared/hostPaths.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QThread>

#include <atomic>

namespace zqTestFixtures {

class FarmServer
{
public:
    enum class Behaviour { Answer, Silent, Garbage };

    // root: the installation root's Windows path.
    explicit FarmServer(const QString &root)
        : m_folder(root.endsWith(QLatin1Char('\\')) ? root + QStringLiteral("autoload\\")
                                                    : root + QStringLiteral("\\autoload\\"))
    {}

    // The "autoload" folder that the server watches, a Windows path with a final '\'.
    QString folder() const { return m_folder; }

    // The answer's three lines, each ended by LF.
    void answer(int clients, int delaySeconds, int clientsApp)
    {
        answerBytes("Clients: " + QByteArray::number(clients) +
                    "\nDelay: " + QByteArray::number(delaySeconds) +
                    "\nClientsApp: " + QByteArray::number(clientsApp) + '\n');
    }

    // The answer file's whole bytes, exactly.
    void answerBytes(const QByteArray &bytes)
    {
        QMutexLocker lock(&m_mutex);
        m_behaviour = Behaviour::Answer;
        m_answer = bytes;
    }

    void staySilent()
    {
        QMutexLocker lock(&m_mutex);
        m_behaviour = Behaviour::Silent;
    }

    void answerGarbage()
    {
        QMutexLocker lock(&m_mutex);
        m_behaviour = Behaviour::Garbage;
    }

    // One look at the folder. False when a file was there but could not be handled.
    bool serviceOnce()
    {
        QMutexLocker lock(&m_mutex);
        return serviceShutdownRequest() && serviceRestartRequest();
    }

    int shutdownRequests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_shutdownRequests;
    }

    QList<QByteArray> restartRequests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_restartRequests;
    }

private:
    // A command file that the engine is still writing (or still holds open) is taken at a later
    // look, as a real server would: complete requests end with an empty line.
    static bool takeCompleteRequest(const QString &windowsPath, QByteArray *bytes)
    {
        QFile request(hostPath(windowsPath));
        if (!request.open(QIODevice::ReadOnly))
            return false;
        *bytes = request.readAll();
        request.close();
        if (!QByteArray(*bytes).replace('\r', QByteArray()).endsWith("\n\n"))
            return false;
        return request.remove();
    }

    bool serviceShutdownRequest()
    {
        const QString path = m_folder + QStringLiteral("setup_CloseApps.cmd");
        QByteArray bytes;
        if (!QFile::exists(hostPath(path)) || !takeCompleteRequest(path, &bytes))
            return true;
        ++m_shutdownRequests;
        switch (m_behaviour) {
        case Behaviour::Silent:
            return true;
        case Behaviour::Garbage:
            return writeAnswer("\xff\xfe\x01garbage\n\x7f:-)\n" + QByteArray(64, '#'));
        case Behaviour::Answer:
            break;
        }
        return writeAnswer(m_answer);
    }

    bool serviceRestartRequest()
    {
        const QString path = m_folder + QStringLiteral("setup_restart.cmd");
        QByteArray bytes;
        if (!QFile::exists(hostPath(path)) || !takeCompleteRequest(path, &bytes))
            return true;
        m_restartRequests.append(bytes);
        return true;
    }

    // Under a temporary name first, so that the engine never finds a half-written answer.
    bool writeAnswer(const QByteArray &bytes)
    {
        const QString answerPath = hostPath(m_folder + QStringLiteral("setup_clientRestart.info"));
        const QString temporaryPath = answerPath + QStringLiteral(".writing");
        QFile temporary(temporaryPath);
        if (!temporary.open(QIODevice::WriteOnly) || temporary.write(bytes) != bytes.size())
            return false;
        temporary.close();
        QFile::remove(answerPath);
        return QFile::rename(temporaryPath, answerPath);
    }

    mutable QMutex m_mutex;
    // The "autoload" folder's Windows path, with a final '\'.
    const QString m_folder;
    Behaviour m_behaviour = Behaviour::Answer;
    QByteArray m_answer = "Clients: 1\nDelay: 1\nClientsApp: 0\n";
    int m_shutdownRequests = 0;
    QList<QByteArray> m_restartRequests;
};

// Runs a FarmServer on a thread of its own until stopped (or destroyed).
class FarmServerThread : public QThread
{
public:
    explicit FarmServerThread(FarmServer *server)
        : m_server(server)
    {}

    ~FarmServerThread() override { stop(); }

    void stop()
    {
        m_stopping = true;
        wait();
    }

    bool failed() const { return m_failed; }

protected:
    void run() override
    {
        while (!m_stopping) {
            if (!m_server->serviceOnce())
                m_failed = true;
            msleep(pollIntervalMs);
        }
    }

private:
    // Well below the engine's 500 ms poll, so that the answer is there at its first look.
    static const int pollIntervalMs = 10;

    FarmServer *m_server;
    std::atomic<bool> m_stopping{ false };
    std::atomic<bool> m_failed{ false };
};

} // namespace zqTestFixtures
