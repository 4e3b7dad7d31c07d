// The one place the program reaches Windows through. On Windows these are the real Win32 and
// run-time library declarations; elsewhere the stand-in under platform/standin/ answers the same
// calls with the same names, types, UTF-16 strings, error codes and path forms.
#pragma once

#ifdef _WIN32
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#  include <winnetwk.h>
#  include <aclapi.h>
#  include <stdio.h>
#  include <stdlib.h>
#  include <string.h>
#  include <time.h>
// A UTF-16 literal: WCHAR is wchar_t on Windows.
#  define ZQ_W(s) L##s
#else
#  include "standin/types.h"
#  include "standin/errors.h"
#  include "standin/process.h"
#  include "standin/console.h"
#  include "standin/timeFunctions.h"
#  include "standin/files.h"
#  include "standin/find.h"
#  include "standin/renameByHandle.h"
#  include "standin/security.h"
#  include "standin/network.h"
#  include "standin/systemInfo.h"
// A UTF-16 literal: WCHAR is char16_t here, since wchar_t is 32 bits wide.
#  define ZQ_W(s) u##s
#endif

#include "hostPath.h"
#include "programArguments.h"
