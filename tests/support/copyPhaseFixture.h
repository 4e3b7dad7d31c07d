// An update of an installation in "root\" from a package in "package\" of one small tree, with the
// engine set up as the window runs it, for the tests of the copy phase.
//
// A test class derives from it, calls QVERIFY(setUp()) from init() and tearDown() from cleanup(),
// fills m_package and the root, then calls readPackage() and copyPhase().
#pragma once

#include "engine/zqSetupConsole.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"

#include <memory>

class CopyPhaseFixture
{
protected:
    // A configuration file and its pristine copy, the pair that most of the copy phase is about.
    static inline const QString config = QStringLiteral("render_apps\\_config\\a.ini");
    static inline const QString configTwin =
            QStringLiteral("render_apps\\_config\\zq_original\\a.ini");

    // The roots the control scripts get.
    static inline const QString windowsRoot = QStringLiteral("\\\\server\\share\\zq\\");
    static inline const QString linuxRoot = QStringLiteral("/mnt/zq/");

    bool setUp()
    {
        m_tree = std::make_unique<FileTree>();
        if (!m_tree->isValid() || !m_tree->makeFolder("root"))
            return false;
        m_package = std::make_unique<zqTestFixtures::PackageBuilder>(m_tree->path("package"));
        // The list's own "Update" line; the tests choose the engine's mode after the read.
        m_package->line("Update=0");
        m_engine = std::make_unique<zqSetupConsole>();
        m_engine->consoleMode = false;
        m_engine->isUpdate = true;
        m_engine->root = rootPath();
        return true;
    }

    void tearDown()
    {
        m_engine.reset();
        m_package.reset();
        m_tree.reset();
    }

    QString rootPath() const { return m_tree->path("root") + QLatin1Char('\\'); }
    QString inRoot(const QString &relative) const { return m_tree->path("root\\" + relative); }
    QByteArray rootContents(const QString &relative) const
    {
        return m_tree->contents("root\\" + relative);
    }

    bool readPackage()
    {
        m_engine->packageFolder = m_package->folder();
        return m_package->write() && m_engine->readPackageList("zqSetup.exe");
    }

    bool copyPhase(QStringList *log = nullptr)
    {
        const zqRunPaths paths = { rootPath(), m_package->folder() + QStringLiteral("files\\"),
                                   windowsRoot, linuxRoot };
        QStringList lines;
        return loggedStep(
                m_engine.get(), [&] { return m_engine->copyNewFiles(paths); }, log ? log : &lines);
    }

    std::unique_ptr<FileTree> m_tree;
    std::unique_ptr<zqTestFixtures::PackageBuilder> m_package;
    std::unique_ptr<zqSetupConsole> m_engine;
};
