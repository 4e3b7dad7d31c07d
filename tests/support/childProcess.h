// A QProcess for a test's child program that lives until the application object goes. On Windows
// Qt learns that a child has finished from a thread-pool callback that can still be running when
// a QProcess on the stack is destroyed right after waitForFinished (seen as a crash under Wine).
#pragma once

#include <QCoreApplication>
#include <QProcess>

inline QProcess &childProcess()
{
    return *new QProcess(QCoreApplication::instance());
}
