// The log lines an engine step writes, caught from its log signal.
#pragma once

#include "engine/zqSetupConsole.h"

#include <QSignalSpy>
#include <QStringList>

template <typename Step>
bool loggedStep(zqSetupConsole *engine, Step step, QStringList *log)
{
    QSignalSpy spy(engine, &zqSetupConsole::WriteLogSignal);
    const bool passed = step();
    for (const QList<QVariant> &arguments : qAsConst(spy))
        log->append(arguments.at(0).toString());
    return passed;
}
