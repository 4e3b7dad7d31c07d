#include "faults.h"
#include "errors.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace zqFaults {

// Total of all four rule lists, written only by publishCount while the mutex is held; the inline
// checks only test it against zero.
std::atomic<int> ruleCount{ 0 };

namespace {

struct CallRule
{
    std::string callName;
    std::u32string pathPart;
    DWORD error = ERROR_SUCCESS;
    // -1 fails without end; a positive count is decremented on each failure and the rule is erased
    // when it reaches zero.
    int times = -1;
};

struct PauseRule
{
    std::string callName;
    std::u32string pathPart;
    // How many matching calls still pass before the pause is due.
    int skip = 0;
    std::function<void()> pause;
};

struct StreamRule
{
    std::u32string pathPart;
    uint64_t bytes = 0;
    DWORD error = ERROR_SUCCESS;
    // True limits writes, false limits reads.
    bool onWrites = true;
};

struct ReparseRule
{
    std::u32string pathEnd;
    DWORD tag = 0;
};

struct Rules
{
    std::mutex mutex;
    std::vector<CallRule> calls;
    std::vector<PauseRule> pauses;
    std::vector<StreamRule> streams;
    std::vector<ReparseRule> reparsePoints;

    void publishCount()
    {
        // Relaxed is enough: the count only gates the lookup, and the rules themselves are always
        // read under the mutex.
        ruleCount.store(static_cast<int>(calls.size() + pauses.size() + streams.size() +
                                         reparsePoints.size()),
                        std::memory_order_relaxed);
    }
};

Rules &rules()
{
    // A function-local static, so it is built on first use with thread-safe initialisation.
    static Rules instance;
    return instance;
}

std::u32string comparable(std::u16string path)
{
    // Separators become '\' before folding, so "a/b" and "a\b" give the same comparable string.
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return ZqStandin::foldedForComparison(ZqStandin::utf8FromUtf16(path));
}

bool pathMatches(const std::u32string &path, const std::u32string &part)
{
    // An empty part matches every path.
    return part.empty() || path.find(part) != std::u32string::npos;
}

bool pathEndsWith(std::u32string path, const std::u32string &end)
{
    // Trailing separators are dropped first, so a folder written with a final '\' still matches
    // its name.
    while (!path.empty() && path.back() == U'\\')
        path.pop_back();
    return path.size() >= end.size() &&
           path.compare(path.size() - end.size(), end.size(), end) == 0;
}

void addStreamRule(const std::u16string &pathPart, uint64_t bytes, DWORD error, bool onWrites)
{
    Rules &all = rules();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.streams.push_back({ comparable(pathPart), bytes, error, onWrites });
    all.publishCount();
}

} // namespace

void failCall(const char *callName, const std::u16string &pathPart, DWORD error, int times)
{
    // A rule that fails zero times is not stored; every negative count becomes -1.
    if (!callName || times == 0)
        return;
    Rules &all = rules();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.calls.push_back({ callName, comparable(pathPart), error, times < 0 ? -1 : times });
    all.publishCount();
}

void pauseBefore(const char *callName, const std::u16string &pathPart, std::function<void()> pause,
                 int skip)
{
    if (!callName || !pause)
        return;
    Rules &all = rules();
    std::lock_guard<std::mutex> lock(all.mutex);
    // A negative skip counts as 0.
    all.pauses.push_back({ callName, comparable(pathPart), skip < 0 ? 0 : skip, std::move(pause) });
    all.publishCount();
}

void failWriteAfter(const std::u16string &pathPart, uint64_t bytes, DWORD error)
{
    addStreamRule(pathPart, bytes, error, true);
}

void failReadAfter(const std::u16string &pathPart, uint64_t bytes, DWORD error)
{
    addStreamRule(pathPart, bytes, error, false);
}

void presentAsReparsePoint(const std::u16string &pathEnd, DWORD tag)
{
    Rules &all = rules();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.reparsePoints.push_back({ comparable(pathEnd), tag });
    all.publishCount();
}

void clear()
{
    Rules &all = rules();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.calls.clear();
    all.pauses.clear();
    all.streams.clear();
    all.reparsePoints.clear();
    all.publishCount();
}

namespace {

// The pause that is due for this call, taken out of the rules; an empty function when none is.
std::function<void()> duePause(const char *callName, const std::u32string &comparablePath)
{
    Rules &all = rules();
    std::lock_guard<std::mutex> lock(all.mutex);
    // Only the first matching rule is looked at, so a later rule for the same call and path waits
    // until this one is erased.
    const auto rule = std::find_if(all.pauses.begin(), all.pauses.end(), [&](const PauseRule &r) {
        return r.callName == callName && pathMatches(comparablePath, r.pathPart);
    });
    if (rule == all.pauses.end())
        return std::function<void()>();
    // With skip 2, the first two matching calls each decrement it and get no pause; the third
    // takes the pause.
    if (rule->skip > 0) {
        --rule->skip;
        return std::function<void()>();
    }
    std::function<void()> pause = std::move(rule->pause);
    all.pauses.erase(rule);
    all.publishCount();
    return pause;
}

} // namespace

bool injectedCallFailure(const char *callName, const WCHAR *path)
{
    const std::u32string comparablePath = comparable(ZqStandin::utf16FromPointer(path));
    if (const std::function<void()> pause = duePause(callName, comparablePath)) {
        // Whatever the pause did, the interrupted call keeps the last error it starts with.
        const DWORD lastError = GetLastError();
        pause();
        SetLastError(lastError);
    }
    DWORD error = ERROR_SUCCESS;
    {
        Rules &all = rules();
        std::lock_guard<std::mutex> lock(all.mutex);
        const auto rule = std::find_if(all.calls.begin(), all.calls.end(), [&](const CallRule &r) {
            return r.callName == callName && pathMatches(comparablePath, r.pathPart);
        });
        if (rule == all.calls.end())
            return false;
        error = rule->error;
        // A times of -1 never reaches this branch's erase; a times of 1 is erased at its first
        // use.
        if (rule->times > 0 && --rule->times == 0) {
            all.calls.erase(rule);
            all.publishCount();
        }
    }
    SetLastError(error);
    return true;
}

DWORD injectedReparseTag(const WCHAR *folder, const WCHAR *name)
{
    std::u16string path = ZqStandin::utf16FromPointer(folder);
    if (name)
        path += ZqStandin::utf16FromPointer(name);
    const std::u32string comparablePath = comparable(path);
    Rules &all = rules();
    std::lock_guard<std::mutex> lock(all.mutex);
    // The first rule whose end matches gives the tag.
    for (const ReparseRule &rule : all.reparsePoints) {
        if (pathEndsWith(comparablePath, rule.pathEnd))
            return rule.tag;
    }
    return 0;
}

StreamFaults injectedStreamFaults(const WCHAR *path)
{
    const std::u32string comparablePath = comparable(ZqStandin::utf16FromPointer(path));
    StreamFaults faults;
    bool readSet = false;
    bool writeSet = false;
    Rules &all = rules();
    std::lock_guard<std::mutex> lock(all.mutex);
    // The first matching write rule and the first matching read rule are taken independently; any
    // limit without a rule stays UINT64_MAX.
    for (const StreamRule &rule : all.streams) {
        if (!pathMatches(comparablePath, rule.pathPart))
            continue;
        if (rule.onWrites && !writeSet) {
            faults.writeLimit = rule.bytes;
            faults.writeError = rule.error;
            writeSet = true;
        } else if (!rule.onWrites && !readSet) {
            faults.readLimit = rule.bytes;
            faults.readError = rule.error;
            readSet = true;
        }
    }
    return faults;
}

} // namespace zqFaults
