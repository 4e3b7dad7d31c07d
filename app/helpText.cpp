/*
 * Builds the "--help" text: a title framed by two rules, the usage notes, and a closing prompt
 * when asked for.
 */
#include "helpText.h"

QString helpText(bool attachedToConsole)
{
    // The rule is 64 dashes and a newline. It is drawn above and below the title lines.
    const QString rule = QString(64, QLatin1Char('-')) + QLatin1Char('\n');
    QString text = QStringLiteral("\n") + rule + QStringLiteral("zqSetup\n")
            + QStringLiteral("Installs and updates the Vantoq render-farm package.\n") + rule
            + QStringLiteral("\n"
                             "Installation:\n"
                             "You have to start zqSetup without any commandline parameter.\n"
                             "It will then start with an user interface.\n"
                             "\n"
                             "\n"
                             "Update:\n"
                             "By default, this application starts in an UI mode.\n"
                             "If you specify the -console flag, zqSetup does not start any UI "
                             "(Linux note: It still requires UI libs to be installed on your "
                             "system to be allowed to be started).\n"
                             "Optional: -zqRoot [Path] (otherwise the setup reads the environment "
                             "ZQ_ROOT.\n"
                             "    \n"
                             "    \n");
    // attachedToConsole is what printHelp got from attachParentConsole. Without an attached
    // console the prompt is left out.
    if (attachedToConsole)
        text += QStringLiteral("(Please press return)\n");
    return text;
}
