// A fresh folder under the temporary folder for the file tests, made, filled and removed through
// the Win32 names alone, so that the same tests run against the stand-in and against Windows.
#pragma once

#include "platform/win32.h"

#include <string>

using WideString = std::basic_string<WCHAR>;

// Each byte becomes one WCHAR of the same value, so only ASCII text keeps its meaning.
inline WideString widened(const char *ascii)
{
    WideString text;
    for (; *ascii; ++ascii)
        text.push_back(static_cast<WCHAR>(static_cast<unsigned char>(*ascii)));
    return text;
}

// The bytes of a file as they are on disk (binary mode); empty when it cannot be read.
inline std::string fileBytes(const WideString &path)
{
    // A file that cannot be opened and an empty file both give an empty string.
    std::string bytes;
    FILE *stream = nullptr;
    if (_wfopen_s(&stream, path.c_str(), ZQ_W("rb")) != 0)
        return bytes;
    char block[4096];
    size_t count = 0;
    while ((count = fread(block, 1, sizeof block, stream)) > 0)
        bytes.append(block, count);
    fclose(stream);
    return bytes;
}

// Any _wfopen_s mode may be passed; text modes such as "w" write each '\n' as "\r\n".
inline bool writeBytes(const WideString &path, const std::string &bytes,
                       const WCHAR *mode = ZQ_W("wb"))
{
    FILE *stream = nullptr;
    if (_wfopen_s(&stream, path.c_str(), mode) != 0)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    // The stream is closed even after a short write; true needs every byte written and a
    // successful close.
    return fclose(stream) == 0 && written;
}

// True for folders as well as files; any failure, not only a missing name, reads as absent.
inline bool exists(const WideString &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class ScratchFolder
{
public:
    // When no folder can be made, m_path stays empty, isValid reports false and the destructor
    // removes nothing.
    ScratchFolder()
    {
        WCHAR temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        // 0 means the call failed, and a length above MAX_PATH means the buffer was too small.
        if (length == 0 || length > MAX_PATH)
            return;
        // The serial keeps folders made within the same millisecond apart: a tick count of 5000
        // and serial 3 give 5000 × 1000 + 3 = 5000003.
        static unsigned serial = 0;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const unsigned long long stamp = GetTickCount64() * 1000 + ++serial;
            const WideString candidate = WideString(temp, length) + ZQ_W("zqFiles") +
                                         widened(std::to_string(stamp).c_str());
            if (CreateDirectoryW(candidate.c_str(), nullptr)) {
                m_path = candidate;
                return;
            }
            // Only a name already taken is retried; any other failure gives up.
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                return;
        }
    }

    ~ScratchFolder()
    {
        if (!m_path.empty())
            removeTree(m_path);
    }

    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const { return !m_path.empty(); }
    const WideString &path() const { return m_path; }
    // Joins with one '\'; relative may itself hold '\' to reach deeper names.
    WideString path(const WCHAR *relative) const { return m_path + WCHAR('\\') + relative; }

    bool makeFolder(const WCHAR *relative) const
    {
        return CreateDirectoryW(path(relative).c_str(), nullptr) != FALSE;
    }

    bool makeFile(const WCHAR *relative, const std::string &bytes = std::string()) const
    {
        return writeBytes(path(relative), bytes);
    }

private:
    static void removeTree(const WideString &folder)
    {
        WIN32_FIND_DATAW entry;
        const HANDLE search = FindFirstFileW((folder + ZQ_W("\\*")).c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const WideString name = entry.cFileName;
                if (name == ZQ_W(".") || name == ZQ_W(".."))
                    continue;
                const WideString child = folder + WCHAR('\\') + name;
                // The attributes are reset first because DeleteFileW refuses a read-only file.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                // A folder that is a reparse point is not descended into, so only the link goes.
                // DeleteFileW fails on such a folder, and RemoveDirectoryW is then tried.
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    removeTree(child);
                else if (!DeleteFileW(child.c_str()))
                    RemoveDirectoryW(child.c_str());
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        // Failures are ignored; an entry that could not be removed leaves the folder in place.
        RemoveDirectoryW(folder.c_str());
    }

    WideString m_path;
};
