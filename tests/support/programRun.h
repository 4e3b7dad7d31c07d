// zqSetup started as a user starts it, in a child process: what it wrote to standard output and
// its exit code.
#pragma once

#include "support/childProcess.h"
#include "support/standardOutput.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

struct ProgramRun
{
    bool finished = false;
    int exitCode = 0;
    QByteArray out;
};

// The environment of a start with no installation named by ZQ_ROOT.
inline QProcessEnvironment environmentWithoutRoot()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ZQ_ROOT"));
    return environment;
}

// Both outputs go to files: the program then keeps them, as it would attach to a console its
// parent has (and a test runner on Windows has one).
inline ProgramRun runProgram(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment = environmentWithoutRoot())
{
    QTemporaryDir dir;
    QProcess &process = childProcess();
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(dir.filePath("out.txt"));
    process.setStandardErrorFile(dir.filePath("err.txt"));
    process.start();
    ProgramRun run;
    run.finished = process.waitForFinished(30000);
    run.exitCode = process.exitCode();
    QFile out(dir.filePath("out.txt"));
    if (out.open(QIODevice::ReadOnly))
        run.out = withLineFeeds(out.readAll());
    return run;
}

// The exit code -1 of main: 255 to a Linux parent, 0xFFFFFFFF to a Windows one.
inline bool isMinusOne(int exitCode)
{
    return (exitCode & 0xFF) == 255;
}
