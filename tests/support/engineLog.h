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

// The lines after which the engine let the window handle its pending events. Each line posts an
// event of its own, which counts for it only when it is handled before the next line comes; the
// events still pending at the end are dropped with their receiver.
template<typename Step>
QStringList linesFollowedByEvents(zqSetupConsole *engine, Step step)
{
    QStringList lines;
    QStringList followed;
    {
        QObject receiver;
        QObject::connect(engine, &zqSetupConsole::WriteLogSignal, &receiver,
                         [&](const QString &line) {
                             lines.append(line);
                             const int position = lines.size();
                             QMetaObject::invokeMethod(
                                     &receiver,
                                     [&, position] {
                                         if (lines.size() == position)
                                             followed.append(lines.last());
                                     },
                                     Qt::QueuedConnection);
                         });
        step();
    }
    return followed;
}
