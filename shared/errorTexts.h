// Texts of Windows error codes and of exception and status codes.
#pragma once

#include "CFixedString.h"

#include <QString>

// code -1 stands for the calling thread's last error.
CFixedStringW500 errorTextW(int code);
CFixedString250 lastErrorText();
CFixedString500 exceptionCodeText(quint32 code);
// The system's own message for a Windows error code as a QFile's error string gives it on Windows:
// without the code's number and without its final line end (cut at 500 characters).
QString systemMessageText(quint32 code);

namespace zqErrorTexts {

// What both forms make of a code's system message as FormatMessage gave it (narrow texts carried
// byte for byte as Latin-1), cut at capacity. Open to tests, which cannot make the system produce
// a message with inner line breaks or of any length they need.
QString composeErrorText(int code, const QString &systemText, int capacity);

} // namespace zqErrorTexts
