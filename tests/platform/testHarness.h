// A harness small enough to build anywhere the Win32 surface does, mingw and Wine included: no
// Qt, only the standard library. A test is a function; it fails when any of its checks does.
#pragma once

#include <cstdio>
#include <vector>

struct ZqTestCase
{
    const char *name;
    void (*function)();
};

inline std::vector<ZqTestCase> &zqTestCases()
{
    static std::vector<ZqTestCase> cases;
    return cases;
}

inline int &zqFailedChecks()
{
    static int count = 0;
    return count;
}

struct ZqTestRegistrar
{
    ZqTestRegistrar(const char *name, void (*function)())
    {
        zqTestCases().push_back({name, function});
    }
};

inline bool zqCheck(bool passed, const char *expression, const char *file, int line)
{
    if (!passed) {
        ++zqFailedChecks();
        std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, expression);
    }
    return passed;
}

#define ZQ_TEST(name)                                                                              \
    static void name();                                                                            \
    static const ZqTestRegistrar name##Registrar(#name, name);                                     \
    static void name()

// Records a failure and goes on, so that one run shows every broken check of a test.
#define CHECK(condition) zqCheck(static_cast<bool>(condition), #condition, __FILE__, __LINE__)

#define CHECK_EQUAL(actual, expected)                                                              \
    zqCheck((actual) == (expected), #actual " == " #expected, __FILE__, __LINE__)

// Runs every test and prints the one summary line; the exit code tells whether all passed.
inline int zqRunTests()
{
    int passed = 0;
    int failed = 0;
    for (const ZqTestCase &test : zqTestCases()) {
        const int before = zqFailedChecks();
        test.function();
        if (zqFailedChecks() == before) {
            ++passed;
        } else {
            ++failed;
            std::fprintf(stderr, "FAIL: %s\n", test.name);
        }
    }
    std::fflush(stderr);
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout); // the line must be out before any checker that ends the process runs
    return failed == 0 ? 0 : 1;
}
