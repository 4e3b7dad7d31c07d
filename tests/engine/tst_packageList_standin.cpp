// A package file that changes between the listing of its folder and the reading of its checksum:
// the stand-in's fault seam stops the check at the listing of another folder, while another
// program rewrites it.
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/hostPaths.h"
#include "shared/paths.h"
#include "support/packageBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using zqTestFixtures::checksumOf;
using zqTestFixtures::checksumText;
using zqTestFixtures::PackageBuilder;
using zqTestFixtures::ProgramFolderOverride;

class tst_packageList_standin : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void fileOfAnotherSizeThanListed_data();
    void fileOfAnotherSizeThanListed();
};

void tst_packageList_standin::cleanup()
{
    zqFaults::clear();
}

void tst_packageList_standin::fileOfAnotherSizeThanListed_data()
{
    QTest::addColumn<QByteArray>("listed");
    QTest::addColumn<QByteArray>("rewritten");
    QTest::addColumn<bool>("intact");

    // A listing may tell an old size: the file is then judged whole as it is, and the copy asks it
    // for its size rather than taking the listing's.
    QTest::newRow("grown since, intact") << QByteArray("inta") << QByteArray("intact") << true;
    QTest::newRow("shrunk since, intact")
            << QByteArray("intact, and more") << QByteArray("intact") << true;
    QTest::newRow("grown since, broken") << QByteArray("inta") << QByteArray("intacT") << false;
    QTest::newRow("shrunk since, broken")
            << QByteArray("intact, and more") << QByteArray("inTact") << false;
}

void tst_packageList_standin::fileOfAnotherSizeThanListed()
{
    QFETCH(QByteArray, listed);
    QFETCH(QByteArray, rewritten);
    QFETCH(bool, intact);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = toWindowsSeparators(dir.path());
    ProgramFolderOverride program(folder + QStringLiteral("\\program\\a\\b\\c\\"));
    // The folder "bin" is listed at its first file; the file to be checksummed changes while the
    // next folder is listed.
    PackageBuilder package(folder + QStringLiteral("\\pkg"));
    package.content("bin/a.dll", listed)
            .copyUnchecked("bin/first.txt", "first")
            .copyUnchecked("doc/next.txt", "next")
            .line("Copy=0;bin/a.dll;" + checksumText(checksumOf("intact")))
            .line("Update=1");
    QVERIFY(package.write());
    const QString path = package.filePath("bin/a.dll");
    bool rewrote = false;
    zqFaults::pauseBefore("FindFirstFileExW", package.filePath("doc").toStdU16String(), [&] {
        QFile file(hostPath(path));
        rewrote = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  file.write(rewritten) == rewritten.size() && file.flush();
    });

    zqSetupConsole engine;
    engine.packageFolder = package.folder();
    QCOMPARE(engine.readPackageList("zqSetup.exe"), intact);
    QVERIFY(rewrote);
    if (!intact) {
        QCOMPARE(engine.errorText,
                 QStringLiteral("Wrong CRC checksum, please re-download and/or re-extract!\n\n"
                                "File broken: bin\\a.dll"));
        return;
    }
    QVERIFY(!engine.listedPackageFiles.contains(QStringLiteral("bin\\a.dll")));
    QVERIFY(engine.listedPackageFiles.contains(QStringLiteral("bin\\first.txt")));
}

QTEST_GUILESS_MAIN(tst_packageList_standin)
#include "tst_packageList_standin.moc"
