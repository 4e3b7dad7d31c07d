// What every window test stands on: a temporary folder whose "program\" folder holds no package and
// ZQ_ROOT unset, so that the engine finds nothing of the machine the test runs on; and the window
// under test, deleted before the rest is put back.
//
// A test class derives from it, calls QVERIFY(setUp()) from init() and tearDown() from cleanup().
// A test that changes more calls closeWindow() before it puts its own changes back, so that the
// window never outlives what it was opened with.
#pragma once

#include "app/zqSetup.h"
#include "shared/paths.h"
#include "support/packageBuilder.h"
#include "support/savedVariable.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

class WindowFixture
{
protected:
    bool setUp()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid() || !zqTestFixtures::makeFolderAt(path(QStringLiteral("program"))))
            return false;
        m_programFolder = std::make_unique<zqTestFixtures::ProgramFolderOverride>(
                path(QStringLiteral("program\\")));
        m_zqRoot.save();
        qunsetenv("ZQ_ROOT");
        return true;
    }

    void closeWindow()
    {
        delete m_window;
        m_window = nullptr;
    }

    void tearDown()
    {
        closeWindow();
        m_zqRoot.restore();
        m_programFolder.reset();
        m_folder.reset();
    }

    // The Windows path of relative inside the temporary folder.
    QString path(const QString &relative) const
    {
        return toWindowsSeparators(m_folder->path()) + QLatin1Char('\\') + relative;
    }

    // A window on the package, shown. The window keeps a reference to its root, so the root lives
    // here, as long as the window.
    zqSetup *openWindow(const QString &packageFolder, const QString &root = QString())
    {
        m_root = root;
        auto *window = new zqSetup(m_root, "zqSetup.exe");
        window->engine.packageFolder = packageFolder;
        window->show();
        m_window = window;
        return window;
    }

    // The start page, the licence accepted, the information page: the clicks of a user on the way.
    static void walkToInstallPage(zqSetup &window)
    {
        window.ui.buttonContinue->click();
        window.uiEula.checkAccept->setChecked(true);
        window.ui.buttonContinue->click();
        window.ui.buttonContinue->click();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    zqSetup *m_window = nullptr;

private:
    std::unique_ptr<zqTestFixtures::ProgramFolderOverride> m_programFolder;
    SavedVariable m_zqRoot{ "ZQ_ROOT" };
    QString m_root;
};
