// The three ways the program can go once its command line is read.
#pragma once

#include "commandLine.h"

class zqSetupConsole;

int printHelp();
int runConsoleMode(const zqCommandLine &options, int &argc, char **argv);
// The look of the window: set once, before the window is made.
void installWindowStyle();
int runWindowMode(const zqCommandLine &options, int &argc, char **argv);

// A "-zqRoot" value, when given, becomes the console engine's root, with that root's installation.
void useConsoleRoot(zqSetupConsole &engine, const QString &rootValue);
