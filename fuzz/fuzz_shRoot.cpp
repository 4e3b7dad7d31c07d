// "lx__zqControl.sh", the installation's Linux control script: the root that it assigns.
#include "engine/installationParser.h"
#include "fuzzRule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    const QString root = parseShRoot(bytes);

    requireRule(root == root.trimmed(), "the root is trimmed");
    requireRule(!root.contains(QLatin1Char('"')) && !root.contains(QLatin1Char('\'')),
                "the root loses its quotes");
    requireRule(!root.contains(QLatin1Char('\r')) && !root.contains(QLatin1Char('\n')) &&
                        !root.contains(QLatin1Char('\t')),
                "the root is one line, its tabs blanks");
    // The leading newline starts a fresh line even when the input ends mid-line, so this
    // assignment comes after everything the input assigns.
    requireRule(parseShRoot(bytes + "\nsetenv ZQ_ROOT \"/farm/zq\"\n") == QLatin1String("/farm/zq"),
                "the last assignment counts");
    // A commented assignment after the input must leave the root as the input alone gave it.
    requireRule(parseShRoot(bytes + "\n# setenv ZQ_ROOT /farm/other\n") == root,
                "a comment assigns nothing");

    QString single;
    // The quote rule is checked only when shRootOfLine reports a root.
    if (shRootOfLine(bytes, &single))
        requireRule(!single.contains(QLatin1Char('"')) && !single.contains(QLatin1Char('\'')),
                    "one line's root loses its quotes");
    return 0;
}
