// The three ways the program can go once its command line is read.
#pragma once

#include "commandLine.h"

int printHelp();
int runConsoleMode(const zqCommandLine &options, int &argc, char **argv);
int runWindowMode(const zqCommandLine &options, int &argc, char **argv);
