#include "zqSetupConsole.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

// The numbers in the names of renamed executables come from rand(). Unseeded, every process draws
// the same sequence, so a run started within the second of an interrupted one chose names that
// already existed and failed.
zqSetupConsole::zqSetupConsole() : QObject(nullptr)
{
    std::srand(QRandomGenerator::system()->generate());
}

zqSetupConsole::~zqSetupConsole() = default;

void zqSetupConsole::log(const QString &text, bool detailOnly, bool processEvents)
{
    if (!consoleMode) {
        emit WriteLogSignal(text);
        if (processEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    if (detailOnly)
        return;
    // Written as plain bytes: a log line is never a format string.
    const QByteArray line = text.toLatin1() + '\n';
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    fflush(stdout);
}

// The console answers no question: it shows the question and its first answer, and the
// emitter's preset answer stands.
void zqSetupConsole::onShowMessageBox(QString message, QString buttonA, QString buttonB,
                                      bool *buttonAClicked)
{
    Q_UNUSED(buttonB);
    Q_UNUSED(buttonAClicked);
    log(message + QLatin1Char('\n'), false, false);
    log(QLatin1Char('[') + buttonA + QStringLiteral("]\n"), false, false);
}
