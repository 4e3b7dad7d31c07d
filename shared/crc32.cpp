#include "crc32.h"
#include "fileOperations.h"

#include "errorTexts.h"
#include "paths.h"

#include <memory>
#include <new>

// Folding 64 bytes per step with the processor's carry-less multiplication is several times faster
// than any table; it is taken where the compiler can emit it and the processor, asked at run time,
// has it.
#if defined(__GNUC__) && defined(__x86_64__)
#define ZQ_CRC32_CARRYLESS 1
#include <immintrin.h>
#else
#define ZQ_CRC32_CARRYLESS 0
#endif

namespace {

constexpr quint32 polynomial = 0x04C11DB7;
constexpr int sliceCount = 16;
constexpr DWORD fileBlockSize = 1048576;

// tables[0] is the byte-at-a-time table of the CRC; tables[k][b] is the contribution of byte b
// followed by k zero bytes, so that 16 bytes fold in one step.
quint32 tables[sliceCount][256];
bool tableBuilt = false;

bool carrylessAllowed = true;

quint32 nextTableValue(quint32 value)
{
    return (value >> 8) ^ tables[0][value & 0xFF];
}

void buildSliceTables()
{
    for (int slice = 1; slice < sliceCount; ++slice) {
        for (int i = 0; i < 256; ++i)
            tables[slice][i] = nextTableValue(tables[slice - 1][i]);
    }
}

quint32 littleEndianWord(const uchar *bytes)
{
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 |
           quint32(bytes[3]) << 24;
}

quint32 sliceLookup(int firstSlice, quint32 word)
{
    return tables[firstSlice][word & 0xFF] ^ tables[firstSlice - 1][(word >> 8) & 0xFF] ^
           tables[firstSlice - 2][(word >> 16) & 0xFF] ^ tables[firstSlice - 3][word >> 24];
}

quint32 foldByteAtATime(quint32 running, const uchar *bytes, quint64 length)
{
    for (quint64 i = 0; i < length; ++i)
        running = (running >> 8) ^ tables[0][(running & 0xFF) ^ bytes[i]];
    return running;
}

quint32 foldBySlices(quint32 running, const uchar *bytes, quint64 length)
{
    for (; length >= 16; bytes += 16, length -= 16) {
        running = sliceLookup(15, littleEndianWord(bytes) ^ running) ^
                  sliceLookup(11, littleEndianWord(bytes + 4)) ^
                  sliceLookup(7, littleEndianWord(bytes + 8)) ^
                  sliceLookup(3, littleEndianWord(bytes + 12));
    }
    return foldByteAtATime(running, bytes, length);
}

#if ZQ_CRC32_CARRYLESS

// Below this the set-up of the four lanes costs more than the tables.
constexpr quint64 carrylessMinimum = 128;

// The multipliers that move a 128-bit lane forward by a distance of d bits: x^(d+32) for its low
// half and x^(d-32) for its high half, modulo the polynomial, in the reflected bit order of the
// data with one bit of room for the product.
struct FoldConstants
{
    __m128i byFourLanes; // d = 512
    __m128i byOneLane;   // d = 128
};
FoldConstants foldConstants;

quint32 xPowerModPolynomial(int exponent)
{
    quint32 remainder = 1;
    for (int i = 0; i < exponent; ++i)
        remainder = (remainder << 1) ^ ((remainder & 0x80000000) ? polynomial : 0);
    return remainder;
}

long long foldMultiplier(int exponent)
{
    return static_cast<long long>(quint64(zqCrc32::reflectBits(xPowerModPolynomial(exponent), 32))
                                  << 1);
}

__m128i foldConstantsFor(int distanceBits)
{
    return _mm_set_epi64x(foldMultiplier(distanceBits - 32), foldMultiplier(distanceBits + 32));
}

void buildFoldConstants()
{
    foldConstants.byFourLanes = foldConstantsFor(512);
    foldConstants.byOneLane = foldConstantsFor(128);
}

bool carrylessAvailable()
{
    return __builtin_cpu_supports("pclmul");
}

__attribute__((target("pclmul"))) __m128i foldLane(__m128i lane, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__m128i loadLane(const uchar *bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
}

// Folds a multiple of 16 bytes, at least 64. The running value enters as the first four bytes of
// data would; the 16 bytes left after folding are congruent to the whole input and go through the
// table from a running value of 0.
__attribute__((target("pclmul"))) quint32 foldCarryless(quint32 running, const uchar *bytes,
                                                        quint64 length)
{
    __m128i lanes[4];
    for (int i = 0; i < 4; ++i)
        lanes[i] = loadLane(bytes + 16 * i);
    lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(static_cast<int>(running)));
    bytes += 64;
    length -= 64;

    for (; length >= 64; bytes += 64, length -= 64) {
        for (int i = 0; i < 4; ++i)
            lanes[i] = foldLane(lanes[i], foldConstants.byFourLanes, loadLane(bytes + 16 * i));
    }

    __m128i lane = lanes[0];
    for (int i = 1; i < 4; ++i)
        lane = foldLane(lane, foldConstants.byOneLane, lanes[i]);
    for (; length >= 16; bytes += 16, length -= 16)
        lane = foldLane(lane, foldConstants.byOneLane, loadLane(bytes));

    uchar rest[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rest), lane);
    return foldBySlices(0, rest, sizeof rest);
}

#else

constexpr quint64 carrylessMinimum = 0;

void buildFoldConstants() {}

bool carrylessAvailable()
{
    return false;
}

quint32 foldCarryless(quint32 running, const uchar *, quint64)
{
    return running;
}

#endif

bool useCarryless(quint64 length)
{
    return carrylessAllowed && length >= carrylessMinimum && carrylessAvailable();
}

void ensureTable()
{
    if (!tableBuilt)
        zqCrc32::crc32BuildTable();
}

// The reasons carry the text of the last Windows error, which the caller takes before any other
// call.
QString openFailureText()
{
    return QStringLiteral("Unable to open input file: ") + errorTextW(-1).toQString() +
           QLatin1Char('.');
}

QString readFailureText()
{
    return QStringLiteral("Unable to read input file: ") + errorTextW(-1).toQString() +
           QLatin1Char('.');
}

void setErrorText(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

} // namespace

namespace zqCrc32 {

quint32 reflectBits(quint32 value, int bitCount)
{
    quint32 result = 0;
    for (int bit = 0; bit < bitCount; ++bit) {
        if (value & (quint32(1) << bit))
            result |= quint32(1) << (bitCount - 1 - bit);
    }
    return result;
}

void crc32BuildTable()
{
    for (quint32 i = 0; i < 256; ++i) {
        quint32 r = reflectBits(i, 8) << 24;
        for (int step = 0; step < 8; ++step)
            r = (r << 1) ^ ((r & 0x80000000) ? polynomial : 0);
        tables[0][i] = reflectBits(r, 32);
    }
    buildSliceTables();
    buildFoldConstants();
    tableBuilt = true;
}

bool crc32TableBuilt()
{
    return tableBuilt;
}

const quint32 *crc32Table()
{
    return tables[0];
}

void crc32Update(quint32 *running, const char *data, quint64 length)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    quint32 value = *running;
    if (useCarryless(length)) {
        const quint64 folded = length & ~quint64(15);
        value = foldCarryless(value, bytes, folded);
        bytes += folded;
        length -= folded;
    }
    *running = foldBySlices(value, bytes, length);
}

bool crc32AllowCarrylessMultiply(bool allowed)
{
    carrylessAllowed = allowed;
    return carrylessAllowed && carrylessAvailable();
}

} // namespace zqCrc32

quint32 calcCrc32(const char *data, const qint64 *length)
{
    ensureTable();
    quint32 running = 0xFFFFFFFF;
    if (length && *length > 0)
        zqCrc32::crc32Update(&running, data, static_cast<quint64>(*length));
    return ~running;
}

CCrc32::CCrc32()
{
    ensureTable();
}

void CCrc32::update(const char *data, qint64 length)
{
    if (length > 0)
        zqCrc32::crc32Update(&m_running, data, static_cast<quint64>(length));
}

namespace {

// Unknown (negative) when the file does not tell it: then the reading goes on until a read finds
// nothing.
qint64 sizeOfOpenFile(HANDLE file)
{
    LARGE_INTEGER size = {};
    return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// The CRC-32 of what the reader reads, to its end.
bool sumOfBlocks(zqFileOperations::BlockReader &reader, quint32 *crc, QString *errorText)
{
    std::unique_ptr<char[]> block(new (std::nothrow) char[fileBlockSize]);
    if (!block) {
        setErrorText(errorText, QStringLiteral("No memory left."));
        return false;
    }
    CCrc32 sum;
    DWORD count = 0;
    bool read = false;
    while ((read = reader.read(block.get(), fileBlockSize, &count)) && count > 0)
        sum.update(block.get(), static_cast<qint64>(count));
    if (!read) {
        setErrorText(errorText, readFailureText());
        return false;
    }
    setErrorText(errorText, QString());
    *crc = sum.value();
    return true;
}

} // namespace

bool fileCrc32(const QString &path, quint32 *crc, QString *errorText)
{
    return fileCrc32(path, -1, crc, errorText);
}

// A negative size: the file is asked for its size once it is open.
bool fileCrc32(const QString &path, qint64 size, quint32 *crc, QString *errorText)
{
    // A path too long for the wide form is refused (error 206), never cut into another file's.
    CFixedStringW500 storage;
    const WCHAR *name = zqFileOperations::win32Path(path, storage);
    if (!name) {
        setErrorText(errorText, openFailureText());
        return false;
    }
    const HANDLE file = zqFileOperations::openToRead(name);
    if (file == INVALID_HANDLE_VALUE) {
        setErrorText(errorText, openFailureText());
        return false;
    }
    const bool summed = openFileCrc32(file, size, crc, errorText);
    CloseHandle(file);
    return summed;
}

bool openFileCrc32(HANDLE file, qint64 size, quint32 *crc, QString *errorText)
{
    zqFileOperations::BlockReader reader(file, size < 0 ? sizeOfOpenFile(file) : size);
    return sumOfBlocks(reader, crc, errorText);
}

bool listedFileCrc32(HANDLE file, qint64 listedSize, quint32 *crc, bool *sizeDiffers)
{
    using zqFileOperations::BlockReader;
    BlockReader reader(file, listedSize, BlockReader::SizeRule::AsListed);
    quint32 sum = 0;
    *sizeDiffers = false;
    if (!sumOfBlocks(reader, &sum, nullptr))
        return false;
    *sizeDiffers = reader.sizeDiffers();
    if (*sizeDiffers)
        return false;
    *crc = sum;
    return true;
}
