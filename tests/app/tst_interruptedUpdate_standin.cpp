// An update killed at some point of its run and then run again must end as an uninterrupted one:
// "Installation Done.", every package file as the list's checksum says, every customised file as
// its user left it, and no file that the user never had taken for customised. The package is
// generated here: many small files in the installation's folders, customisable ones among them, and
// a few big ones, so that kills land inside copies.
//
// ZQ_KILL_SEED picks other kill points (tools/interrupted-updates.sh runs many seeds).
#include "platform/win32.h"
#include "shared/paths.h"
#include "support/childProcess.h"
#include "support/farmServer.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"
#include "support/programRun.h"

#include <QtTest>

#include <memory>
#include <random>

using namespace zqTestFixtures;

namespace {

const QString program = QFileInfo(QStringLiteral(ZQSETUP_EXE)).absoluteFilePath();
const QString share = QStringLiteral("\\\\farm\\zq\\");

const char *const packageFolders[] = { "bin/win64/",           "bin/lx64/",
                                       "plugins64/image/",     "render_apps/_config/",
                                       "sub/cfg_global/",      "plugins/control_job/",
                                       "render_apps/scripts/", "help/" };
const int filesPerFolder = 20;
const int smallFileSize = 48 * 1024;
const int bigFileCount = 3;
const int bigFileSize = 12 * 1024 * 1024;

// Files that users of the installation have changed since the install.
const char *const customisedFiles[] = { "render_apps/_config/file3.dat", "sub/cfg_global/file5.dat",
                                        "render_apps/scripts/file7.dat" };

// A big file that users may customise, new in the update: its pristine copy is written for the
// first time, long enough for a kill to land inside it.
const QString newCustomisable = QStringLiteral("render_apps\\_config\\big_new.dat");
const QString newCustomisablePristine =
        QStringLiteral("render_apps\\_config\\zq_original\\big_new.dat");

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::mt19937 random(seed);
    for (char &byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// One version of the package: the same paths in every version, other bytes.
void describePackage(PackageBuilder *package, int version)
{
    package->line("Update=" + QByteArray(version > 1 ? "1" : "0"))
            .line("thisVersion=10.1.0" + QByteArray::number(version));
    quint32 seed = static_cast<quint32>(version) * 100003u;
    // Two of the files that mark an installation, as every package has them: a setup killed while
    // it replaces one of them leaves the other, so that the next run still finds an installation.
    package->copy("sub/cfg_global/globalconfig.ini", "global " + QByteArray::number(version));
    package->copy("sub/cfg_global/relink_win.cfg", "relink " + QByteArray::number(version));
    for (const char *folder : packageFolders) {
        package->copyFolder(QByteArray(folder).chopped(1));
        for (int i = 0; i < filesPerFolder; ++i) {
            package->copy(folder + QByteArray("file") + QByteArray::number(i) + ".dat",
                          randomBytes(smallFileSize, ++seed));
        }
    }
    for (int i = 0; i < bigFileCount; ++i)
        package->copy("bin/win64/big" + QByteArray::number(i) + ".bin",
                      randomBytes(bigFileSize, ++seed));
    if (version > 1)
        package->copy(newCustomisable.toUtf8().replace('\\', '/'),
                      randomBytes(bigFileSize, ++seed));
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString entry = it.next();
        const QString target = to + entry.mid(from.size());
        const bool copied =
                it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(entry, target);
        if (!copied)
            return false;
    }
    return true;
}

QByteArray userVersion(const char *path)
{
    return "edited by the farm's administrator: " + QByteArray(path);
}

} // namespace

class tst_interruptedUpdate_standin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rerunAfterAKillEndsAsAWholeUpdate_data();
    void rerunAfterAKillEndsAsAWholeUpdate();

private:
    QProcessEnvironment environmentFor(const QString &shareFolder) const;
    bool killAfter(const QString &shareFolder, const QByteArray &line, const QString &startedFile,
                   int delayMs);
    bool runWhole(const QString &shareFolder, QByteArray *out);
    QString verifyInstallation(const QString &shareFolder) const;
    QString verifyFilePlainlyNew(const QString &shareFolder, const QByteArray &rerunOut) const;

    std::unique_ptr<FileTree> m_tree;
    std::unique_ptr<PackageBuilder> m_update;
    // The installation every kill starts from: version 1 with the customised files.
    QString m_installed;
    int m_copyPhaseMs = 0;
};

QProcessEnvironment tst_interruptedUpdate_standin::environmentFor(const QString &shareFolder) const
{
    QProcessEnvironment environment = environmentWithoutRoot();
    environment.insert(zqShareMapVariable,
                       QStringLiteral("\\\\farm\\zq=%1").arg(hostPath(shareFolder)));
    return environment;
}

bool tst_interruptedUpdate_standin::runWhole(const QString &shareFolder, QByteArray *out)
{
    FarmServer server(shareFolder);
    server.answer(1, 1, 0);
    FarmServerThread serverThread(&server);
    serverThread.start();
    const ProgramRun run =
            runProgram(program, { "-console", "-zqRoot", share, "-db", m_update->folder() },
                       environmentFor(shareFolder));
    *out = run.out;
    return run.finished && run.exitCode == 0 && run.out.endsWith("\nInstallation Done.\n");
}

namespace {

// Whether a file of the share, or its new version beside it, has been begun.
bool hasBegun(const QString &shareFolder, const QString &relative)
{
    const QString path = hostPath(shareFolder + QLatin1Char('\\') + relative);
    return QFileInfo(path).size() > 0 || QFileInfo(path + QStringLiteral(".zqnew")).size() > 0;
}

// False when the process ended before the file was begun.
bool waitUntilBegun(QProcess &process, const QString &shareFolder, const QString &relative)
{
    while (!hasBegun(shareFolder, relative)) {
        if (process.state() != QProcess::Running)
            return false;
        QThread::usleep(200);
    }
    return true;
}

} // namespace

// Starts the update and kills it (SIGKILL) delayMs after it wrote line and, when startedFile is
// given, after it then began to write that file.
bool tst_interruptedUpdate_standin::killAfter(const QString &shareFolder, const QByteArray &line,
                                              const QString &startedFile, int delayMs)
{
    FarmServer server(shareFolder);
    server.answer(1, 1, 0);
    FarmServerThread serverThread(&server);
    serverThread.start();
    QProcess &process = childProcess();
    process.setProcessEnvironment(environmentFor(shareFolder));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, { "-console", "-zqRoot", share, "-db", m_update->folder() });
    if (!process.waitForStarted())
        return false;
    QByteArray out;
    while (!out.contains(line + '\n') && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    if (!out.contains(line + '\n'))
        return false;
    if (!startedFile.isEmpty() && !waitUntilBegun(process, shareFolder, startedFile))
        return false;
    QThread::msleep(static_cast<unsigned long>(delayMs));
    process.kill();
    qInfo("Killed %d ms after \"%s\"%s", delayMs, line.constData(),
          startedFile.isEmpty() ? "" : qPrintable(" and the start of " + startedFile));
    // The rerun starts at once: within the same second it must still choose its own rename names.
    return process.waitForFinished(30000);
}

// Empty when every file is as it must be after a whole update, else what is wrong.
QString tst_interruptedUpdate_standin::verifyInstallation(const QString &shareFolder) const
{
    QFile list(hostPath(m_update->folder() + QStringLiteral("zqs.dat")));
    if (!list.open(QIODevice::ReadOnly))
        return QStringLiteral("no package list");
    QStringList customised;
    for (const char *path : customisedFiles)
        customised.append(windowsRelative(path));
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() != 3 || fields.at(0) != "Copy=0")
            continue;
        const QString relative = windowsRelative(fields.at(1));
        QFile file(hostPath(shareFolder + QLatin1Char('\\') + relative));
        if (!file.open(QIODevice::ReadOnly))
            return relative + QStringLiteral(" is missing");
        const QByteArray bytes = file.readAll();
        if (customised.contains(relative)) {
            if (bytes != userVersion(fields.at(1).constData()))
                return relative + QStringLiteral(" lost its user's changes");
            // The next update must find the package's version beside it.
            QFile pristine(hostPath(shareFolder + QLatin1Char('\\') + parentDir(relative) +
                                    QStringLiteral("zq_original\\") + fileNameOfPath(relative)));
            if (!pristine.open(QIODevice::ReadOnly) ||
                checksumText(checksumOf(pristine.readAll())) != fields.at(2)) {
                return relative + QStringLiteral(" has no pristine copy of the new version");
            }
        } else if (checksumText(checksumOf(bytes)) != fields.at(2)) {
            return relative + QStringLiteral(" does not match its checksum");
        }
    }
    QDirIterator it(hostPath(shareFolder), { QStringLiteral("*.zqnew") }, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        return it.next() + QStringLiteral(" is left over");
    return QString();
}

// The new customisable file was never the user's: the rerun must not take it for customised and
// must leave its pristine copy whole, so that later updates keep bringing it.
QString tst_interruptedUpdate_standin::verifyFilePlainlyNew(const QString &shareFolder,
                                                            const QByteArray &rerunOut) const
{
    if (rerunOut.contains("Not updated: " + newCustomisable.toUtf8()))
        return newCustomisable + QStringLiteral(" was taken for customised");
    QFile file(hostPath(shareFolder + QLatin1Char('\\') + newCustomisable));
    QFile pristine(hostPath(shareFolder + QLatin1Char('\\') + newCustomisablePristine));
    if (!file.open(QIODevice::ReadOnly) || !pristine.open(QIODevice::ReadOnly) ||
        file.readAll() != pristine.readAll())
        return newCustomisablePristine + QStringLiteral(" is not the package's version");
    return QString();
}

// Version 1 installed and customised once; the copy phase of a whole update timed once.
void tst_interruptedUpdate_standin::initTestCase()
{
    m_tree = std::make_unique<FileTree>();
    QVERIFY(m_tree->isValid());
    PackageBuilder install(m_tree->path("install"));
    describePackage(&install, 1);
    QVERIFY(install.write());
    m_update = std::make_unique<PackageBuilder>(m_tree->path("update"));
    describePackage(m_update.get(), 2);
    QVERIFY(m_update->write());

    m_installed = m_tree->path("installed");
    QVERIFY(m_tree->makeFolder("installed"));
    const ProgramRun installRun =
            runProgram(program, { "-console", "-zqRoot", share, "-db", install.folder() },
                       environmentFor(m_installed));
    QVERIFY(installRun.finished);
    QCOMPARE(installRun.exitCode, 0);
    QVERIFY(m_tree->makeFolder("installed/autoload"));
    for (const char *path : customisedFiles)
        QVERIFY(m_tree->makeFile(QStringLiteral("installed/") + path, userVersion(path)));

    const QString timed = m_tree->path("timed");
    QVERIFY(copyTree(hostPath(m_installed), hostPath(timed)));
    QElapsedTimer timer;
    QByteArray out;
    FarmServer server(timed);
    FarmServerThread serverThread(&server);
    serverThread.start();
    QProcess &process = childProcess();
    process.setProcessEnvironment(environmentFor(timed));
    process.start(program, { "-console", "-zqRoot", share, "-db", m_update->folder() });
    QVERIFY(process.waitForStarted());
    while (process.state() == QProcess::Running || process.bytesAvailable() > 0) {
        process.waitForReadyRead(20);
        out += process.readAllStandardOutput();
        if (!timer.isValid() && out.contains("Copying new files...\n"))
            timer.start();
    }
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(timer.isValid());
    m_copyPhaseMs = static_cast<int>(timer.elapsed());
    qInfo("The copy phase took %d ms", m_copyPhaseMs);
    QVERIFY(out.endsWith("\nInstallation Done.\n"));
    QCOMPARE(verifyInstallation(timed), QString());
    QCOMPARE(verifyFilePlainlyNew(timed, out), QString());
}

// Kill points: after a line of the log, then (when a file is named) once that file has begun to
// be written, plus a part of the time the copy phase took (per mille).
void tst_interruptedUpdate_standin::rerunAfterAKillEndsAsAWholeUpdate_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("startedFile");
    QTest::addColumn<int>("perMille");

    const QByteArray copying = "Copying new files...";
    const QByteArray seedText = qgetenv("ZQ_KILL_SEED");
    if (!seedText.isEmpty()) {
        std::mt19937 random(seedText.toUInt());
        const QByteArray lines[] = { "Renaming Executables", "Removing files...", copying, copying,
                                     copying };
        for (int i = 0; i < 4; ++i) {
            // One kill in six lands in the first pristine copy, up to a hundredth of the copy
            // phase after it began.
            if (random() % 6 == 0) {
                QTest::addRow("seed %s kill %d", seedText.constData(), i)
                        << copying << newCustomisablePristine << static_cast<int>(random() % 10);
                continue;
            }
            const QByteArray line = lines[random() % 5];
            const int perMille = line == copying ? static_cast<int>(random() % 1000) : 0;
            QTest::addRow("seed %s kill %d", seedText.constData(), i)
                    << line << QString() << perMille;
        }
        return;
    }
    QTest::newRow("while renaming") << QByteArray("Renaming Executables") << QString() << 0;
    QTest::newRow("in the pause after the removal")
            << QByteArray("Removing folders...") << QString() << 0;
    QTest::newRow("early in the copy phase") << copying << QString() << 150;
    QTest::newRow("late in the copy phase") << copying << QString() << 700;
    QTest::newRow("in the first pristine copy of a big file")
            << copying << newCustomisablePristine << 0;
}

void tst_interruptedUpdate_standin::rerunAfterAKillEndsAsAWholeUpdate()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, startedFile);
    QFETCH(int, perMille);
    const QString shareFolder = m_tree->path(QTest::currentDataTag());
    QVERIFY(copyTree(hostPath(m_installed), hostPath(shareFolder)));

    QVERIFY(killAfter(shareFolder, line, startedFile, m_copyPhaseMs * perMille / 1000));
    QByteArray out;
    QVERIFY2(runWhole(shareFolder, &out), out.constData());
    QCOMPARE(verifyInstallation(shareFolder), QString());
    QCOMPARE(verifyFilePlainlyNew(shareFolder, out), QString());
    QVERIFY(QDir(hostPath(shareFolder)).removeRecursively());
}

QTEST_GUILESS_MAIN(tst_interruptedUpdate_standin)
#include "tst_interruptedUpdate_standin.moc"
