// Short texts of fixed capacity held inside the value: no heap, no sharing, copied by plain
// assignment. They are the form in which texts meet the operating system and the run-time
// library; the rest of the program uses QString.
#pragma once

#include "platform/win32.h"

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace zqFixedString {

// The run-time library's toupper in the default locale changes only a to z. Qt switches the C
// locale on Linux when the application object is created, so the folding is done here by hand.
constexpr int upperAscii(int c)
{
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

inline int clampedLength(qsizetype size, int capacity)
{
    return static_cast<int>(std::min<qsizetype>(std::max<qsizetype>(size, 0), capacity));
}

} // namespace zqFixedString

// The storage and the operations of the 8-bit members; each member exposes its own subset.
template <int N>
class CFixedStringNarrow
{
public:
    static constexpr int capacity = N;

    bool isEmpty() const { return m_length == 0; }
    int length() const { return m_length; }
    const char *data() const { return m_text; }
    char *buffer() { return m_text; }
    char at(int i) const { return m_text[i]; }

    void clear()
    {
        m_length = 0;
        std::fill(m_text, m_text + N + 1, '\0');
    }

    void clearTail() { std::fill(m_text + m_length, m_text + N + 1, '\0'); }

    QString toQString() const { return QString::fromLatin1(m_text, m_length); }

    void toUpper()
    {
        for (int i = 0; i < m_length; ++i)
            m_text[i] = static_cast<char>(zqFixedString::upperAscii(static_cast<unsigned char>(m_text[i])));
    }

protected:
    CFixedStringNarrow() { clear(); }

    void assignZeroTerminated(const char *s)
    {
        if (!s) {
            clear();
            return;
        }
        // Copied up to the terminator rather than by a measured length: g++ 12 otherwise warns
        // that a short literal could be read up to N bytes.
        int length = 0;
        for (; length < N && s[length] != '\0'; ++length)
            m_text[length] = s[length];
        m_length = static_cast<quint16>(length);
        clearTail();
    }

    void assignBytes(const char *bytes, qsizetype size)
    {
        m_length = static_cast<quint16>(zqFixedString::clampedLength(size, N));
        std::copy(bytes, bytes + m_length, m_text);
        m_text[m_length] = '\0';
    }

    void assignLatin1(const QString &s)
    {
        const QByteArray latin1 = s.left(N).toLatin1();
        assignBytes(latin1.constData(), latin1.size());
    }

    bool equalsNoCase(const CFixedStringNarrow &other) const
    {
        if (m_length != other.m_length)
            return false;
        for (int i = 0; i < m_length; ++i) {
            if (upperAt(i) != other.upperAt(i))
                return false;
        }
        return true;
    }

    bool startsWithNoCase(const CFixedStringNarrow &prefix) const
    {
        if (m_length == 0 || prefix.m_length == 0 || prefix.m_length > m_length)
            return false;
        for (int i = 0; i < prefix.m_length; ++i) {
            if (upperAt(i) != prefix.upperAt(i))
                return false;
        }
        return true;
    }

    int upperAt(int i) const
    {
        return zqFixedString::upperAscii(static_cast<unsigned char>(m_text[i]));
    }

    quint16 m_length;
    char m_text[N + 1];
};

class CFixedString25 : public CFixedStringNarrow<25>
{
public:
    CFixedString25() = default;
    CFixedString25(const char *s) { assignZeroTerminated(s); }

    bool operator==(const CFixedString25 &other) const
    {
        return m_length == other.m_length && std::equal(m_text, m_text + m_length, other.m_text);
    }
    bool operator!=(const CFixedString25 &other) const { return !(*this == other); }
};

class CFixedString250 : public CFixedStringNarrow<250>
{
public:
    CFixedString250() = default;
    CFixedString250(const char *s) { assignZeroTerminated(s); }
    CFixedString250(const QString &s) { assignLatin1(s); }

    void append(char c);
    int indexOf(char c, int from = 0) const;
    int lastIndexOf(char c, int from = -1) const;
    int indexOfNoCase(const CFixedString250 &needle, int from = 0) const;
    int indexOfNoCase(char c) const;
    void truncate(int n);
    void updateLength();
};

class CFixedString500 : public CFixedStringNarrow<500>
{
public:
    CFixedString500() = default;
    CFixedString500(const char *s) { assignZeroTerminated(s); }
    CFixedString500(const QString &s) { assignLatin1(s); }
    CFixedString500(const QByteArray &bytes) { assignBytes(bytes.constData(), bytes.size()); }

    void set(const QString &s) { assignLatin1(s); }

    bool startsWithNoCase(const CFixedString500 &prefix) const
    {
        return CFixedStringNarrow::startsWithNoCase(prefix);
    }
    bool equalsNoCase(const CFixedString500 &other) const
    {
        return CFixedStringNarrow::equalsNoCase(other);
    }

private:
    friend class CFixedStringW500;
    void setLengthFromBuffer(int n)
    {
        m_length = static_cast<quint16>(n);
        m_text[n] = '\0';
    }
};

class CFixedString5000 : public CFixedStringNarrow<5000>
{
public:
    CFixedString5000() = default;
    CFixedString5000(const char *s) { assignZeroTerminated(s); }
};

// The storage and the operations of the UTF-16 members.
template <int N>
class CFixedStringWide
{
public:
    static constexpr int capacity = N;

    bool isEmpty() const { return m_length == 0; }
    int length() const { return m_length; }
    WCHAR at(int i) const { return m_text[i]; }

    void clear()
    {
        m_length = 0;
        std::fill(m_text, m_text + N + 1, WCHAR(0));
    }

    void clearTail() { std::fill(m_text + m_length, m_text + N + 1, WCHAR(0)); }

    QString toQString() const
    {
        return QString::fromUtf16(reinterpret_cast<const ushort *>(m_text), m_length);
    }

protected:
    CFixedStringWide() { clear(); }

    void assignUtf16(const QString &s)
    {
        m_length = static_cast<quint16>(zqFixedString::clampedLength(s.size(), N));
        const ushort *units = s.utf16();
        for (int i = 0; i < m_length; ++i)
            m_text[i] = static_cast<WCHAR>(units[i]);
        m_text[m_length] = 0;
    }

    quint16 m_length;
    quint16 m_reserved = 0;
    WCHAR m_text[N + 1];
};

class CFixedStringW250 : public CFixedStringWide<250>
{
public:
    CFixedStringW250() = default;
    CFixedStringW250(const QString &s)
    {
        clear();
        assignUtf16(s);
    }

    void set(const QString &s) { assignUtf16(s); }
};

class CFixedStringW500 : public CFixedStringWide<500>
{
public:
    CFixedStringW500() = default;
    CFixedStringW500(const QString &s)
    {
        clear();
        assignUtf16(s);
    }
    CFixedStringW500(const char *s);

    void set(const char *s);

    const WCHAR *text() const { return m_text; }

    CFixedString500 toNarrow() const;
    bool equalsNoCase(const CFixedStringW500 &other) const;
    int indexOfNoCase(WCHAR c) const;
    bool startsWithNoCase(const char *s) const;
    bool firstCharIs(WCHAR c) const { return m_length > 0 && m_text[0] == c; }
    void replaceSlashes();
    void remove(int pos, int count);
    void insert(int pos, const CFixedStringW500 &other);
    void append(const WCHAR *src, int count);
    void toUpperAscii();
    void truncate(int n);

private:
    void widen(const char *s);
};
