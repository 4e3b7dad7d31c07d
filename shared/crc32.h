// The CRC-32 of zlib, PKZIP and Ethernet (reflected polynomial 0x04C11DB7, initial value
// 0xFFFFFFFF, final complement) with which package files are checked against "zqs.dat".
#pragma once

#include "platform/win32.h"

#include <QString>
#include <QtGlobal>

// The CRC-32 of *length bytes at data. A negative length counts as no bytes and gives 0, the CRC
// of an empty buffer. Callers keep the result in a signed 32-bit field; the bits are the same.
quint32 calcCrc32(const char *data, const qint64 *length);

// The same CRC over bytes that arrive in parts: update() with each part in order, then value().
// Parts may have any length; the value equals calcCrc32 over all the parts joined.
class CCrc32
{
public:
    CCrc32();

    void update(const char *data, qint64 length);
    quint32 value() const { return ~m_running; }

private:
    quint32 m_running = 0xFFFFFFFF;
};

// The CRC-32 of the whole file at the Windows path, read in blocks of 1 MiB, so that no file is
// ever held in memory at once. On success *crc receives the value and errorText (when given) is
// cleared. When the file cannot be opened or read, the result is false, *crc keeps its value and
// errorText receives the reason.
bool fileCrc32(const QString &path, quint32 *crc, QString *errorText = nullptr);
// The same for a file whose size is known to be size now, as one this program has just written:
// the reading stops there without asking the file its size, unless a read shows that it changed.
// A negative size is none known.
bool fileCrc32(const QString &path, qint64 size, quint32 *crc, QString *errorText = nullptr);
// The same for a file open for reading, from the start, which stays open; a negative size is asked
// of the file.
bool openFileCrc32(HANDLE file, qint64 size, quint32 *crc, QString *errorText = nullptr);
// The same for an open file whose size a listing of its folder gave (0 or more), which it must
// still have: false with *sizeDiffers set when it holds another number of bytes, as one changed
// since the listing does, and false with it clear when a read fails. *crc is set only on success.
bool listedFileCrc32(HANDLE file, qint64 listedSize, quint32 *crc, bool *sizeDiffers);

namespace zqCrc32 {

// The steps that carry calcCrc32, open to tests.

// The low bitCount bits of value in reverse order; the other bits of the result are 0.
quint32 reflectBits(quint32 value, int bitCount);

// Fills the lookup table and sets the flag that calcCrc32 tests.
void crc32BuildTable();
bool crc32TableBuilt();
// The 256 entries of the byte-at-a-time table; valid once the table is built.
const quint32 *crc32Table();

// Folds length bytes into the running value; the table must be built.
void crc32Update(quint32 *running, const char *data, quint64 length);

// Whether crc32Update may use the processor's carry-less multiplication where it has one; on by
// default. Tests switch it off to reach the tables on any length. Returns whether carry-less
// multiplication is in use afterwards (never on a processor or a build without it).
bool crc32AllowCarrylessMultiply(bool allowed);

} // namespace zqCrc32
