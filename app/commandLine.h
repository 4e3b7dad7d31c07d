// The options of the command line, read as main reads them.
#pragma once

#include <QString>

struct zqCommandLine
{
    bool help = false;
    bool console = false;
    bool simulate = false;
    QString root;          // "-zqRoot" value: '\' separators, ending with '\'; empty when absent
    QString packageFolder; // "-db" value, normalised alike
};

zqCommandLine parseCommandLine(int argc, char **argv);

// '/' become '\' and a '\' ends the value, so an empty value gives "\".
QString normaliseFolderValue(const QString &value);
