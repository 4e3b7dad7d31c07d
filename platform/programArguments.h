// The program's command line as the user typed it. On Windows the narrow argv that main receives
// holds the ANSI code page, where a name such as 日本 arrives as "??": the arguments are read
// again from the wide command line. Elsewhere argv is decoded (UTF-8, else the host's 8-bit
// encoding).
// Include through win32.h.
#pragma once

#include <string>
#include <vector>

// argv[0] first; argc entries.
std::vector<std::u16string> zqProgramArguments(int argc, char **argv);
