// Package lists that a read error cuts short, as a share that drops away halfway through does: the
// stand-in's fault seam fails a read of "zqs.dat" or "zqs_mac.dat" partway. What was read before
// the failure is a list that would pass on its own, and a run on it would delete as stale what the
// rest still names; the engine's start refuses it instead, with the system's reason.
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/paths.h"
#include "support/packageBuilder.h"

#include <QTemporaryDir>
#include <QtTest>

using zqTestFixtures::PackageBuilder;
using zqTestFixtures::ProgramFolderOverride;

namespace {

// The reader takes a list in blocks of 64 KiB; the lists here are four times as long.
const int firstBlock = 64 * 1024;
const int removalCount = 10000;

// The text of ERROR_GEN_FAILURE as the system gives it, without its line end.
const QString readErrorReason =
        QStringLiteral("A device attached to the system is not functioning.");

// Lines that remove the files of an earlier version, far more than the first block holds.
QByteArray removalLines()
{
    QByteArray lines;
    for (int number = 0; number < removalCount; ++number)
        lines += "Delete=0;bin/win64/old/file" + QByteArray::number(number) + ".dll\n";
    return lines;
}

// Paths in "zqs_mac.dat" that a bundle keeps, as many as fill the first block many times over.
QByteArray bundleLines()
{
    QByteArray lines;
    for (int number = 0; number < removalCount; ++number)
        lines += "bin/mac64/zqClient.app/Contents/Resources/part" + QByteArray::number(number) +
                 ".dat\n";
    return lines;
}

} // namespace

class tst_packageListFile_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readErrorRefusesTheList_data();
    void readErrorRefusesTheList();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProgramFolderOverride> m_program;
    QString m_folder;
};

void tst_packageListFile_standin::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = toWindowsSeparators(m_dir->path());
    m_program = std::make_unique<ProgramFolderOverride>(m_folder +
                                                        QStringLiteral("\\program\\a\\b\\c\\"));
}

void tst_packageListFile_standin::cleanup()
{
    zqFaults::clear();
    m_program.reset();
    m_dir.reset();
}

void tst_packageListFile_standin::readErrorRefusesTheList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("bytesBeforeFailure");

    QTest::newRow("zqs.dat, at its first read") << "zqs.dat" << 0;
    QTest::newRow("zqs.dat, after its first block") << "zqs.dat" << firstBlock;
    QTest::newRow("zqs.dat, within a line of its second block") << "zqs.dat" << firstBlock + 10;
    QTest::newRow("zqs_mac.dat, at its first read") << "zqs_mac.dat" << 0;
    QTest::newRow("zqs_mac.dat, after its first block") << "zqs_mac.dat" << firstBlock;
    QTest::newRow("zqs_mac.dat, within a line of its second block")
            << "zqs_mac.dat" << firstBlock + 10;
}

// Each list would be taken whole without the fault: its first lines already make a list that
// passes, and the lines after the failure name what a run must not lose.
void tst_packageListFile_standin::readErrorRefusesTheList()
{
    QFETCH(QString, list);
    QFETCH(int, bytesBeforeFailure);
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.essentials(true).line("thisVersion=9.2").line(removalLines());
    package.copy("bin/win64/zqClient.exe", "client");
    package.macList(bundleLines());
    QVERIFY(package.write());

    zqFaults::failReadAfter(list.toStdU16String(), quint64(bytesBeforeFailure), ERROR_GEN_FAILURE);
    zqSetupConsole engine;
    engine.packageFolder = package.folder();
    const bool started = engine.init("zqSetup.exe");
    zqFaults::clear();

    QVERIFY(!started);
    QCOMPARE(engine.errorText, QStringLiteral("Unable to load config file ") + list +
                                       QStringLiteral("!\n") + readErrorReason +
                                       QStringLiteral(".\n") + engine.packageFolder + list +
                                       QStringLiteral(".\n\nInstallation aborted!"));
    QVERIFY(engine.macFileList.isEmpty());

    zqSetupConsole again;
    again.packageFolder = package.folder();
    QVERIFY2(again.init("zqSetup.exe"), qPrintable(again.errorText));
    QCOMPARE(again.deleteList.size(), removalCount);
    QCOMPARE(again.macFileList.size(), removalCount + 1);
    QVERIFY(again.packageHasClient);
}

QTEST_GUILESS_MAIN(tst_packageListFile_standin)
#include "tst_packageListFile_standin.moc"
