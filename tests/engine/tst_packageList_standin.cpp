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

    void fileOfAnotherSizeThanListedIsRefused_data();
    void fileOfAnotherSizeThanListedIsRefused();
};

void tst_packageList_standin::cleanup()
{
    zqFaults::clear();
}

void tst_packageList_standin::fileOfAnotherSizeThanListedIsRefused_data()
{
    QTest::addColumn<QByteArray>("listed");

    // Rewritten to the bytes the list's checksum stands for, the file is no longer the one that
    // was listed: the copy would take it at the listed size.
    QTest::newRow("grown since") << QByteArray("inta");
    QTest::newRow("shrunk since") << QByteArray("intact, and more");
}

void tst_packageList_standin::fileOfAnotherSizeThanListedIsRefused()
{
    QFETCH(QByteArray, listed);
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
    bool rewritten = false;
    zqFaults::pauseBefore("FindFirstFileExW", package.filePath("doc").toStdU16String(), [&] {
        QFile file(hostPath(path));
        rewritten = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write("intact") == 6 && file.flush();
    });

    zqSetupConsole engine;
    engine.packageFolder = package.folder();
    QVERIFY(!engine.readPackageList("zqSetup.exe"));
    QVERIFY(rewritten);
    QCOMPARE(engine.errorText,
             QStringLiteral("Wrong CRC checksum, please re-download and/or re-extract!\n\n"
                            "File broken: bin\\a.dll"));
}

QTEST_GUILESS_MAIN(tst_packageList_standin)
#include "tst_packageList_standin.moc"
