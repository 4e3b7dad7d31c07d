// The sleep report that benchmarks read: a program that sleeps with ZQSETUP_SLEEP_REPORT set
// appends what it slept when it exits. Each case runs the sleeping program as a child process,
// since the report is written only at exit.
#include "platform/win32.h"
#include "testHarness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const char reportVariable[] = "ZQSETUP_SLEEP_REPORT";

class ReportFile
{
public:
    ReportFile()
    {
        char pattern[] = "/tmp/zqSleepReportXXXXXX";
        const char *made = mkdtemp(pattern);
        m_folder = made ? made : "";
        m_path = m_folder + "/slept.txt";
    }

    ~ReportFile()
    {
        unlink(m_path.c_str());
        rmdir(m_folder.c_str());
    }

    const std::string &path() const { return m_path; }

    bool exists() const { return access(m_path.c_str(), F_OK) == 0; }

    std::vector<long long> lines() const
    {
        std::vector<long long> values;
        std::ifstream stream(m_path);
        std::string line;
        while (std::getline(stream, line)) {
            std::istringstream reader(line);
            long long value = -1;
            reader >> value;
            values.push_back(reader && reader.eof() ? value : -1);
        }
        return values;
    }

private:
    std::string m_folder;
    std::string m_path;
};

// Runs a child that sleeps the given times with the report variable set to reportPath (or unset
// when it is null) and leaves through exit(), as a program's main does. True when it exited with 0.
bool runSleepingChild(const char *reportPath, const std::vector<DWORD> &sleeps)
{
    fflush(nullptr); // a buffer still full would be written twice, once by each process
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (reportPath)
            setenv(reportVariable, reportPath, 1);
        else
            unsetenv(reportVariable);
        for (const DWORD milliseconds : sleeps)
            Sleep(milliseconds);
        exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

ZQ_TEST(sleepReportHoldsAtLeastTheTimeSlept)
{
    ReportFile report;
    CHECK(runSleepingChild(report.path().c_str(), { 20, 15, 25 }));
    const std::vector<long long> lines = report.lines();
    CHECK_EQUAL(lines.size(), 1u);
    if (!lines.empty())
        CHECK(lines.front() >= 60);
}

ZQ_TEST(sleepReportAppendsOneLinePerProgram)
{
    ReportFile report;
    CHECK(runSleepingChild(report.path().c_str(), { 10 }));
    CHECK(runSleepingChild(report.path().c_str(), { 30 }));
    const std::vector<long long> lines = report.lines();
    CHECK_EQUAL(lines.size(), 2u);
    if (lines.size() == 2) {
        CHECK(lines[0] >= 10);
        CHECK(lines[1] >= 30);
    }
}

ZQ_TEST(sleepWithoutReportVariableWritesNothing)
{
    ReportFile report;
    CHECK(runSleepingChild(nullptr, { 5 }));
    CHECK(!report.exists());
}

ZQ_TEST(programThatNeverSleptWritesNoReport)
{
    ReportFile report;
    CHECK(runSleepingChild(report.path().c_str(), {}));
    CHECK(!report.exists());
}
