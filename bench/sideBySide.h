// Rounds of ours against a reference, timed one right after the other so that both meet the same
// load on the machine, and the line that reports them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct SideBySide
{
    double oursSeconds = 0; // medians over the rounds
    double referenceSeconds = 0;
    double ratio = 0; // median of reference / ours per round: above 1 means ours is faster
};

namespace zqBench {

template<class Work>
double secondsOf(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The number of rounds: the first argument of the program, or 7.
inline int roundsFromArguments(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    return std::max(rounds, 1);
}

} // namespace zqBench

// Which of the two goes first alternates, so that neither always finds the caches warmed by the
// other.
template<class Ours, class Reference>
SideBySide measureSideBySide(int rounds, Ours &&ours, Reference &&reference)
{
    std::vector<double> oursTimes, referenceTimes, ratios;
    for (int round = 0; round < rounds; ++round) {
        double oursTime, referenceTime;
        if (round % 2 == 0) {
            oursTime = zqBench::secondsOf(ours);
            referenceTime = zqBench::secondsOf(reference);
        } else {
            referenceTime = zqBench::secondsOf(reference);
            oursTime = zqBench::secondsOf(ours);
        }
        oursTimes.push_back(oursTime);
        referenceTimes.push_back(referenceTime);
        ratios.push_back(referenceTime / oursTime);
    }
    return { zqBench::median(oursTimes), zqBench::median(referenceTimes), zqBench::median(ratios) };
}

// e.g. "crc32 vs zlib: 1.12x (ours 0.21 s, zlib 0.24 s)"
inline void printSideBySide(const char *topic, const char *reference, const SideBySide &result)
{
    std::printf("%s vs %s: %.2fx (ours %.3f s, %s %.3f s)\n", topic, reference, result.ratio,
                result.oursSeconds, reference, result.referenceSeconds);
    std::fflush(stdout);
}
