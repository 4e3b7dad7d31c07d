// The options of the command line, read as main reads them.
#pragma once

#include <QString>
#include <QStringList>

struct zqCommandLine
{
    bool help = false;
    bool console = false;
    bool simulate = false;
    QString root;          // "-zqRoot" value: '\' separators, ending with '\'; empty when absent
    QString packageFolder; // "-db" value, normalised alike
};

// arguments: the program path first, as programArguments gives them.
zqCommandLine parseCommandLine(const QStringList &arguments);

// main's arguments as the user typed them, each whole: on Windows from the wide command line,
// so that a folder name outside the ANSI code page survives.
QStringList programArguments(int argc, char **argv);

// '/' become '\' and a '\' ends the value, so an empty value gives "\".
QString normaliseFolderValue(const QString &value);
