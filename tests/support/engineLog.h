// The log lines an engine step writes, caught from its log signal.
#pragma once

#include "engine/zqSetupConsole.h"

#include <QSignalSpy>
#include <QStringList>

#include <type_traits>

// A step without a result counts as passed.
template <typename Step>
bool loggedStep(zqSetupConsole *engine, Step step, QStringList *log)
{
    QSignalSpy spy(engine, &zqSetupConsole::WriteLogSignal);
    bool passed = true;
    if constexpr (std::is_void_v<decltype(step())>)
        step();
    else
        passed = step();
    for (const QList<QVariant> &arguments : qAsConst(spy))
        log->append(arguments.at(0).toString());
    return passed;
}
