// The root field's drive letters: a mapped drive becomes the UNC name of its share, any other
// path shows or hides the warning that the root is no network path. Mapped drives exist only
// where the stand-in's share map makes them.
#include "app/zqSetup.h"
#include "modalBoxSequence.h"
#include "shared/paths.h"
#include "support/packageBuilder.h"
#include "support/savedVariable.h"
#include "windowFixture.h"

#include <QtTest>

using namespace zqTestFixtures;

class tst_installPage_standin : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rootField_data();
    void rootField();
    void engineKeepsTheDriveFormUntilTheNextEdit();

private:
    QString shareHost() const { return m_folder->path() + QStringLiteral("/share"); }

    zqSetup *openInstallPage()
    {
        PackageBuilder package(path(QStringLiteral("package")));
        package.line("Update=0").line("thisVersion=9.1.0").copy("bin/win/zqClient.exe", "client");
        if (!package.write())
            return nullptr;
        zqSetup *window = openWindow(package.folder());
        walkToInstallPage(*window);
        QCoreApplication::processEvents();
        return window;
    }

    SavedVariable m_shares{ zqShareMapVariable };
};

void tst_installPage_standin::init()
{
    QVERIFY(setUp());
    QVERIFY(QDir().mkpath(shareHost() + QStringLiteral("/farm")));
    m_shares.save();
    // X: is a drive on a share; W: a remembered drive whose share is gone; N: one remembered
    // without its share's name; L: a local drive.
    qputenv(zqShareMapVariable, QStringLiteral("\\\\srv\\share=%1;X:=\\\\srv\\share;"
                                               "W:=\\\\gone\\share;N:=\\\\;L:=%1")
                                        .arg(shareHost())
                                        .toUtf8());
}

void tst_installPage_standin::cleanup()
{
    closeWindow();
    m_shares.restore();
    tearDown();
}

void tst_installPage_standin::rootField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("uncWarning");

    QTest::newRow("mapped drive") << "X:\\farm\\"
                                  << "\\\\srv\\share\\farm\\" << false;
    QTest::newRow("mapped drive in small letters, '/' separators")
            << "x:/farm/"
            << "\\\\srv\\share\\farm\\" << false;
    QTest::newRow("mapped drive alone") << "X:"
                                        << "\\\\srv\\share" << false;
    QTest::newRow("remembered drive whose server is gone") << "W:\\farm"
                                                           << "\\\\gone\\share\\farm" << false;
    QTest::newRow("remembered drive without its share's name") << "N:\\farm\\"
                                                                << "N:\\farm\\" << true;
    QTest::newRow("local drive") << "L:\\farm\\"
                                 << "L:\\farm\\" << true;
    QTest::newRow("drive that maps nowhere") << "C:\\farm\\"
                                             << "C:\\farm\\" << true;
    QTest::newRow("UNC path") << "\\\\srv\\share\\farm\\"
                              << "\\\\srv\\share\\farm\\" << false;
    QTest::newRow("letter beyond Latin-1") << QString::fromUtf8("\xe2\x82\xac:\\farm")
                                           << QString::fromUtf8("\xe2\x82\xac:\\farm") << true;
}

void tst_installPage_standin::rootField()
{
    QFETCH(QString, typed);
    QFETCH(bool, uncWarning);
    zqSetup *window = openInstallPage();
    QVERIFY(window);
    QVERIFY(!window->uiInstall.labelUNCError->isVisible());
    // A warning left from an earlier root must go when the next one needs none.
    window->uiInstall.editZQRoot->setText(QStringLiteral("L:\\"));
    window->editZQRoot_editingFinished();
    QVERIFY(window->uiInstall.labelUNCError->isVisible());

    ModalBoxSequence boxes({});
    window->uiInstall.editZQRoot->setText(typed);
    window->editZQRoot_editingFinished();
    QCOMPARE(boxes.boxes().size(), 0);
    QTEST(window->uiInstall.editZQRoot->text(), "shown");
    QCOMPARE(window->uiInstall.labelUNCError->isVisible(), uncWarning);
}

// Writing the UNC name into the field is no edit: the engine still has the drive form.
void tst_installPage_standin::engineKeepsTheDriveFormUntilTheNextEdit()
{
    InstallationBuilder installation(QStringLiteral("\\\\srv\\share\\farm"));
    QVERIFY(installation.marker().versionInfo("9.0.2").write());
    zqSetup *window = openInstallPage();
    QVERIFY(window);
    window->uiInstall.editZQRoot->setText(QStringLiteral("X:\\farm\\"));
    window->editZQRoot_editingFinished();
    QCOMPARE(window->uiInstall.editZQRoot->text(), QStringLiteral("\\\\srv\\share\\farm\\"));
    QCOMPARE(window->engine.root, QStringLiteral("X:\\farm\\"));
    QCOMPARE(window->engine.installedVersion, QStringLiteral("9.0.2"));
    QVERIFY(window->uiInstall.buttonInstall_2->isVisible());

    window->editZQRoot_editingFinished();
    QCOMPARE(window->engine.root, QStringLiteral("\\\\srv\\share\\farm\\"));
}

QTEST_MAIN(tst_installPage_standin)
#include "tst_installPage_standin.moc"
