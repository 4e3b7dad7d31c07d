// The same update of a generated package (2,000 files, 200 MiB) in window mode and in console
// mode, side by side. The window, offscreen, is driven through its install handler with every box
// answered at once; it appends every log line to its view and lets events be processed after
// each. The console engine prints its lines to standard output, which the bench sends to the null
// device. Both runs have the program's deliberate pauses taken out, and neither has a server to
// wait for. The window may take at most 1.2 times the console's time.
//
// Usage: bench_windowUpdate [rounds]. The package is generated once, with packageMaker, into
// $ZQ_BENCH_WINDOW_FOLDER (default $TMPDIR/zqSetup-bench-windowUpdate) and kept there.
#include "sideBySide.h"

#include "app/zqSetup.h"
#include "engine/enginePauses.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

const double windowLimit = 1.2;
const char installedVersion[] = "10.1.03";
const char updateVersion[] = "10.1.04";

void noPause(int) {}

QString workFolder()
{
    const QByteArray chosen = qgetenv("ZQ_BENCH_WINDOW_FOLDER");
    return chosen.isEmpty() ? QDir::tempPath() + QStringLiteral("/zqSetup-bench-windowUpdate")
                            : QString::fromLocal8Bit(chosen);
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The example installation's skeleton (markers, version file, control scripts) under the
// generated files, listed as an update of the installed version.
bool makePackage(const QString &package)
{
    const QString shape =
            QStringLiteral("skeleton under files, 2000 files, 200M, update %1 from %2")
                    .arg(QLatin1String(updateVersion), QLatin1String(installedVersion));
    QFile shapeFile(package + QStringLiteral("/shape"));
    if (shapeFile.open(QIODevice::ReadOnly) && shapeFile.readAll() == shape.toUtf8())
        return true;
    shapeFile.close();
    QDir(package).removeRecursively();
    if (!QDir().mkpath(package + QStringLiteral("/files")) ||
        !runTool(QStringLiteral("cp"),
                 { QStringLiteral("-a"), QStringLiteral(ZQ_EXAMPLES_INSTALL "/."),
                   package + QStringLiteral("/files/.") }) ||
        !runTool(QStringLiteral(ZQ_PACKAGE_MAKER),
                 { QStringLiteral("generate"), package, QStringLiteral("--files"),
                   QStringLiteral("2000"), QStringLiteral("--bytes"), QStringLiteral("200M"),
                   QStringLiteral("--update"), QStringLiteral("--version"),
                   QLatin1String(updateVersion), QStringLiteral("--from"),
                   QLatin1String(installedVersion) })) {
        return false;
    }
    return shapeFile.open(QIODevice::WriteOnly) && shapeFile.write(shape.toUtf8()) > 0;
}

// Each round updates the same installation: the installed example, with none of the new files.
// The disk has written everything back before the clock starts, so that neither mode pays for
// the other's writes.
bool prepareRoot(const QString &root)
{
    QDir(root).removeRecursively();
    return QDir().mkpath(root) &&
           runTool(QStringLiteral("cp"),
                   { QStringLiteral("-a"), QStringLiteral(ZQ_EXAMPLES_INSTALL "/."),
                     root + QStringLiteral("/.") }) &&
           runTool(QStringLiteral("sync"), {});
}

QString windowsFolder(const QString &hostFolder)
{
    return toWindowsSeparators(hostFolder) + QLatin1Char('\\');
}

// Closes every message box the window opens with its first button, from inside its event loop.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->buttons().first()->click();
        });
        m_timer.start(1);
    }

private:
    QTimer m_timer;
};

bool windowUpdate(const QString &package, const QString &root)
{
    const QString noRoot;
    zqSetup window(noRoot, "zqSetup.exe");
    window.engine.packageFolder = windowsFolder(package);
    window.show();
    BoxCloser closer;
    window.ui.buttonContinue->click();
    window.uiEula.checkAccept->setChecked(true);
    window.ui.buttonContinue->click();
    window.ui.buttonContinue->click();
    window.uiInstall.editZQRoot->setText(windowsFolder(root));
    window.editZQRoot_editingFinished();
    window.uiInstall.buttonInstall->click();
    return window.uiInstall.editLog->toPlainText().endsWith(QStringLiteral("Installation Done."));
}

bool consoleUpdate(const QString &package, const QString &root)
{
    zqSetupConsole engine;
    QObject::connect(&engine, &zqSetupConsole::showMessageBox, &engine,
                     &zqSetupConsole::onShowMessageBox, Qt::DirectConnection);
    engine.packageFolder = windowsFolder(package);
    if (!engine.init("zqSetup"))
        return false;
    engine.root = windowsFolder(root);
    return engine.checkTarget() && engine.run();
}

// The console's round runs in a process of its own, so that its lines reach the null device
// while this one reports: it prints its seconds to standard error.
double consoleRoundSeconds(const QString &package, const QString &root)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationFilePath(),
                  { QStringLiteral("--console-round"), package, root });
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return -1;
    }
    bool ok = false;
    const double seconds =
            QString::fromLatin1(process.readAllStandardError()).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

void takeOutPauses()
{
    zqEnginePauses::setPause(noPause);
    zqFileOperations::setCopyPause(noPause);
}

int consoleRound(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    takeOutPauses();
    bool done = false;
    const double seconds = zqBench::secondsOf([&] {
        done = consoleUpdate(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    });
    std::fprintf(stderr, "%.6f\n", seconds);
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--console-round") == 0)
        return consoleRound(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = zqBench::roundsFromArguments(argc, argv);
    const QString work = workFolder();
    const QString package = work + QStringLiteral("/package");
    const QString root = work + QStringLiteral("/root");
    if (!makePackage(package)) {
        std::fprintf(stderr, "bench_windowUpdate: the package could not be generated\n");
        return 1;
    }
    takeOutPauses();

    std::vector<double> windowTimes, consoleTimes, factors;
    for (int round = 0; round < rounds; ++round) {
        // Which mode goes first alternates, so that neither always finds the caches warmed.
        double windowSeconds = 0;
        double consoleSeconds = 0;
        bool done = true;
        for (int turn = 0; turn < 2; ++turn) {
            done = done && prepareRoot(root);
            if ((turn == 0) == (round % 2 == 0))
                windowSeconds =
                        zqBench::secondsOf([&] { done = done && windowUpdate(package, root); });
            else
                consoleSeconds = done ? consoleRoundSeconds(package, root) : -1;
        }
        if (!done || consoleSeconds <= 0) {
            std::fprintf(stderr, "bench_windowUpdate: round %d did not reach the end\n", round);
            QDir(root).removeRecursively();
            return 1;
        }
        windowTimes.push_back(windowSeconds);
        consoleTimes.push_back(consoleSeconds);
        factors.push_back(windowSeconds / consoleSeconds);
    }
    QDir(root).removeRecursively();
    const double factor = zqBench::median(factors);
    std::printf("window update / console update: %.2fx (limit %.1fx) %s (window %.3f s, console "
                "%.3f s, 2000 files, 200 MiB, %d rounds)\n",
                factor, windowLimit, factor <= windowLimit ? "ok" : "TOO SLOW",
                zqBench::median(windowTimes), zqBench::median(consoleTimes), rounds);
    std::fflush(stdout);
    return factor <= windowLimit ? 0 : 1;
}
