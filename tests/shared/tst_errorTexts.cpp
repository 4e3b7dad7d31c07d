/*
 * Checks the error-text helpers errorTextW, lastErrorText, exceptionCodeText and
 * zqErrorTexts::composeErrorText. Expected texts come from three sources: fixed strings for a few
 * codes and for exception codes, the system's own message read through FormatMessage for ordinary
 * codes, and a set format for codes with no text. errorTextW(-1) and lastErrorText both read the
 * thread's last error, so tests set it with SetLastError just before the call. composeErrorText is
 * fed the system text directly, which pins down how it handles line ends, full stops, signs and
 * the capacity cut.
 */
#include "shared/errorTexts.h"

#include <QtTest>

namespace {

constexpr DWORD defaultLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
// IGNORE_INSERTS leaves markers such as %1 in the text, so code 193's message comes back with its
// insert as written.
constexpr DWORD systemMessageFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// The system's own texts, asked for here so that the expectations follow whichever message table
// answers (the stand-in's, Windows' or another in another language).
QString withoutCrLf(QString text)
{
    // Only a final CR LF pair is dropped, leaving the text to end in its own full stop, as
    // systemTexts checks.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}

QString systemTextW(int code)
{
    WCHAR buffer[500] = {};
    // length counts the characters written, without the terminating null; FormatMessage returns 0
    // on failure, which yields an empty string.
    const DWORD length = FormatMessageW(systemMessageFlags, nullptr, static_cast<DWORD>(code),
                                        defaultLanguage, buffer, 500, nullptr);
    return withoutCrLf(
            QString::fromUtf16(reinterpret_cast<const ushort *>(buffer), static_cast<int>(length)));
}

QString systemTextA(int code)
{
    char buffer[500] = {};
    const DWORD length = FormatMessageA(systemMessageFlags, nullptr, static_cast<DWORD>(code),
                                        defaultLanguage, buffer, 500, nullptr);
    // The narrow text is read as Latin-1.
    return withoutCrLf(QString::fromLatin1(buffer, static_cast<int>(length)));
}

QString lastErrorTextOf(int code)
{
    // lastErrorText takes no code and reads the last error instead, so the code must be set first.
    SetLastError(static_cast<DWORD>(code));
    return lastErrorText().toQString();
}

QString unknownCodeText(int code)
{
    // Codes with no text anywhere print as a signed decimal number in this fixed form.
    return QStringLiteral("ERROR code %1. (No system message found)").arg(code);
}

} // namespace

class tst_errorTexts : public QObject
{
    Q_OBJECT

private slots:
    void fixedTexts_data();
    void fixedTexts();
    void systemTexts_data();
    void systemTexts();
    void exceptionTable_data();
    void exceptionTable();
    void unknownCodes_data();
    void unknownCodes();
    void minusOneReadsTheLastError();
    void composedText_data();
    void composedText();
};

void tst_errorTexts::fixedTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    // These codes have fixed texts without the Error prefix, whichever way the code reaches the
    // helpers.
    QTest::newRow("no error") << 0 << "No Error.";
    QTest::newRow("module not found") << 126 << "A DLL is missing.";
    QTest::newRow("bad impersonation level")
            << 1346
            << "Either a required impersonation level was not provided, or the provided "
               "impersonation level is invalid.";
}

void tst_errorTexts::fixedTexts()
{
    QFETCH(int, code);
    QFETCH(QString, expected);

    QCOMPARE(errorTextW(code).toQString(), expected);
    QCOMPARE(lastErrorTextOf(code), expected);
    SetLastError(static_cast<DWORD>(code));
    // Passing -1 makes errorTextW read the last error.
    QCOMPARE(errorTextW(-1).toQString(), expected);
}

void tst_errorTexts::systemTexts_data()
{
    QTest::addColumn<int>("code");

    QTest::newRow("file not found") << 2;
    QTest::newRow("access denied") << 5;
    QTest::newRow("invalid parameter") << 87;
    // Code 193's system text holds an insert, which must come through unformatted.
    QTest::newRow("bad executable format, holding an insert") << 193;
}

void tst_errorTexts::systemTexts()
{
    QFETCH(int, code);
    const QString wideText = systemTextW(code);
    const QString narrowText = systemTextA(code);
    // Each system text already ends in a full stop; the wrapper adds one more, so the result ends
    // in two, as checked below.
    QVERIFY2(wideText.endsWith(QLatin1Char('.')), qPrintable(wideText));
    QVERIFY2(narrowText.endsWith(QLatin1Char('.')), qPrintable(narrowText));

    const QString wide = errorTextW(code).toQString();
    QCOMPARE(wide, QStringLiteral("Error %1: %2.").arg(QString::number(code), wideText));
    QVERIFY(wide.endsWith(QLatin1String("..")));
    // lastErrorText is built from the narrow text and cut to 250 characters.
    QCOMPARE(lastErrorTextOf(code),
             QStringLiteral("Error %1: %2.").arg(QString::number(code), narrowText).left(250));
}

void tst_errorTexts::exceptionTable_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("datatype misalignment")
            << quint32(0x80000002)
            << "EXCEPTION: The thread tried to read or write data that is misaligned on hardware "
               "that does not provide alignment. For example, 16-bit values must be aligned on "
               "2-byte boundaries; 32-bit values on 4-byte boundaries, and so on.";
    QTest::newRow("breakpoint") << quint32(0x80000003)
                                << "EXCEPTION: A breakpoint was encountered.";
    QTest::newRow("single step")
            << quint32(0x80000004)
            << "EXCEPTION: A trace trap or other single-instruction mechanism signaled that one "
               "instruction has been executed.";
    QTest::newRow("access violation")
            << quint32(0xC0000005)
            << "EXCEPTION: The thread tried to read from or write to a virtual address for which "
               "it does not have the appropriate access. (Possible NULL Pointer)";
    QTest::newRow("in page error")
            << quint32(0xC0000006)
            << "EXCEPTION: The thread tried to access a page that was not present, and the system "
               "was unable to load the page. For example, this exception might occur if a network "
               "connection is lost while running a program over the network.";
    QTest::newRow("illegal instruction")
            << quint32(0xC000001D)
            << "EXCEPTION: The thread tried to execute an invalid instruction.";
    QTest::newRow("noncontinuable exception")
            << quint32(0xC0000025)
            << "EXCEPTION: The thread tried to continue execution after a noncontinuable "
               "exception occurred.";
    QTest::newRow("invalid disposition")
            << quint32(0xC0000026)
            << "EXCEPTION: An exception handler returned an invalid disposition to the exception "
               "dispatcher. Programmers using a high-level language such as C should never "
               "encounter this exception.";
    QTest::newRow("array bounds exceeded")
            << quint32(0xC000008C)
            << "EXCEPTION: The thread tried to access an array element that is out of bounds and "
               "the underlying hardware supports bounds checking.";
    QTest::newRow("float denormal operand")
            << quint32(0xC000008D)
            << "EXCEPTION: One of the operands in a floating-point operation is denormal. A "
               "denormal value is one that is too small to represent as a standard floating-point "
               "value.";
    QTest::newRow("float divide by zero")
            << quint32(0xC000008E)
            << "EXCEPTION: The thread tried to divide a floating-point value by a floating-point "
               "divisor of zero.";
    QTest::newRow("float inexact result")
            << quint32(0xC000008F)
            << "EXCEPTION: The result of a floating-point operation cannot be represented exactly "
               "as a decimal fraction.";
    QTest::newRow("float invalid operation")
            << quint32(0xC0000090)
            << "EXCEPTION: This exception represents any floating-point exception not included in "
               "this list.";
    QTest::newRow("float overflow")
            << quint32(0xC0000091)
            << "EXCEPTION: The exponent of a floating-point operation is greater than the "
               "magnitude allowed by the corresponding type.";
    QTest::newRow("float stack check")
            << quint32(0xC0000092)
            << "EXCEPTION: The stack overflowed or underflowed as the result of a floating-point "
               "operation.";
    QTest::newRow("float underflow")
            << quint32(0xC0000093)
            << "EXCEPTION: The exponent of a floating-point operation is less than the magnitude "
               "allowed by the corresponding type.";
    QTest::newRow("integer divide by zero")
            << quint32(0xC0000094)
            << "EXCEPTION: The thread tried to divide an integer value by an integer divisor of "
               "zero.";
    QTest::newRow("integer overflow")
            << quint32(0xC0000095)
            << "EXCEPTION: The result of an integer operation caused a carry out of the most "
               "significant bit of the result.";
    QTest::newRow("privileged instruction")
            << quint32(0xC0000096)
            << "EXCEPTION: The thread tried to execute an instruction whose operation is not "
               "allowed in the current machine mode.";
    QTest::newRow("stack overflow")
            << quint32(0xC00000FD) << "EXCEPTION: The thread used up its stack.";
    QTest::newRow("delay-loaded module not found")
            << quint32(0xC06D007E) << "EXCEPTION: Required module (DLL library) not found.";
}

void tst_errorTexts::exceptionTable()
{
    QFETCH(quint32, code);
    QFETCH(QString, expected);
    // Exception codes above 0x7FFFFFFF become negative as int, and errorTextW and lastErrorText
    // must still find them in the table.
    const int signedCode = static_cast<int>(code);

    QCOMPARE(exceptionCodeText(code).toQString(), expected);
    QCOMPARE(errorTextW(signedCode).toQString(), expected);
    QCOMPARE(lastErrorTextOf(signedCode), expected);
}

void tst_errorTexts::unknownCodes_data()
{
    QTest::addColumn<quint32>("code");

    // 0x2FFFFFFF is 805,306,367, and 0xDEADBEEF read as int is -559,038,737; neither has a text,
    // and both print signed.
    QTest::newRow("positive") << quint32(0x2FFFFFFF);
    QTest::newRow("negative as a signed number") << quint32(0xDEADBEEF);
}

void tst_errorTexts::unknownCodes()
{
    QFETCH(quint32, code);
    const int signedCode = static_cast<int>(code);
    const QString expected = unknownCodeText(signedCode);

    QCOMPARE(exceptionCodeText(code).toQString(), expected);
    QCOMPARE(errorTextW(signedCode).toQString(), expected);
    QCOMPARE(lastErrorTextOf(signedCode), expected);
}

void tst_errorTexts::minusOneReadsTheLastError()
{
    const QString accessDenied = errorTextW(5).toQString();

    SetLastError(5);
    QCOMPARE(errorTextW(-1).toQString(), accessDenied);
    SetLastError(0xDEADBEEF);
    // An unknown code read from the last error gives the same text as when passed directly, with
    // the code printed signed.
    QCOMPARE(errorTextW(-1).toQString(), unknownCodeText(-559038737));
}

void tst_errorTexts::composedText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("systemText");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("expected");

    // In the long rows, "Error 1234: " is 12 characters; adding 240 x's and the full stop makes
    // 253. At capacity 250 the result keeps 12 + 238 characters, losing the stop and two x's; at
    // 500 it stays whole.
    const QString xs240(240, QLatin1Char('x'));
    const QString accessViolation =
            "EXCEPTION: The thread tried to read from or write to a virtual address for which it "
            "does not have the appropriate access. (Possible NULL Pointer)";

    // Exactly one trailing line end is dropped, whether CR LF, LF or CR; then a full stop is
    // added, even after one already there.
    QTest::newRow("line end dropped, full stop doubled") << 5 << "Access is denied.\r\n"
                                                         << 250 << "Error 5: Access is denied..";
    QTest::newRow("lone LF dropped") << 5 << "Text\n" << 250 << "Error 5: Text.";
    QTest::newRow("lone CR dropped") << 5 << "Text\r" << 250 << "Error 5: Text.";
    // With two CR LF pairs only the last is dropped; the remaining CR and LF each become a blank,
    // which gives two blanks before the stop.
    QTest::newRow("only one line end dropped") << 5 << "Text\r\n\r\n" << 250 << "Error 5: Text  .";
    QTest::newRow("LF before CR keeps the LF as a blank")
            << 5 << "Text\n\r" << 250 << "Error 5: Text .";
    // Each inner CR and LF becomes a blank, so one CR LF pair gives two blanks between the lines.
    QTest::newRow("inner line breaks become blanks") << 1234 << "Line one.\r\nLine two.\r\n"
                                                     << 500 << "Error 1234: Line one.  Line two..";
    QTest::newRow("insert kept") << 193 << "%1 is not a valid Win32 application.\r\n"
                                 << 500 << "Error 193: %1 is not a valid Win32 application..";
    // The code is printed as a signed number, so 0xDEADBEEF shows as -559038737.
    QTest::newRow("negative code printed signed")
            << -559038737 << "Text" << 250 << "Error -559038737: Text.";
    QTest::newRow("long text formatted in full, then cut at 250")
            << 1234 << xs240 << 250 << "Error 1234: " + xs240.left(238);
    QTest::newRow("long text whole within 500")
            << 1234 << xs240 << 500 << "Error 1234: " + xs240 + ".";
    // With no system text, an exception code gives the exception table's text, with no Error
    // prefix and no added stop.
    QTest::newRow("no system text gives the exception text")
            << int(0xC0000005) << QString() << 250 << accessViolation;
    // A system text that is only a line end is empty once that line end is dropped, so the
    // exception text is used.
    QTest::newRow("a bare line end counts as no text") << int(0xC0000005) << "\r\n"
                                                       << 500 << accessViolation;
    // With neither a system text nor an exception text, the unknown-code format is used.
    QTest::newRow("no text anywhere")
            << 0x2FFFFFFF << QString() << 250 << "ERROR code 805306367. (No system message found)";
}

void tst_errorTexts::composedText()
{
    QFETCH(int, code);
    QFETCH(QString, systemText);
    QFETCH(int, capacity);

    // QTEST compares the result with the expected column of the current row.
    QTEST(zqErrorTexts::composeErrorText(code, systemText, capacity), "expected");
}

QTEST_APPLESS_MAIN(tst_errorTexts)
#include "tst_errorTexts.moc"
