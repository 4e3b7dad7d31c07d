#include "startUp.h"

#include "console.h"
#include "engine/zqSetupConsole.h"
#include "helpText.h"
#include "style/zqStyle.h"
#include "zqSetup.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

int consoleFailure(const zqSetupConsole &engine)
{
    writeToStdout(QStringLiteral("ERROR:\n") + engine.errorText + QLatin1Char('\n'));
    return -1;
}

} // namespace

// The installation read is the target's own: the version in the report and the Linux root written
// into the copied scripts must not come from another installation that ZQ_ROOT happens to name.
// Reading sets the root only for an installation, so the given value is set again after it.
void useConsoleRoot(zqSetupConsole &engine, const QString &rootValue)
{
    if (rootValue.isEmpty())
        return;
    engine.root = rootValue;
    engine.readExistingInstallation(rootValue);
    engine.root = rootValue;
}

int printHelp()
{
    const bool attached = attachParentConsole();
    writeToStdout(helpText(attached));
    return 0;
}

// The engine runs synchronously here, without an event loop; its question is answered by its
// own slot within the emit.
int runConsoleMode(const zqCommandLine &options, int &argc, char **argv)
{
    const bool attached = attachParentConsole();
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    auto engine = std::make_unique<zqSetupConsole>();
    QObject::connect(engine.get(), &zqSetupConsole::showMessageBox, engine.get(),
                     &zqSetupConsole::onShowMessageBox, Qt::DirectConnection);
    engine->packageFolder = options.packageFolder;
    engine->simulate = options.simulate;

    if (!engine->init(argv[0]))
        return consoleFailure(*engine);
    useConsoleRoot(*engine, options.root);
    if (!engine->checkTarget())
        return -1;
    if (!engine->run())
        return consoleFailure(*engine);

    engine.reset();
    application.reset();
    if (attached)
        writeToStdout(QStringLiteral("(Please press return)\n"));
    return 0;
}

// The application object owns the style from here on and deletes it at its end.
void installWindowStyle()
{
    QApplication::setStyle(new zqStyle);
}

int runWindowMode(const zqCommandLine &options, int &argc, char **argv)
{
    auto application = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoq"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vantoq.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantoq"));
    installWindowStyle();

    auto window = std::make_unique<zqSetup>(options.root, argc > 0 ? argv[0] : nullptr);
    window->engine.simulate = options.simulate;
    window->engine.packageFolder = options.packageFolder;
    window->show();
    const int result = application->exec();

    window.reset();
    application.reset();
    return result;
}
