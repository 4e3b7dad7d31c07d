#include "platform/win32.h"

#include <shellapi.h>

namespace {

std::u16string fromWide(const wchar_t *text)
{
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(*text));
    return out;
}

// Only for a command line that the wide parse does not read as argc arguments (the run-time
// library and CommandLineToArgvW differ on a few quoting corner cases): each argument as ANSI.
std::vector<std::u16string> fromAnsi(int argc, char **argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i) {
        const int length = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
        std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
        if (length > 0)
            MultiByteToWideChar(CP_ACP, 0, argv[i], -1, &wide[0], length);
        arguments.push_back(fromWide(wide.c_str()));
    }
    return arguments;
}

} // namespace

std::vector<std::u16string> zqProgramArguments(int argc, char **argv)
{
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return fromAnsi(argc, argv);
    std::vector<std::u16string> arguments;
    if (count == argc) {
        for (int i = 0; i < count; ++i)
            arguments.push_back(fromWide(wide[i]));
    }
    LocalFree(wide);
    return count == argc ? arguments : fromAnsi(argc, argv);
}
