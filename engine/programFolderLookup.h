// Where the engine learns the running program's folder. programFolder asks for the module file
// name first, which in a test is always the test program itself; a test puts a look-up of its own
// in its place to start the engine from a folder of its choosing.
#pragma once

#include "shared/CFixedString.h"

namespace zqEngineStart {

using ProgramFolderLookup = CFixedString250 (*)(const char *startPath);

// Returns the look-up it replaces; null puts programFolder back.
ProgramFolderLookup setProgramFolderLookup(ProgramFolderLookup lookup);

// The folder of the running program, with a trailing '\', through the look-up in force.
CFixedString250 runningProgramFolder(const char *startPath);

} // namespace zqEngineStart
