#include "CFixedString.h"

using zqFixedString::upperAscii;

void CFixedString250::append(char c)
{
    if (m_length >= capacity)
        return;
    m_text[m_length++] = c;
    m_text[m_length] = '\0';
}

int CFixedString250::indexOf(char c, int from) const
{
    const int start = (from >= 0 && from < m_length) ? from : 0;
    for (int p = start; p < m_length; ++p) {
        if (m_text[p] == c)
            return p;
    }
    return -1;
}

int CFixedString250::lastIndexOf(char c, int from) const
{
    const int start = (from >= 0 && from < m_length) ? from : m_length - 1;
    for (int p = start; p >= 0; --p) {
        if (m_text[p] == c)
            return p;
    }
    return -1;
}

// A running sum of the window's character codes filters the positions, so characters are compared
// only where the sums agree.
int CFixedString250::indexOfNoCase(const CFixedString250 &needle, int from) const
{
    const int needleLength = needle.m_length;
    if (needleLength == 0)
        return -1;
    const int start = from >= 0 ? from : 0;
    if (start + needleLength > m_length)
        return -1;
    if (needleLength == m_length)
        return equalsNoCase(needle) ? 0 : -1;

    CFixedString250 haystack = *this;
    CFixedString250 pattern = needle;
    haystack.toUpper();
    pattern.toUpper();
    const auto code = [](const char *text, int i) { return static_cast<unsigned char>(text[i]); };

    long patternSum = 0;
    long windowSum = 0;
    for (int i = 0; i < needleLength; ++i) {
        patternSum += code(pattern.m_text, i);
        windowSum += code(haystack.m_text, start + i);
    }
    for (int p = start;; ++p) {
        if (windowSum == patternSum
            && std::equal(pattern.m_text, pattern.m_text + needleLength, haystack.m_text + p)) {
            return p;
        }
        if (p + needleLength >= m_length)
            return -1;
        windowSum += code(haystack.m_text, p + needleLength) - code(haystack.m_text, p);
    }
}

int CFixedString250::indexOfNoCase(char c) const
{
    const int wanted = upperAscii(static_cast<unsigned char>(c));
    for (int p = 0; p < m_length; ++p) {
        if (upperAt(p) == wanted)
            return p;
    }
    return -1;
}

// Never lengthens: a cut beyond the current length would expose stale bytes.
void CFixedString250::truncate(int n)
{
    m_length = static_cast<quint16>(n < 0 ? 0 : std::min<int>(n, m_length));
    m_text[m_length] = '\0';
}

void CFixedString250::updateLength()
{
    const char *end = std::find(m_text, m_text + capacity, '\0');
    m_length = static_cast<quint16>(end - m_text);
    m_text[m_length] = '\0';
}

CFixedStringW500::CFixedStringW500(const char *s)
{
    if (s) {
        widen(s);
        clearTail();
    }
}

void CFixedStringW500::set(const char *s)
{
    if (s)
        widen(s);
}

// Bytes are widened as unsigned values, so 0xE9 becomes U+00E9 (Latin-1).
void CFixedStringW500::widen(const char *s)
{
    m_length = static_cast<quint16>(strnlen(s, capacity));
    for (int i = 0; i < m_length; ++i)
        m_text[i] = static_cast<WCHAR>(static_cast<unsigned char>(s[i]));
    m_text[m_length] = 0;
}

CFixedString500 CFixedStringW500::toNarrow() const
{
    CFixedString500 narrow;
    const int n = std::min<int>(m_length, CFixedString500::capacity - 1);
    char *out = narrow.buffer();
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<char>(m_text[i] & 0xFF);
    narrow.setLengthFromBuffer(n);
    return narrow;
}

bool CFixedStringW500::equalsNoCase(const CFixedStringW500 &other) const
{
    if (m_length != other.m_length)
        return false;
    for (int i = 0; i < m_length; ++i) {
        if (upperAscii(m_text[i]) != upperAscii(other.m_text[i]))
            return false;
    }
    return true;
}

int CFixedStringW500::indexOfNoCase(WCHAR c) const
{
    const int wanted = upperAscii(c);
    for (int p = 0; p < m_length; ++p) {
        if (upperAscii(m_text[p]) == wanted)
            return p;
    }
    return -1;
}

bool CFixedStringW500::startsWithNoCase(const char *s) const
{
    if (m_length == 0 || !s)
        return false;
    CFixedStringW500 prefix(s);
    if (prefix.m_length == 0 || prefix.m_length > m_length)
        return false;
    CFixedStringW500 self = *this;
    self.toUpperAscii();
    prefix.toUpperAscii();
    return std::equal(prefix.m_text, prefix.m_text + prefix.m_length, self.m_text);
}

void CFixedStringW500::replaceSlashes()
{
    std::replace(m_text, m_text + m_length, WCHAR('/'), WCHAR('\\'));
}

void CFixedStringW500::remove(int pos, int count)
{
    pos = std::clamp(pos, 0, int(m_length));
    count = std::clamp(count, 0, m_length - pos);
    if (count == 0)
        return;
    std::copy(m_text + pos + count, m_text + m_length + 1, m_text + pos);
    m_length = static_cast<quint16>(m_length - count);
}

void CFixedStringW500::insert(int pos, const CFixedStringW500 &other)
{
    const int at = std::clamp(pos, 0, int(m_length));
    CFixedStringW500 result;
    result.append(m_text, at);
    result.append(other.m_text, other.m_length);
    result.append(m_text + at, m_length - at);
    std::copy(result.m_text, result.m_text + result.m_length + 1, m_text);
    m_length = result.m_length;
}

void CFixedStringW500::append(const WCHAR *src, int count)
{
    if (!src || count <= 0)
        return;
    count = std::min(count, capacity - m_length);
    std::copy(src, src + count, m_text + m_length);
    m_length = static_cast<quint16>(m_length + count);
    m_text[m_length] = 0;
}

void CFixedStringW500::toUpperAscii()
{
    for (int i = 0; i < m_length; ++i) {
        if (m_text[i] < 128)
            m_text[i] = static_cast<WCHAR>(zqFixedString::upperAscii(m_text[i]));
    }
}

// Never lengthens: a cut beyond the current length would expose stale code units.
void CFixedStringW500::truncate(int n)
{
    m_length = static_cast<quint16>(n < 0 ? 0 : std::min<int>(n, m_length));
    m_text[m_length] = 0;
}
