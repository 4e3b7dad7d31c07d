// Saves a picture of each of the wizard's five pages, for people to look at:
//     screenshots <folder> [<share>] [-platform offscreen|windows]
// The package it shows is a small update of an installation that it fits; the run itself is left
// out, and the summary page shows a report written for the purpose. Given a share
// (\\server\share), the installation and the package are folders made on it and removed at the
// end, so that the pages show paths as a farm has them; otherwise they lie in a temporary folder.
// Every page is checked as it is taken: a widget smaller than its minimum size hint or cut off by a
// parent, or a label whose text does not fit it, is named on the error output, and the program
// ends with status 3 once all pictures are saved.
#include "app/startUp.h"
#include "app/zqSetup.h"
#include "shared/hostPaths.h"
#include "shared/paths.h"
#include "squeezedWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool writeFile(const QString &windowsPath, const QByteArray &bytes)
{
    const QString path = hostPath(windowsPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray packageList()
{
    return "Update=1\n"
           "thisVersion=9.1.0\n"
           "thisVersionFrom=9.0.5+\n"
           "Copy=1;bin/win\n"
           "Copy=0;bin/win/zqClient.exe\n"
           "Copy=0;bin/win/zqServer.exe\n"
           "Delete=0;bin/win/zqOldTool.exe\n";
}

bool writePackage(const QString &package)
{
    return writeFile(package + QStringLiteral("zqs.dat"), packageList()) &&
           writeFile(package + QStringLiteral("zqs_mac.dat"), QByteArray()) &&
           writeFile(package + QStringLiteral("files\\bin\\win\\zqClient.exe"), "client") &&
           writeFile(package + QStringLiteral("files\\bin\\win\\zqServer.exe"), "server") &&
           writeFile(package + QStringLiteral("zqs.htm"),
                     "<h2>Vantoq 9.1.0</h2><p>This update brings faster job submission and "
                     "a new client list.</p><p>Please read the release notes before you "
                     "update a farm in production.</p>");
}

// Written in Latin-1, as the run writes its report.
QByteArray report()
{
    return QString::fromUtf8("<html><body><h2>Update 9.0.6 to 9.1.0</h2>"
                             "<p><b>Customised files that have NOT been updated:</b></p>"
                             "<ul><li>sub\\cfg_global\\render_Müller.ini</li></ul>"
                             "<p><b>Updated submission plug-ins:</b></p>"
                             "<ul><li>render_apps/_submitplugins/café_submit.py</li></ul>"
                             "</body></html>")
            .toLatin1();
}

// The installation that the update is for: its client, which marks the folder as one, and its
// version, one that the update fits ("9.0.5+"). Not 9.0.5 itself: the window compares it with the
// text "9.0.5( all higher versions)", which sorts after it, and warns with a box that would wait
// here for an answer.
bool writeInstallation(const QString &root)
{
    return writeFile(root + QStringLiteral("bin\\win\\zqClient.exe"), "client 9.0.6") &&
           writeFile(root + QStringLiteral("sub\\version.info"), "9.0.6\n");
}

// Where the pages' package, installation and report lie.
struct Workspace
{
    QString root;
    QString package;
    QString report; // beside the package: the report of a run that the pages never made
};

Workspace workspaceIn(const QString &folder, const QString &rootName, const QString &packageName)
{
    const QString package = folder + packageName + QLatin1Char('\\');
    return { folder + rootName + QLatin1Char('\\'), package,
             package + QStringLiteral("UpdateInfo_report.htm") };
}

bool writeWorkspace(const Workspace &workspace)
{
    return QDir().mkpath(hostPath(workspace.root)) && writeInstallation(workspace.root) &&
           writePackage(workspace.package) && writeFile(workspace.report, report());
}

// The folders made on a share, removed when the program ends. A folder of one of their names that
// is there already is someone else's: none is claimed then.
class ClaimedFolders
{
public:
    ClaimedFolders() = default;
    ClaimedFolders(const ClaimedFolders &) = delete;
    ClaimedFolders &operator=(const ClaimedFolders &) = delete;

    ~ClaimedFolders()
    {
        for (const QString &folder : qAsConst(m_folders))
            QDir(hostPath(folder)).removeRecursively();
    }

    bool claim(const QStringList &folders)
    {
        for (const QString &folder : folders) {
            if (QFileInfo::exists(hostPath(folder)))
                return false;
        }
        m_folders = folders;
        return true;
    }

private:
    QStringList m_folders;
};

class PageCamera
{
public:
    PageCamera(zqSetup &window, const QString &folder)
        : m_window(window)
        , m_folder(folder)
    {}

    bool take(const QString &name)
    {
        // The page's widgets are shown by their layout's queued show.
        QCoreApplication::processEvents();
        for (const QString &line : squeezedWidgets(m_window))
            m_squeezed << name + QStringLiteral(": ") + line;
        const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (m_window.grab().save(path, "PNG"))
            return true;
        QTextStream(stderr) << "screenshots: cannot write " << path << '\n';
        return false;
    }

    void next() { m_window.ui.buttonContinue->click(); }

    // What the pages taken so far showed squeezed, one line each, led by the page's name.
    const QStringList &squeezed() const { return m_squeezed; }

private:
    zqSetup &m_window;
    QString m_folder;
    QStringList m_squeezed;
};

int reportSqueezed(const QStringList &squeezed)
{
    QTextStream error(stderr);
    for (const QString &line : squeezed)
        error << "screenshots: squeezed on page " << line << '\n';
    return 3;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 && arguments.size() != 3) {
        QTextStream(stderr)
                << "usage: screenshots <folder> [<share>] [-platform offscreen|windows]\n";
        return 2;
    }
    const QString folder = arguments.at(1);
    QDir().mkpath(folder);
    installWindowStyle();

    QTemporaryDir temporary;
    ClaimedFolders claimed;
    const bool onShare = arguments.size() == 3;
    QString base = toWindowsSeparators(onShare ? arguments.at(2) : temporary.path());
    if (!base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('\\');
    const Workspace workspace =
            onShare ? workspaceIn(base, QStringLiteral("Vantoq"),
                                  QStringLiteral("Vantoq-9.1.0-setup"))
                    : workspaceIn(base, QStringLiteral("farm"), QStringLiteral("package"));
    if (onShare && !claimed.claim({ workspace.root, workspace.package })) {
        QTextStream(stderr) << "screenshots: " << workspace.root << " or " << workspace.package
                            << " is there already\n";
        return 1;
    }
    if (!temporary.isValid() || !writeWorkspace(workspace)) {
        QTextStream(stderr) << "screenshots: cannot write the package and the installation in "
                            << base << '\n';
        return 1;
    }

    zqSetup window(workspace.root, "zqSetup.exe");
    window.engine.packageFolder = workspace.package;
    window.show();
    PageCamera camera(window, folder);
    bool saved = camera.take(QStringLiteral("1-start"));
    camera.next();
    saved = saved && camera.take(QStringLiteral("2-licence"));
    window.uiEula.checkAccept->setChecked(true);
    camera.next();
    saved = saved && camera.take(QStringLiteral("3-information"));
    camera.next();
    saved = saved && camera.take(QStringLiteral("4-install"));

    // The way on that a run with notes opens.
    window.engine.reportFilePath = workspace.report;
    window.ui.buttonContinue->setText(QStringLiteral("Continue"));
    window.ui.buttonContinue->setEnabled(true);
    window.ui.buttonClose->hide();
    camera.next();
    saved = saved && camera.take(QStringLiteral("5-summary"));
    if (!saved)
        return 1;
    return camera.squeezed().isEmpty() ? 0 : reportSqueezed(camera.squeezed());
}
