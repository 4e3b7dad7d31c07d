/*
 * Reads the command line and goes to help, then console mode, then window mode, in that priority.
 */
#include "app/commandLine.h"
#include "app/startUp.h"

int main(int argc, char **argv)
{
    const zqCommandLine options = parseCommandLine(programArguments(argc, argv));
    if (options.help)
        return printHelp();
    if (options.console)
        return runConsoleMode(options, argc, argv);
    return runWindowMode(options, argc, argv);
}
