// Symbolic links as the file calls find them: the link itself where Windows looks at the reparse
// point (attributes, deletion), what it leads to where Windows follows it (opening, the read-only
// attribute), and a link that leads nowhere. Links are made on the host, so this is the stand-in's
// alone.
#include "fileCalls.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the host path of a scratch entry so that POSIX calls such as symlink and lstat act on the
// same entries as the file calls.
std::string hostPathOf(const WideString &path)
{
    return zqHostPathNarrow(path.c_str(), nullptr);
}

DWORD attributesFailure(const WideString &path)
{
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
}

// The flags default to 0 rather than FILE_ATTRIBUTE_NORMAL, which lets the folder-link test pass
// FILE_FLAG_BACKUP_SEMANTICS.
DWORD openFailure(const WideString &path, DWORD access, DWORD disposition, DWORD flags = 0)
{
    const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

// lstat does not follow the link, so this tells whether the entry itself is still a link after
// calls that followed or refused it.
bool isLink(const WideString &path)
{
    struct stat status;
    return lstat(hostPathOf(path).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

// Wine, run as root, writes read-only files; Windows and the stand-in refuse.
ZQ_TEST(aReadOnlyFileFoundInAnotherCaseIsNotWritten)
{
    // Three ways of writing reach the read-only file under other spellings: an append stream, an
    // overwriting copy and a write open, and each must be refused.
    ScratchFolder scratch;
    const WideString locked = scratch.path(ZQ_W("Locked.txt"));
    CHECK(scratch.makeFile(ZQ_W("Locked.txt"), "locked"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "source"));
    CHECK(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    const StreamOpen open = tryOpen(scratch.path(ZQ_W("LOCKED.txt")), ZQ_W("ab"));
    CHECK_EQUAL(open.result, EACCES);
    CHECK_EQUAL(open.lastError, ERROR_ACCESS_DENIED);
    // bFailIfExists is FALSE, so the copy would overwrite the file; the refusal can only come from
    // the read-only bit.
    CHECK_EQUAL(failureOf(CopyFileW(scratch.path(ZQ_W("source.txt")).c_str(),
                                    scratch.path(ZQ_W("locked.TXT")).c_str(), FALSE)),
                ERROR_ACCESS_DENIED);
    CHECK_EQUAL(openFailure(scratch.path(ZQ_W("lOCKED.TXT")), GENERIC_WRITE, OPEN_EXISTING),
                ERROR_ACCESS_DENIED);
    CHECK(fileBytes(locked) == "locked");
}

ZQ_TEST(aLinkThatLeadsNowhereIsAReparsePointWithNothingBehindIt)
{
    ScratchFolder scratch;
    // The relative target "nothing" does not exist in the scratch folder, so the link dangles from
    // the start.
    CHECK(symlink("nothing", (hostPathOf(scratch.path()) + "/gone").c_str()) == 0);
    const WideString link = scratch.path(ZQ_W("gone"));

    // Attributes describe the link itself: exactly FILE_ATTRIBUTE_REPARSE_POINT with no other bit,
    // under either spelling.
    CHECK_EQUAL(GetFileAttributesW(link.c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
    CHECK_EQUAL(GetFileAttributesW(scratch.path(ZQ_W("GONE")).c_str()),
                FILE_ATTRIBUTE_REPARSE_POINT);
    // Setting attributes and opening follow the link and find nothing behind it, while
    // CreateDirectoryW sees only that the name is taken.
    CHECK_EQUAL(failureOf(SetFileAttributesW(link.c_str(), FILE_ATTRIBUTE_READONLY)),
                ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(openFailure(link, GENERIC_READ, OPEN_EXISTING), ERROR_FILE_NOT_FOUND);
    const StreamOpen open = tryOpen(link, ZQ_W("rb"));
    CHECK_EQUAL(open.result, ENOENT);
    CHECK_EQUAL(open.lastError, ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(failureOf(CreateDirectoryW(link.c_str(), nullptr)), ERROR_ALREADY_EXISTS);
    // None of the calls above replaced or removed the link.
    CHECK(isLink(link));

    CHECK(DeleteFileW(link.c_str()));
    CHECK_EQUAL(attributesFailure(link), ERROR_FILE_NOT_FOUND);
}

ZQ_TEST(callsThatFollowALinkAnswerForWhatItLeadsTo)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("locked.txt"), "locked"));
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    CHECK(SetFileAttributesW(scratch.path(ZQ_W("locked.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string host = hostPathOf(scratch.path());
    // A relative link target resolves against the link's own folder, so "locked.txt" names the
    // scratch file.
    CHECK(symlink("locked.txt", (host + "/fileLink").c_str()) == 0);
    CHECK(symlink("folder", (host + "/folderLink").c_str()) == 0);
    const WideString fileLink = scratch.path(ZQ_W("fileLink"));
    const WideString folderLink = scratch.path(ZQ_W("folderLink"));

    // The link's own attributes, though what it leads to is read-only.
    CHECK_EQUAL(GetFileAttributesW(fileLink.c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
    CHECK(fileBytes(fileLink) == "locked");
    // Writing follows the link to the read-only file and is refused, even though the link's own
    // attributes show no read-only bit.
    const StreamOpen open = tryOpen(fileLink, ZQ_W("ab"));
    CHECK_EQUAL(open.result, EACCES);
    CHECK_EQUAL(open.lastError, ERROR_ACCESS_DENIED);
    CHECK_EQUAL(openFailure(fileLink, GENERIC_WRITE, OPEN_EXISTING), ERROR_ACCESS_DENIED);
    // A trailing backslash after a link to a file is a bad name, not a missing one.
    CHECK_EQUAL(attributesFailure(fileLink + ZQ_W("\\")), ERROR_INVALID_NAME);

    // With a trailing backslash the folder link reports both the reparse and the directory bits.
    CHECK_EQUAL(GetFileAttributesW((folderLink + ZQ_W("\\")).c_str()),
                FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    // Opening the linked folder as a file is refused; only FILE_FLAG_BACKUP_SEMANTICS opens it,
    // giving 0.
    CHECK_EQUAL(tryOpen(folderLink, ZQ_W("rb")).lastError, ERROR_ACCESS_DENIED);
    CHECK_EQUAL(openFailure(folderLink, GENERIC_READ, OPEN_EXISTING), ERROR_ACCESS_DENIED);
    CHECK_EQUAL(openFailure(folderLink, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS),
                DWORD(0));
    CHECK_EQUAL(failureOf(CreateDirectoryW(folderLink.c_str(), nullptr)), ERROR_ALREADY_EXISTS);
    // DeleteFileW refuses a link to a folder as it refuses a folder, and isLink below shows the
    // link survived.
    CHECK_EQUAL(failureOf(DeleteFileW(folderLink.c_str())), ERROR_ACCESS_DENIED);

    // Deleting the file link removes only the link; the file it led to keeps its bytes.
    CHECK(DeleteFileW(fileLink.c_str()));
    CHECK(fileBytes(scratch.path(ZQ_W("locked.txt"))) == "locked");
    CHECK(isLink(folderLink));
}
