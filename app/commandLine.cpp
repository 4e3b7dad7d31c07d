#include "commandLine.h"

#include "platform/win32.h"
#include "shared/paths.h"

namespace {

bool isOption(const char *argument, const char *option)
{
    return _stricmp(argument, option) == 0;
}

// Arguments are read as UTF-8; bytes that are no UTF-8 (a path in the Windows ANSI code page)
// are read in the local 8-bit encoding instead. ASCII comes through unchanged either way.
QString argumentText(const char *argument)
{
    const QByteArray bytes(argument);
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return text;
    return QString::fromLocal8Bit(bytes);
}

QString folderValue(const char *argument)
{
    return normaliseFolderValue(argumentText(argument));
}

} // namespace

QString normaliseFolderValue(const QString &value)
{
    QString folder = toWindowsSeparators(value);
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    return folder;
}

zqCommandLine parseCommandLine(int argc, char **argv)
{
    zqCommandLine options;
    if (argc >= 2 && isOption(argv[1], "--help")) {
        options.help = true;
        return options;
    }
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (isOption(argument, "-console")) {
            options.console = true;
        } else if (isOption(argument, "-zqRoot")) {
            if (hasValue)
                options.root = folderValue(argv[++i]);
        } else if (isOption(argument, "-simulate")) {
            options.simulate = true;
        } else if (isOption(argument, "-db")) {
            if (hasValue)
                options.packageFolder = folderValue(argv[++i]);
        }
    }
    return options;
}
