// calcCrc32 against zlib's crc32() over one buffer of 256 MiB of random bytes.
#include "sideBySide.h"

#include "shared/crc32.h"

#include <QRandomGenerator>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// 256 << 20 is 268,435,456 bytes, a whole number of the 64 KiB chunks (16,384 words of 4 bytes)
// that randomBuffer fills. The last memcpy therefore ends exactly at the end of the buffer.
constexpr qint64 bufferSize = qint64(256) << 20;

std::vector<char> randomBuffer()
{
    std::vector<char> buffer(bufferSize);
    // A fixed seed gives the same buffer on every run.
    QRandomGenerator generator(20240607);
    quint32 words[16384];
    for (size_t done = 0; done < buffer.size(); done += sizeof words) {
        generator.fillRange(words);
        std::memcpy(buffer.data() + done, words, sizeof words);
    }
    return buffer;
}

quint32 zlibCrc32(const std::vector<char> &buffer)
{
    // zlib's length is an unsigned int; 256 MiB fits in one call.
    return static_cast<quint32>(crc32(crc32(0L, Z_NULL, 0),
                                      reinterpret_cast<const Bytef *>(buffer.data()),
                                      static_cast<uInt>(buffer.size())));
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = zqBench::roundsFromArguments(argc, argv);
    const std::vector<char> buffer = randomBuffer();
    const qint64 length = static_cast<qint64>(buffer.size());

    // Both results live outside the timed lambdas, so the calls cannot be dropped and the last
    // round's values can be compared afterwards.
    quint32 ours = 0, reference = 0;
    const SideBySide result = measureSideBySide(
            rounds, [&] { ours = calcCrc32(buffer.data(), &length); },
            [&] { reference = zlibCrc32(buffer); });
    // A speed figure is printed only when both sides agree on the checksum.
    if (ours != reference) {
        std::fprintf(stderr, "crc32: ours %08x differs from zlib's %08x\n", ours, reference);
        return 1;
    }
    printSideBySide("crc32", "zlib", result);
    return 0;
}
