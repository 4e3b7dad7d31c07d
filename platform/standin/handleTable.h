// The stand-in's handles of one kind: the values it hands out and what stands behind each. Not part
// of the Win32 surface: only the stand-in's own sources include it.
#pragma once

#include "types.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace ZqStandin {

// Values are multiples of 4 from firstValue on, as Windows hands out, and never one still open;
// each kind starts far from the others so that no kind's handle reaches another's entry.
template<typename Entry>
class HandleTable
{
public:
    explicit HandleTable(uintptr_t firstValue)
        : m_firstValue(firstValue)
        , m_next(firstValue)
    {}

    HANDLE add(Entry entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        uintptr_t value = 0;
        do {
            value = m_next;
            m_next = m_next + 4 < m_firstValue ? m_firstValue : m_next + 4;
        } while (m_entries.count(value));
        m_entries.emplace(value, std::move(entry));
        return reinterpret_cast<HANDLE>(value);
    }

    // Runs use on the entry while no other thread can close it.
    template<typename Use>
    bool use(HANDLE handle, Use use)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto entry = m_entries.find(reinterpret_cast<uintptr_t>(handle));
        if (entry == m_entries.end())
            return false;
        use(entry->second);
        return true;
    }

    // The entry leaves the table into *taken, whose owner ends it outside the lock.
    bool take(HANDLE handle, Entry *taken)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto entry = m_entries.find(reinterpret_cast<uintptr_t>(handle));
        if (entry == m_entries.end())
            return false;
        *taken = std::move(entry->second);
        m_entries.erase(entry);
        return true;
    }

private:
    const uintptr_t m_firstValue;
    std::mutex m_mutex;
    std::unordered_map<uintptr_t, Entry> m_entries;
    uintptr_t m_next;
};

} // namespace ZqStandin
