#include "platform/win32.h"
#include "text.h"

// The host hands its arguments over as bytes, normally UTF-8; a byte that does not decode
// travels as a lone surrogate and reaches the host unchanged again as part of a path.
std::vector<std::u16string> zqProgramArguments(int argc, char **argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(ZqStandin::utf16FromUtf8(argv[i] ? argv[i] : ""));
    return arguments;
}
