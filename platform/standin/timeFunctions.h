// The run-time library's 64-bit time functions.
#pragma once

#include "types.h"

__time64_t _time64(__time64_t *destination);

// Fails with EINVAL, every field of *result set to -1, for a time before 1970-01-01 00:00:00 UTC
// or after 3000-12-31 23:59:59 UTC, as the Windows run-time library does.
errno_t _localtime64_s(struct tm *result, const __time64_t *time);

// Takes the time zone from TZ again, as the run-time library does only when asked.
void _tzset();
