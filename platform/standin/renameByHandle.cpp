#include "renameByHandle.h"

#include "errors.h"

#include <cstddef>
#include <string>

namespace {

// "\??\UNC\srv\x" and "\??\C:\x" name what "\\?\UNC\srv\x" and "\\?\C:\x" name; the stand-in's
// own rooted form ("\tmp\x"), which has no drive, stays as it is behind the prefix.
std::u16string windowsFormOf(const std::u16string &name)
{
    if (name.compare(0, 4, u"\\??\\") != 0)
        return name;
    const std::u16string rest = name.substr(4);
    if (!rest.empty() && rest[0] == u'\\')
        return rest;
    return u"\\\\?\\" + rest;
}

BOOL failWith(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace

BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS informationClass,
                                LPVOID information, DWORD bufferSize)
{
    if (informationClass != FileRenameInfo || !information)
        return failWith(ERROR_INVALID_PARAMETER);
    if (bufferSize < sizeof(FILE_RENAME_INFO))
        return failWith(ERROR_BAD_LENGTH);
    const auto *rename = static_cast<const FILE_RENAME_INFO *>(information);
    const std::size_t nameOffset = offsetof(FILE_RENAME_INFO, FileName);
    // FileNameLength counts bytes, so it must be even, and the name must end within bufferSize.
    if (rename->RootDirectory || rename->FileNameLength == 0 || rename->FileNameLength % 2 ||
        rename->FileNameLength > bufferSize - nameOffset)
        return failWith(ERROR_INVALID_PARAMETER);
    const std::u16string name(rename->FileName, rename->FileNameLength / 2);
    // An embedded terminator would cut the name short once it is passed on as a C string.
    if (name.find(u'\0') != std::u16string::npos)
        return failWith(ERROR_INVALID_PARAMETER);
    return ZqStandin::renameOpenFile(file, windowsFormOf(name).c_str(),
                                     rename->ReplaceIfExists != 0);
}
