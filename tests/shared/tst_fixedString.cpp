/*
 * Checks the fixed-capacity narrow and wide strings: what they keep when built or set from
 * QString, QByteArray or zero-terminated text, and how they cut at their capacity and keep a
 * terminator. It also covers searching, case-insensitive comparison folding only a to z, and
 * editing with append, insert, remove and truncate. Data slots feed their rows through QFETCH into
 * the slot of the same name. Several checks build the value with DirtyStorage over memory full of
 * 'x' and then use isZeroFrom to show that every character past the text, up to the capacity, was
 * zeroed.
 */
#include "shared/CFixedString.h"

#include <QCoreApplication>
#include <QtTest>

#include <clocale>
#include <cstring>
#include <new>

namespace {

// Neighbouring characters differ, so a shifted, doubled or dropped character shows.
QString sampleText(int length)
{
    // Character i is 'a' + i % 26, so index 27 is 'b'. Any shorter sample is the start of a longer
    // one, which lets the cut rows expect sampleText(250) from sampleText(300).
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(QLatin1Char(char('a' + i % 26)));
    return text;
}

QByteArray sampleBytes(int length)
{
    // Only a to z appear, so the Latin-1 bytes match the text one for one.
    return sampleText(length).toLatin1();
}

template<int N>
QByteArray bytesOf(const CFixedStringNarrow<N> &s)
{
    // Takes length() bytes from data(), which is the text without its terminator.
    return QByteArray(s.data(), s.length());
}

// The code units one by one, so that a lone surrogate left by a cut compares as it is.
template<int N>
QString unitsOf(const CFixedStringWide<N> &s)
{
    QString units;
    for (int i = 0; i < s.length(); ++i)
        units.append(QChar(ushort(s.at(i))));
    return units;
}

// Checks every slot from from up to and including N, so the buffer is taken to hold N + 1
// characters: the capacity plus a terminator. For CFixedString25 that reaches index 25.
template<int N>
bool isZeroFrom(const CFixedStringNarrow<N> &s, int from)
{
    for (int i = from; i <= N; ++i) {
        if (s.data()[i] != '\0')
            return false;
    }
    return true;
}

template<int N>
bool isZeroFrom(const CFixedStringWide<N> &s, int from)
{
    // The wide form reads through at(), which the tests call up to index N.
    for (int i = from; i <= N; ++i) {
        if (s.at(i) != 0)
            return false;
    }
    return true;
}

// Builds the value over memory full of 'x', so that a construction which leaves characters
// unwritten is caught.
template<typename T>
class DirtyStorage
{
public:
    // Fills the storage with 'x' and then builds T in place. The returned reference lives as long
    // as the DirtyStorage object, so callers keep that object alive while they check the value.
    template<typename Arg>
    T &construct(const Arg &arg)
    {
        std::memset(m_storage, 'x', sizeof m_storage);
        return *new (m_storage) T(arg);
    }

private:
    // Raw bytes with T's alignment and exactly T's size, so the value fills all of the pre-filled
    // memory.
    alignas(T) unsigned char m_storage[sizeof(T)];
};

template<typename T>
void verifyFromZeroTerminated(const QByteArray &input)
{
    DirtyStorage<T> storage;
    const T &s = storage.construct(input.constData());
    // Expects the first capacity bytes, and zeros from the length to the end. For example, 70 000
    // bytes into CFixedString25 give the first 25 bytes, and every slot from 25 on was overwritten
    // despite the 'x' fill.
    QCOMPARE(bytesOf(s), input.left(T::capacity));
    QVERIFY(isZeroFrom(s, s.length()));
}

// Switches the character type to a Latin-1 locale where the host has one: there the run-time
// library's toupper folds 0xE9 to 0xC9, which the fixed strings must not do.
class Latin1Locale
{
public:
    Latin1Locale()
    {
        // Copies the current name, because the string returned by setlocale may be overwritten by
        // the next setlocale call.
        m_previous = QByteArray(std::setlocale(LC_CTYPE, nullptr));
        // Stops at the first name the host accepts. If none is accepted, the checks run under the
        // locale that was already set.
        for (const char *name : { "en_US.ISO-8859-1", "de_DE.ISO-8859-1", ".1252" }) {
            if (std::setlocale(LC_CTYPE, name))
                return;
        }
    }
    // Puts back the character type that was active before, so later slots run under the same
    // locale as before.
    ~Latin1Locale() { std::setlocale(LC_CTYPE, m_previous.constData()); }

private:
    QByteArray m_previous;
};

// A null of type const char *, so calls pick the zero-terminated overloads.
const char *const nullText = nullptr;

} // namespace

class tst_fixedString : public QObject
{
    Q_OBJECT

private slots:
    void qStringToNarrow_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("expected250");
        QTest::addColumn<QByteArray>("expected500");

        // With 300 or 600 characters the 250 form keeps 250. The 500 form keeps 300, or 500. The
        // euro sign, outside Latin-1, becomes '?', while U+00E9 is kept as the single byte 0xE9.
        QTest::newRow("300 characters") << sampleText(300) << sampleBytes(250) << sampleBytes(300);
        QTest::newRow("600 characters") << sampleText(600) << sampleBytes(250) << sampleBytes(500);
        QTest::newRow("euro sign becomes a question mark")
                << QString::fromUtf16(u"a\u20ACb") << QByteArray("a?b") << QByteArray("a?b");
        QTest::newRow("latin-1 letter kept")
                << QString::fromUtf16(u"\u00E9") << QByteArray("\xE9") << QByteArray("\xE9");
        QTest::newRow("empty") << QString() << QByteArray() << QByteArray();
    }

    void qStringToNarrow()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, expected250);
        QFETCH(QByteArray, expected500);

        const CFixedString250 s250(input);
        QCOMPARE(bytesOf(s250), expected250);
        // Reads the slot at the length, which must be the terminator after any cut.
        QCOMPARE(s250.data()[s250.length()], '\0');

        const CFixedString500 s500(input);
        QCOMPARE(bytesOf(s500), expected500);
        QCOMPARE(s500.data()[s500.length()], '\0');

        // Starts from 400 characters, so set() must end the text at the new length. For "a?b" the
        // length becomes 3 and none of the old 400 show.
        CFixedString500 assigned(sampleText(400));
        assigned.set(input);
        QCOMPARE(bytesOf(assigned), expected500);
        QCOMPARE(assigned.data()[assigned.length()], '\0');
    }

    void byteArrayToNarrow_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");

        // Bytes are kept as given, with no conversion, and are only cut to the 500 the string
        // holds.
        QTest::newRow("600 bytes") << sampleBytes(600) << sampleBytes(500);
        QTest::newRow("bytes kept as they are")
                << QByteArray("\xE9\x80\x01z") << QByteArray("\xE9\x80\x01z");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void byteArrayToNarrow()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);

        const CFixedString500 s(input);
        QCOMPARE(bytesOf(s), expected);
        QCOMPARE(s.data()[s.length()], '\0');
    }

    void zeroTerminatedToNarrow_data()
    {
        QTest::addColumn<QByteArray>("input");

        // 70 000 bytes exceed every capacity, so each of the four forms is cut to its own size:
        // 25, 250, 500 or 5000.
        QTest::newRow("70,000 bytes") << sampleBytes(70000);
        QTest::newRow("high bytes kept") << QByteArray("\xE9\xFFx");
        QTest::newRow("empty") << QByteArray("");
    }

    void zeroTerminatedToNarrow()
    {
        QFETCH(QByteArray, input);

        verifyFromZeroTerminated<CFixedString25>(input);
        verifyFromZeroTerminated<CFixedString250>(input);
        verifyFromZeroTerminated<CFixedString500>(input);
        verifyFromZeroTerminated<CFixedString5000>(input);
    }

    void seventyThousandBytesGiveFiveThousand()
    {
        DirtyStorage<CFixedString5000> storage;
        const CFixedString5000 &s = storage.construct(sampleBytes(70000).constData());
        // Exactly the capacity is kept, and the terminator is written at index 5000 over the 'x'
        // fill.
        QCOMPARE(s.length(), 5000);
        QCOMPARE(s.data()[5000], '\0');
    }

    void nullPointerGivesClearedString()
    {
        DirtyStorage<CFixedString25> storage25;
        // A null pointer must zero every slot from 0 to the capacity, not just the first one.
        QVERIFY(isZeroFrom(storage25.construct(nullText), 0));
        DirtyStorage<CFixedString250> storage250;
        QVERIFY(isZeroFrom(storage250.construct(nullText), 0));
        DirtyStorage<CFixedString500> storage500;
        QVERIFY(isZeroFrom(storage500.construct(nullText), 0));
        DirtyStorage<CFixedString5000> storage5000;
        QVERIFY(isZeroFrom(storage5000.construct(nullText), 0));

        DirtyStorage<CFixedStringW500> storageW500;
        // The wide string built from a null narrow pointer is also empty and fully zeroed.
        const CFixedStringW500 &wide = storageW500.construct(nullText);
        QVERIFY(wide.isEmpty());
        QVERIFY(isZeroFrom(wide, 0));
    }

    void setFromNullPointerKeepsWideText()
    {
        CFixedStringW500 s("C:\\keep");
        // Unlike construction, set() with a null pointer leaves the current text as it was.
        s.set(nullText);
        QCOMPARE(s.toQString(), QStringLiteral("C:\\keep"));
    }

    void qStringToWide_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expectedW250");
        QTest::addColumn<QString>("expectedW500");

        // Wide strings keep non-Latin-1 code units such as the euro sign.
        QTest::newRow("600 code units") << sampleText(600) << sampleText(250) << sampleText(500);
        const QString euro = QString::fromUtf16(u"a\u20ACb");
        QTest::newRow("euro sign kept") << euro << euro << euro;
        // 499 letters and then U+1F600, which takes two code units, give 501 units. The 500 form
        // keeps only the high surrogate 0xD83D, and the 250 form keeps the first 250 letters.
        QTest::newRow("surrogate pair split at the cut")
                << sampleText(499) + QString::fromUtf16(u"\U0001F600") << sampleText(250)
                << sampleText(499) + QChar(ushort(0xD83D));
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void qStringToWide()
    {
        QFETCH(QString, input);
        QFETCH(QString, expectedW250);
        QFETCH(QString, expectedW500);

        DirtyStorage<CFixedStringW250> storageW250;
        const CFixedStringW250 &w250 = storageW250.construct(input);
        QCOMPARE(unitsOf(w250), expectedW250);
        QVERIFY(isZeroFrom(w250, w250.length()));

        // Starts from 200 units, so set() must shorten and terminate the text.
        CFixedStringW250 assigned(sampleText(200));
        assigned.set(input);
        QCOMPARE(unitsOf(assigned), expectedW250);
        QCOMPARE(int(assigned.at(assigned.length())), 0);

        DirtyStorage<CFixedStringW500> storageW500;
        const CFixedStringW500 &w500 = storageW500.construct(input);
        QCOMPARE(unitsOf(w500), expectedW500);
        QVERIFY(isZeroFrom(w500, w500.length()));
    }

    void euroSignIsOneWideCodeUnit()
    {
        // U+20AC takes one UTF-16 code unit, so the length is 1 and the unit keeps its value
        // rather than a narrowed byte.
        const CFixedStringW500 s(QString::fromUtf16(u"\u20AC"));
        QCOMPARE(s.length(), 1);
        QCOMPARE(int(s.at(0)), 0x20AC);
    }

    void zeroTerminatedToWide_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");

        // Bytes are widened as unsigned values: 0xE9 becomes U+00E9 and 0xFF becomes U+00FF, not
        // negative values. 600 bytes are cut to the 500 units the string holds.
        QTest::newRow("byte 0xE9 widened unsigned")
                << QByteArray("\xE9t\xE9") << QString::fromUtf16(u"\u00E9t\u00E9");
        QTest::newRow("byte 0xFF widened unsigned")
                << QByteArray("\xFF") << QString::fromUtf16(u"\u00FF");
        QTest::newRow("600 bytes") << sampleBytes(600) << sampleText(500);
        QTest::newRow("empty") << QByteArray("") << QString();
    }

    void zeroTerminatedToWide()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);

        DirtyStorage<CFixedStringW500> storage;
        const CFixedStringW500 &constructed = storage.construct(input.constData());
        QCOMPARE(unitsOf(constructed), expected);
        QVERIFY(isZeroFrom(constructed, constructed.length()));

        // Starts from 300 units, so set() from a zero-terminated pointer must also end the text at
        // the new length.
        CFixedStringW500 assigned(sampleText(300));
        assigned.set(input.constData());
        QCOMPARE(unitsOf(assigned), expected);
        QCOMPARE(int(assigned.at(assigned.length())), 0);
    }

    void narrowRoundTrip_data()
    {
        QTest::addColumn<QString>("text");

        // The drive path has 22 characters, so it fits even CFixedString25. All three rows are
        // Latin-1, so the narrow forms hold them without loss.
        QTest::newRow("drive path") << QStringLiteral("C:\\Program Files\\a.txt");
        QTest::newRow("latin-1 letters") << QString::fromUtf16(u"\u00E9\u00C9\u00FF\u00A0");
        QTest::newRow("empty") << QString();
    }

    void narrowRoundTrip()
    {
        QFETCH(QString, text);

        // The zero-terminated constructors take these Latin-1 bytes, while the QString
        // constructors convert the text themselves. Both must give back the same text through
        // toQString().
        const QByteArray latin1 = text.toLatin1();
        QCOMPARE(CFixedString25(latin1.constData()).toQString(), text);
        QCOMPARE(CFixedString250(text).toQString(), text);
        QCOMPARE(CFixedString500(text).toQString(), text);
        QCOMPARE(CFixedString5000(latin1.constData()).toQString(), text);
    }

    void wideRoundTrip_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("network path") << QStringLiteral("\\\\srv\\share\\x");
        // The surrogate pair takes two code units and must come back whole in both wide forms.
        QTest::newRow("euro sign and a surrogate pair")
                << QString::fromUtf16(u"\u20AC \U0001F600 \u00E9");
        QTest::newRow("empty") << QString();
    }

    void wideRoundTrip()
    {
        QFETCH(QString, text);

        QCOMPARE(CFixedStringW250(text).toQString(), text);
        QCOMPARE(CFixedStringW500(text).toQString(), text);
    }

    void appendNarrow_data()
    {
        QTest::addColumn<int>("originalLength");
        QTest::addColumn<QByteArray>("expected");

        // A full 250-character string ignores the append. A 249-character string takes the
        // backslash and reaches 250, and an empty one becomes a single backslash.
        QTest::newRow("at capacity nothing changes") << 250 << sampleBytes(250);
        QTest::newRow("one below capacity fills it") << 249 << sampleBytes(249) + '\\';
        QTest::newRow("empty") << 0 << QByteArray("\\");
    }

    void appendNarrow()
    {
        QFETCH(int, originalLength);
        QFETCH(QByteArray, expected);

        CFixedString250 s(sampleText(originalLength));
        s.append('\\');
        QCOMPARE(bytesOf(s), expected);
        QCOMPARE(s.data()[s.length()], '\0');
    }

    void appendWide_data()
    {
        QTest::addColumn<int>("originalLength");
        QTest::addColumn<bool>("nullSource");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");

        // Appends count units from the digits. 495 + 10 keeps only "01234" to reach 500, a full
        // string takes none, and a null source or a count of 0 changes nothing.
        QTest::newRow("fits") << 3 << false << 4 << sampleText(3) + "0123";
        QTest::newRow("cut at the capacity") << 495 << false << 10 << sampleText(495) + "01234";
        QTest::newRow("full string") << 500 << false << 3 << sampleText(500);
        QTest::newRow("null source") << 3 << true << 4 << sampleText(3);
        QTest::newRow("zero count") << 3 << false << 0 << sampleText(3);
    }

    void appendWide()
    {
        QFETCH(int, originalLength);
        QFETCH(bool, nullSource);
        QFETCH(int, count);
        QFETCH(QString, expected);

        const WCHAR digits[] = ZQ_W("0123456789");
        CFixedStringW500 s(sampleText(originalLength));
        s.append(nullSource ? nullptr : digits, count);
        QCOMPARE(unitsOf(s), expected);
        QCOMPARE(int(s.at(s.length())), 0);
    }

    void indexOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<char>("c");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");

        // from of -1, from equal to the length (6) and from beyond it all search from index 0.
        // Otherwise the search starts at from itself, so 'a' from 1 in "abcabc" gives 3 and from 4
        // gives -1. The search is case-sensitive.
        QTest::newRow("from minus one searches from the start") << "abcabc" << 'a' << -1 << 0;
        QTest::newRow("from the length searches from the start") << "abcabc" << 'a' << 6 << 0;
        QTest::newRow("from beyond the length searches from the start")
                << "abcabc" << 'a' << 100 << 0;
        QTest::newRow("from zero") << "abcabc" << 'c' << 0 << 2;
        QTest::newRow("from skips an earlier match") << "abcabc" << 'a' << 1 << 3;
        QTest::newRow("from at the match") << "abcabc" << 'a' << 3 << 3;
        QTest::newRow("none after from") << "abcabc" << 'a' << 4 << -1;
        QTest::newRow("not found") << "abcabc" << 'z' << 0 << -1;
        QTest::newRow("case matters") << "abcabc" << 'A' << 0 << -1;
        QTest::newRow("empty text") << "" << 'a' << 0 << -1;
    }

    void indexOf()
    {
        QFETCH(QString, text);
        QFETCH(char, c);
        QFETCH(int, from);
        QFETCH(int, expected);

        QCOMPARE(CFixedString250(text).indexOf(c, from), expected);
    }

    void lastIndexOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<char>("c");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");

        // from of -1 or the length starts at the last index. Otherwise indices from down to 0 are
        // examined, so 'b' from 0 in "abcabc" is -1 while 'a' from 2 is 0.
        QTest::newRow("from minus one searches from the end") << "abcabc" << 'a' << -1 << 3;
        QTest::newRow("from the length searches from the end") << "abcabc" << 'a' << 6 << 3;
        QTest::newRow("from zero finds the first character") << "abcabc" << 'a' << 0 << 0;
        QTest::newRow("from zero tests only the first character") << "abcabc" << 'b' << 0 << -1;
        QTest::newRow("from inside searches downwards") << "abcabc" << 'a' << 2 << 0;
        QTest::newRow("from at the match") << "abcabc" << 'c' << 5 << 5;
        QTest::newRow("match at the last position") << "abcabc" << 'c' << -1 << 5;
        QTest::newRow("not found") << "abcabc" << 'z' << -1 << -1;
        QTest::newRow("empty text") << "" << 'a' << -1 << -1;
    }

    void lastIndexOf()
    {
        QFETCH(QString, text);
        QFETCH(char, c);
        QFETCH(int, from);
        QFETCH(int, expected);

        QCOMPARE(CFixedString250(text).lastIndexOf(c, from), expected);
    }

    void indexOfNoCaseNeedle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");

        // An empty needle gives -1. A match must fit within the text: in "xxAB", "ab" from 3 would
        // need index 4, so it is -1, while from 2 finds it. A negative from starts at 0.
        QTest::newRow("lower needle in upper text") << QStringLiteral("xxAB") << "ab" << 0 << 2;
        QTest::newRow("needle as long as the text") << QStringLiteral("xxAB") << "xxab" << 0 << 0;
        QTest::newRow("needle as long as the text but different")
                << QStringLiteral("xxAB") << "xxac" << 0 << -1;
        QTest::newRow("empty needle") << QStringLiteral("xxAB") << "" << 0 << -1;
        QTest::newRow("from 3 in 4 characters with a needle of 2")
                << QStringLiteral("xxAB") << "ab" << 3 << -1;
        QTest::newRow("from 2 leaves room for a needle of 2")
                << QStringLiteral("xxAB") << "ab" << 2 << 2;
        QTest::newRow("needle longer than the text") << QStringLiteral("ab") << "abc" << 0 << -1;
        QTest::newRow("negative from searches from the start")
                << QStringLiteral("abab") << "AB" << -5 << 0;
        QTest::newRow("from skips an earlier match") << QStringLiteral("abab") << "AB" << 1 << 2;
        // 'b' + 'c' = 98 + 99 = 197 = 'a' + 'd' = 97 + 100. A search that matched on sums of codes
        // would report 1 in "xbcx", and 0 instead of 2 in "bcad".
        QTest::newRow("same code sum, other characters")
                << QStringLiteral("xbcx") << "ad" << 0 << -1;
        QTest::newRow("same code sum before the real match")
                << QStringLiteral("bcad") << "AD" << 0 << 2;
        QTest::newRow("match at the very end") << QStringLiteral("abcdef") << "EF" << 0 << 4;
        QTest::newRow("mixed case on both sides")
                << QStringLiteral("Program Files") << "fILES" << 0 << 8;
        QTest::newRow("not found") << QStringLiteral("abcdef") << "xy" << 0 << -1;
        QTest::newRow("single character") << QStringLiteral("abcdef") << "D" << 0 << 3;
    }

    void indexOfNoCaseNeedle()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, from);
        QFETCH(int, expected);

        const CFixedString250 haystack(text);
        QCOMPARE(haystack.indexOfNoCase(CFixedString250(needle), from), expected);
        // The haystack must keep its own case after the search, so the search does not fold it in
        // place.
        QCOMPARE(haystack.toQString(), text);
    }

    void indexOfNoCaseCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<char>("c");
        QTest::addColumn<int>("expected");

        // A single character is found in either case, and the first occurrence wins. A non-letter
        // such as '\\' is matched as it is.
        QTest::newRow("lower character in upper text") << "xAB" << 'b' << 2;
        QTest::newRow("upper character in lower text") << "xab" << 'B' << 2;
        QTest::newRow("first of several") << "aXbx" << 'x' << 1;
        QTest::newRow("separator") << "C:\\a" << '\\' << 2;
        QTest::newRow("not found") << "abc" << 'z' << -1;
        QTest::newRow("empty text") << "" << 'a' << -1;
    }

    void indexOfNoCaseCharacter()
    {
        QFETCH(QString, text);
        QFETCH(char, c);
        QFETCH(int, expected);

        QCOMPARE(CFixedString250(text).indexOfNoCase(c), expected);
        // The same rows run through the wide form, with the character widened to one code unit.
        QCOMPARE(CFixedStringW500(text).indexOfNoCase(WCHAR(c)), expected);
    }

    void wideIndexOfNoCaseBeyondLatin1()
    {
        // U+0161 has 0x61, which is 'a', as its low byte.
        const CFixedStringW500 s(QString::fromUtf16(u"x\u0161a"));
        // A code unit above 255 whose low byte is 'a' must not be taken for 'a'.
        QCOMPARE(s.indexOfNoCase(WCHAR('A')), 2);
        QCOMPARE(s.indexOfNoCase(WCHAR(0x0161)), 1);
        // Looking for U+0161 itself matches only that unit, never the 'a' its low byte resembles.
        QCOMPARE(CFixedStringW500("a").indexOfNoCase(WCHAR(0x0161)), -1);
    }

    // The rows are shared with truncateWide, with expectations built from this form's capacity of
    // 250.
    void truncateNarrow_data() { addTruncateRows(CFixedString250::capacity); }

    void truncateNarrow()
    {
        QFETCH(int, originalLength);
        QFETCH(int, firstCut);
        QFETCH(int, n);
        QFETCH(int, expected);

        CFixedString250 s(sampleText(originalLength));
        // The first cut leaves old letters past the terminator. A second truncate to a larger n
        // that only raised the length would bring them back, as in the row that cuts 20 to 10 and
        // then asks for 15.
        s.truncate(firstCut);
        s.truncate(n);
        QCOMPARE(bytesOf(s), sampleBytes(expected));
        QCOMPARE(s.data()[s.length()], '\0');
    }

    void truncateWide_data() { addTruncateRows(CFixedStringW500::capacity); }

    void truncateWide()
    {
        QFETCH(int, originalLength);
        QFETCH(int, firstCut);
        QFETCH(int, n);
        QFETCH(int, expected);

        CFixedStringW500 s(sampleText(originalLength));
        s.truncate(firstCut);
        s.truncate(n);
        QCOMPARE(unitsOf(s), sampleText(expected));
        QCOMPARE(int(s.at(s.length())), 0);
    }

    void updateLength_data()
    {
        QTest::addColumn<int>("zeroAt");
        QTest::addColumn<int>("expected");

        // updateLength takes the length from the first zero. With no zero anywhere it settles on
        // the capacity of 250.
        QTest::newRow("zero at the start") << 0 << 0;
        QTest::newRow("zero inside") << 7 << 7;
        QTest::newRow("zero at the last position") << 249 << 249;
        QTest::newRow("zero only at position 250") << 250 << 250;
        QTest::newRow("no zero anywhere") << -1 << 250;
    }

    void updateLength()
    {
        QFETCH(int, zeroAt);
        QFETCH(int, expected);

        CFixedString250 s;
        // Fills all 251 slots, including the terminator's slot at 250, with 'x'.
        std::memset(s.buffer(), 'x', CFixedString250::capacity + 1);
        if (zeroAt >= 0)
            s.buffer()[zeroAt] = '\0';
        s.updateLength();
        QCOMPARE(s.length(), expected);
        // In the no-zero row this passes only if updateLength wrote the terminator at index 250
        // itself.
        QCOMPARE(s.data()[expected], '\0');
        QCOMPARE(bytesOf(s), QByteArray(expected, 'x'));
    }

    void toNarrow_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("expected");

        // The narrow result holds one unit fewer than the 500 given, and 499 units pass whole.
        // Each unit is narrowed to its low byte: U+20AC gives 0xAC, U+00E9 gives 0xE9, and U+0161
        // gives 0x61.
        QTest::newRow("500 code units give 499") << sampleText(500) << sampleBytes(499);
        QTest::newRow("499 code units kept whole") << sampleText(499) << sampleBytes(499);
        QTest::newRow("low bytes of the code units")
                << QString::fromUtf16(u"a\u20AC\u00E9\u0161") << QByteArray("a\xAC\xE9\x61");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void toNarrow()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, expected);

        const CFixedString500 narrow = CFixedStringW500(input).toNarrow();
        QCOMPARE(bytesOf(narrow), expected);
        QVERIFY(isZeroFrom(narrow, narrow.length()));
    }

    void wideStartsWithNoCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("expected");

        // The prefix is narrow text compared with the wide string without regard to a-to-z case. A
        // null, empty or longer prefix gives false.
        QTest::newRow("long-path prefix on a UNC path")
                << QStringLiteral("\\\\?\\UNC\\x") << QByteArray("\\\\?\\") << true;
        QTest::newRow("long-path prefix on a drive path")
                << QStringLiteral("\\\\?\\C:\\x") << QByteArray("\\\\?\\") << true;
        QTest::newRow("network path is not long-path prefixed")
                << QStringLiteral("\\\\srv\\share") << QByteArray("\\\\?\\") << false;
        QTest::newRow("empty string") << QString() << QByteArray("\\\\?\\") << false;
        QTest::newRow("null prefix") << QStringLiteral("abc") << QByteArray() << false;
        QTest::newRow("empty prefix") << QStringLiteral("abc") << QByteArray("") << false;
        QTest::newRow("prefix longer than the text")
                << QStringLiteral("ab") << QByteArray("abc") << false;
        QTest::newRow("whole text") << QStringLiteral("abc") << QByteArray("ABC") << true;
        QTest::newRow("other case")
                << QStringLiteral("\\\\?\\unc\\x") << QByteArray("\\\\?\\UNC") << true;
        // 0xC9 does not match U+00E9, because accented letters are not folded. The byte 0xE9 does
        // match U+00E9, so prefix bytes compare as unsigned values.
        QTest::newRow("accented letters")
                << QString::fromUtf16(u"\u00E9x") << QByteArray("\xC9") << false;
        QTest::newRow("latin-1 byte against its code unit")
                << QString::fromUtf16(u"\u00E9x") << QByteArray("\xE9") << true;
    }

    void wideStartsWithNoCase()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, prefix);
        QFETCH(bool, expected);

        const CFixedStringW500 s(text);
        QCOMPARE(s.startsWithNoCase(prefix.isNull() ? nullText : prefix.constData()), expected);
        // The check must not change the string's case.
        QCOMPARE(unitsOf(s), text);
    }

    void wideEqualsNoCase_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("expected");

        // Equal lengths and the same letters ignoring a-to-z case give true, and two empty strings
        // are equal. U+00E9 and U+00C9 stay apart, as do U+0161 and "A".
        QTest::newRow("other case")
                << QStringLiteral("C:\\Program Files") << "c:\\PROGRAM FILES" << true;
        QTest::newRow("different lengths") << QStringLiteral("abc") << "ab" << false;
        QTest::newRow("both empty") << QStringLiteral("") << "" << true;
        QTest::newRow("same length, other letters") << QStringLiteral("abc") << "abd" << false;
        QTest::newRow("accented letters")
                << QString::fromUtf16(u"\u00E9") << QString::fromUtf16(u"\u00C9") << false;
        QTest::newRow("code unit above 255 against its low byte")
                << QString::fromUtf16(u"\u0161") << "A" << false;
    }

    void wideEqualsNoCase()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, expected);

        QCOMPARE(CFixedStringW500(a).equalsNoCase(CFixedStringW500(b)), expected);
        // Both orders are checked, so the result does not depend on which side is longer or
        // folded.
        QCOMPARE(CFixedStringW500(b).equalsNoCase(CFixedStringW500(a)), expected);
    }

    void narrowNoCase_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<bool>("startsWith");
        QTest::addColumn<bool>("equals");

        // startsWithNoCase is false whenever the text or the prefix is empty, so two empty strings
        // fail it while equalsNoCase still calls them equal.
        QTest::newRow("prefix in other case")
                << QByteArray("Program Files") << QByteArray("PROGRAM") << true << false;
        QTest::newRow("equal in other case")
                << QByteArray("abc") << QByteArray("ABC") << true << true;
        QTest::newRow("empty text") << QByteArray("") << QByteArray("a") << false << false;
        QTest::newRow("empty prefix") << QByteArray("abc") << QByteArray("") << false << false;
        QTest::newRow("both empty") << QByteArray("") << QByteArray("") << false << true;
        QTest::newRow("prefix longer than the text")
                << QByteArray("ab") << QByteArray("abc") << false << false;
        QTest::newRow("same length, other letters")
                << QByteArray("abc") << QByteArray("abd") << false << false;
        QTest::newRow("accented letters")
                << QByteArray("\xE9") << QByteArray("\xC9") << false << false;
    }

    void narrowNoCase()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, other);
        QFETCH(bool, startsWith);
        QFETCH(bool, equals);

        const CFixedString500 s(text);
        const CFixedString500 o(other);
        QCOMPARE(s.startsWithNoCase(o), startsWith);
        QCOMPARE(s.equalsNoCase(o), equals);
        QCOMPARE(o.equalsNoCase(s), equals);
        // Neither comparison may change the case of either string.
        QCOMPARE(bytesOf(s), text);
        QCOMPARE(bytesOf(o), other);
    }

    // QTEST_GUILESS_MAIN has created the application object by now, and with it Qt has set the C
    // locale from the environment.
    void noCaseKeepsAccentedLettersApart()
    {
        // Confirms that the application object, and with it the environment's locale, is in place
        // before the C locale is switched.
        QVERIFY(QCoreApplication::instance());
        const Latin1Locale latin1;

        // Under a Latin-1 locale, where the run-time library would fold these letters, the narrow
        // comparisons and searches must still keep 0xE9 and 0xC9 apart.
        QVERIFY(!CFixedString500("\xE9").equalsNoCase(CFixedString500("\xC9")));
        QVERIFY(!CFixedString500("\xE9z").startsWithNoCase(CFixedString500("\xC9")));
        QCOMPARE(CFixedString250("x\xE9").indexOfNoCase('\xC9'), -1);
        QCOMPARE(CFixedString250("x\xE9").indexOfNoCase(CFixedString250("\xC9")), -1);
        CFixedString250 upper("\xE9z");
        // Only 'z' is raised, and 0xE9 stays as it is.
        upper.toUpper();
        QCOMPARE(bytesOf(upper), QByteArray("\xE9Z"));

        // The wide forms must keep U+00E9 and U+00C9 apart in the same way.
        const CFixedStringW500 lower(QString::fromUtf16(u"\u00E9"));
        QVERIFY(!lower.equalsNoCase(CFixedStringW500(QString::fromUtf16(u"\u00C9"))));
        QCOMPARE(lower.indexOfNoCase(WCHAR(0xC9)), -1);
        QVERIFY(!lower.startsWithNoCase("\xC9"));
        CFixedStringW500 wideUpper(QString::fromUtf16(u"\u00E9z"));
        wideUpper.toUpperAscii();
        QCOMPARE(unitsOf(wideUpper), QString::fromUtf16(u"\u00E9Z"));

        // a to z still fold under the same locale.
        QVERIFY(CFixedString500("e").equalsNoCase(CFixedString500("E")));
        QVERIFY(CFixedStringW500("e").equalsNoCase(CFixedStringW500("E")));
    }

    void insert_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("expected");

        const QString digits = QStringLiteral("0123456789");
        const QString text495 = sampleText(495);
        // A position at or beyond the length appends, and an empty insertion changes nothing. The
        // string holds 500 units, so inserting 10 into 495 loses 5: at the end the last 5 new
        // units go, elsewhere the last 5 old ones. For example, 100 + 10 + 390 = 500 when the
        // insertion is at 100.
        QTest::newRow("in the middle") << "abcd" << 2 << QStringLiteral("XY") << "abXYcd";
        QTest::newRow("at the start") << "abcd" << 0 << QStringLiteral("XY") << "XYabcd";
        QTest::newRow("at the end") << "abcd" << 4 << QStringLiteral("XY") << "abcdXY";
        QTest::newRow("beyond the length appends")
                << "abcd" << 10 << QStringLiteral("XY") << "abcdXY";
        QTest::newRow("into an empty string") << "" << 3 << QStringLiteral("XY") << "XY";
        QTest::newRow("nothing inserted") << "abcd" << 1 << QStringLiteral("") << "abcd";
        QTest::newRow("10 at the start of 495 drops the last 5 old")
                << text495 << 0 << digits << digits + text495.left(490);
        QTest::newRow("10 at the end of 495 keeps the first 5 new")
                << text495 << 495 << digits << text495 + digits.left(5);
        QTest::newRow("10 inside 495 drops the last 5 old")
                << text495 << 100 << digits << text495.left(100) + digits + text495.mid(100, 390);
        // A full string still takes an insertion at the start and drops its own last 10 units.
        QTest::newRow("into a full string at the start")
                << sampleText(500) << 0 << digits << digits + sampleText(490);
    }

    void insert()
    {
        QFETCH(QString, original);
        QFETCH(int, pos);
        QFETCH(QString, inserted);
        QFETCH(QString, expected);

        CFixedStringW500 s(original);
        s.insert(pos, CFixedStringW500(inserted));
        QCOMPARE(unitsOf(s), expected);
        QCOMPARE(int(s.at(s.length())), 0);
    }

    void remove_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");

        // count units from pos are removed, and the tail closes up. Removing the first of the two
        // leading backslashes of a network path leaves one.
        QTest::newRow("first character") << "\\\\srv" << 0 << 1 << "\\srv";
        QTest::newRow("inside") << "abcdef" << 2 << 2 << "abef";
        QTest::newRow("up to the end") << "abcdef" << 3 << 3 << "abc";
        QTest::newRow("everything") << "abcdef" << 0 << 6 << "";
        QTest::newRow("nothing") << "abcdef" << 1 << 0 << "abcdef";
    }

    void remove()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(int, count);
        QFETCH(QString, expected);

        CFixedStringW500 s(text);
        s.remove(pos, count);
        QCOMPARE(unitsOf(s), expected);
        QCOMPARE(int(s.at(s.length())), 0);
    }

    void replaceSlashes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Each '/' becomes '\\', and backslashes already there stay.
        QTest::newRow("drive path") << QStringLiteral("C:/a/b.txt") << "C:\\a\\b.txt";
        QTest::newRow("network path") << QStringLiteral("//srv/share/x") << "\\\\srv\\share\\x";
        QTest::newRow("mixed separators") << QStringLiteral("a\\b/c") << "a\\b\\c";
        QTest::newRow("no slash") << QStringLiteral("abc") << "abc";
        QTest::newRow("empty") << QStringLiteral("") << "";
    }

    void replaceSlashes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);

        CFixedStringW500 s(text);
        s.replaceSlashes();
        QCOMPARE(unitsOf(s), expected);
    }

    void toUpperAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Only a to z are raised. Their neighbours '`' (0x60) and '{' (0x7B), and '@' and '['
        // around A to Z, are untouched. Accented letters are untouched too, as are U+0161 and
        // U+0261, whose low byte 0x61 is 'a'.
        QTest::newRow("letters and their neighbours") << QStringLiteral("`az{@AZ[") << "`AZ{@AZ[";
        QTest::newRow("latin-1 letters stay")
                << QString::fromUtf16(u"\u00E9\u00FF") << QString::fromUtf16(u"\u00E9\u00FF");
        QTest::newRow("code unit whose low byte is a letter")
                << QString::fromUtf16(u"\u0161\u0261") << QString::fromUtf16(u"\u0161\u0261");
        QTest::newRow("path") << QString::fromUtf16(u"c:\\\u00E9t\u00E9")
                              << QString::fromUtf16(u"C:\\\u00E9T\u00E9");
    }

    void toUpperAscii()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);

        CFixedStringW500 s(text);
        s.toUpperAscii();
        QCOMPARE(unitsOf(s), expected);
    }

    void narrowToUpper_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        // The narrow toUpper also raises only a to z, and bytes from 0x80 up stay as they are.
        QTest::newRow("letters and their neighbours")
                << QByteArray("`az{@AZ[") << QByteArray("`AZ{@AZ[");
        QTest::newRow("bytes from 128 stay")
                << QByteArray("\xE9\xFF\x80") << QByteArray("\xE9\xFF\x80");
    }

    void narrowToUpper()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);

        CFixedString250 s(text.constData());
        s.toUpper();
        QCOMPARE(bytesOf(s), expected);
    }

    void firstCharIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<char>("c");
        QTest::addColumn<bool>("expected");

        // Case matters here. An empty string gives false even for '\0', so the terminator is never
        // taken as a first character.
        QTest::newRow("first character") << "\\\\srv" << '\\' << true;
        QTest::newRow("other character") << "abc" << 'b' << false;
        QTest::newRow("other case") << "abc" << 'A' << false;
        QTest::newRow("empty string") << "" << '\0' << false;
    }

    void firstCharIs()
    {
        QFETCH(QString, text);
        QFETCH(char, c);
        QFETCH(bool, expected);

        QCOMPARE(CFixedStringW500(text).firstCharIs(WCHAR(c)), expected);
    }

    void equalityOfShortNames_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("expected");

        // Equality is case-sensitive. Texts that differ only after 25 characters are equal,
        // because both are cut to 25. A difference at index 24, the last kept character, makes
        // them unequal.
        QTest::newRow("same text")
                << QByteArray("QTableWidget") << QByteArray("QTableWidget") << true;
        QTest::newRow("other case")
                << QByteArray("QTableWidget") << QByteArray("qtablewidget") << false;
        QTest::newRow("one a prefix of the other")
                << QByteArray("QTableWidget") << QByteArray("QTable") << false;
        QTest::newRow("both empty") << QByteArray("") << QByteArray("") << true;
        QTest::newRow("differ only beyond 25 characters")
                << sampleBytes(25) + "one" << sampleBytes(25) + "two" << true;
        QTest::newRow("differ in the 25th character")
                << sampleBytes(24) + "x" << sampleBytes(24) + "y" << false;
    }

    void equalityOfShortNames()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, expected);

        const CFixedString25 left(a.constData());
        CFixedString25 right(b.constData());
        // Bytes beyond the terminator are no part of the text.
        if (right.length() < CFixedString25::capacity)
            right.buffer()[CFixedString25::capacity] = 'z';
        // Both orders and != are checked, so the comparison is symmetric and != is its exact
        // opposite.
        QCOMPARE(left == right, expected);
        QCOMPARE(right == left, expected);
        QCOMPARE(left != right, !expected);
    }

    void clearTailZeroesOnlyBeyondTheText()
    {
        CFixedString250 narrow(sampleText(20));
        // Cutting 20 letters to 5 leaves old letters 5 to 19 past the terminator. clearTail must
        // zero them and keep the first 5.
        narrow.truncate(5);
        narrow.clearTail();
        QCOMPARE(bytesOf(narrow), sampleBytes(5));
        QVERIFY(isZeroFrom(narrow, 5));

        CFixedStringW500 wide(sampleText(20));
        wide.truncate(5);
        wide.clearTail();
        QCOMPARE(unitsOf(wide), sampleText(5));
        QVERIFY(isZeroFrom(wide, 5));
    }

    void clearZeroesEverything()
    {
        // Starts full, so clear() must zero every slot up to the capacity, not just set the length
        // to 0.
        CFixedString250 narrow(sampleText(250));
        narrow.clear();
        QVERIFY(narrow.isEmpty());
        QVERIFY(isZeroFrom(narrow, 0));

        CFixedStringW500 wide(sampleText(500));
        wide.clear();
        QVERIFY(wide.isEmpty());
        QVERIFY(isZeroFrom(wide, 0));
    }

private:
    // Rows shared by the narrow and wide truncate tests. originalLength is the text built,
    // firstCut is applied first, and n is the cut under test. -1 and 0 empty the string, and no
    // cut makes the string longer: a full string asked for 50 more than its capacity stays at its
    // capacity.
    static void addTruncateRows(int capacity)
    {
        QTest::addColumn<int>("originalLength");
        QTest::addColumn<int>("firstCut");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");

        QTest::newRow("minus one empties") << 10 << 10 << -1 << 0;
        QTest::newRow("zero empties") << 10 << 10 << 0 << 0;
        QTest::newRow("shorter") << 10 << 10 << 4 << 4;
        QTest::newRow("at the current length") << 10 << 10 << 10 << 10;
        QTest::newRow("above the current length does not lengthen") << 20 << 10 << 15 << 10;
        QTest::newRow("above the capacity on a full string")
                << capacity << capacity << capacity + 50 << capacity;
        QTest::newRow("above the capacity on a shorter string") << 20 << 10 << capacity + 50 << 10;
    }
};

// Creates the application object without a GUI, which also sets the C locale from the environment,
// and runs every slot.
QTEST_GUILESS_MAIN(tst_fixedString)
#include "tst_fixedString.moc"
