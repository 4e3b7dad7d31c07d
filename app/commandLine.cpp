/*
 * Turns main's arguments into a zqCommandLine. programArguments gathers them as whole strings, and
 * parseCommandLine walks them from index 1, matching each option with isOption. The two folder
 * values pass through normaliseFolderValue before they are stored.
 */
#include "commandLine.h"

#include "platform/win32.h"
#include "shared/paths.h"

namespace {

// Options are compared as the run-time library's _stricmp does: a to z without regard to case,
// nothing else folded.
bool isOption(const QString &argument, const char *option)
{
    const QLatin1String name(option);
    if (argument.size() != name.size())
        return false;
    for (int i = 0; i < argument.size(); ++i) {
        const ushort a = argument.at(i).unicode();
        // The cast through uchar keeps a byte above 0x7F from being sign-extended. Only 'A' to 'Z'
        // are folded: 'Z' (0x5A) plus 0x20 gives 'z' (0x7A), and any other character must match
        // exactly.
        const ushort b = static_cast<uchar>(name.at(i).toLatin1());
        const auto lower = [](ushort c) { return c >= 'A' && c <= 'Z' ? ushort(c + 0x20) : c; };
        if (lower(a) != lower(b))
            return false;
    }
    return true;
}

} // namespace

QString normaliseFolderValue(const QString &value)
{
    QString folder = toWindowsSeparators(value);
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    return folder;
}

QStringList programArguments(int argc, char **argv)
{
    QStringList arguments;
    for (const std::u16string &argument : zqProgramArguments(argc, argv))
        arguments << QString::fromUtf16(argument.data(), static_cast<int>(argument.size()));
    return arguments;
}

zqCommandLine parseCommandLine(const QStringList &arguments)
{
    zqCommandLine options;
    // "--help" counts only as the first argument: "-console --help" runs console mode and ignores
    // it.
    if (arguments.size() >= 2 && isOption(arguments.at(1), "--help")) {
        options.help = true;
        return options;
    }
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // An option that needs a value but comes last is skipped, so its field stays empty.
        const bool hasValue = i + 1 < arguments.size();
        if (isOption(argument, "-console")) {
            options.console = true;
        } else if (isOption(argument, "-zqRoot")) {
            // ++i consumes the value even if it looks like an option: "-zqRoot -console" makes the
            // root "-console\". A repeated option keeps its last value.
            if (hasValue)
                options.root = normaliseFolderValue(arguments.at(++i));
        } else if (isOption(argument, "-simulate")) {
            options.simulate = true;
        } else if (isOption(argument, "-db")) {
            if (hasValue)
                options.packageFolder = normaliseFolderValue(arguments.at(++i));
        }
    }
    return options;
}
