// The stand-in's file calls where they meet the host: permission bits, extended attributes,
// symbolic links, other file systems, the holds of files in use, the environment, and the fault
// seam that tests reach failures through. Built only where the stand-in is.
#include "fileCalls.h"
#include "hostLinks.h"
#include "platform/standin/faults.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"
#include "variableOverride.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

std::string hostPathOf(const WideString &path)
{
    return zqHostPathNarrow(path.c_str(), nullptr);
}

mode_t modeOf(const WideString &path)
{
    struct stat status;
    // lstat does not follow a symbolic link, so a link's own bits are read. The mask keeps the
    // permission, set-id and sticky bits: a regular file with st_mode 0100644 gives 0644. A path
    // that cannot be read gives 0, which no test expects, so a missing file fails the comparison.
    return lstat(hostPathOf(path).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::string zoneAttribute(const WideString &file)
{
    char value[256];
    // The stream written as "file:Zone.Identifier" is kept on the host as this user extended
    // attribute. At most 256 bytes are read; getxattr fails when the value is longer.
    const ssize_t size =
            getxattr(hostPathOf(file).c_str(), "user.Zone.Identifier", value, sizeof value);
    return size < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(size));
}

// Rules of the fault seam last as long as the test that sets them: declared after the scratch
// folder, they are gone before it is removed.
struct FaultRules
{
    // The destructor also runs when a test returns early, as the stream tests do after a failed
    // open, so no rule is left behind for the next test.
    ~FaultRules() { zqFaults::clear(); }
};

WideString tempPath()
{
    WCHAR buffer[MAX_PATH + 1];
    // The buffer holds MAX_PATH characters plus the terminator. A return of at most MAX_PATH means
    // the path fit. A larger value is the size the path would have needed, and 0 is a failure;
    // both give an empty string.
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return length <= MAX_PATH ? WideString(buffer, length) : WideString();
}

// One Win32 call that takes a path, run against the path it is given.
struct PathCall
{
    // Must be the exact call name that zqFaults::failCall is given in the loop below, or the rule
    // never reaches the call.
    const char *name;
    std::function<DWORD(const WideString &)> failure; // 0 when the call succeeded
};

} // namespace

ZQ_TEST(readOnlyIsTheAbsenceOfEveryWriteBit)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("file.txt"));
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));
    // 0464 leaves the group's write bit set, so the file is not read-only even though its owner
    // cannot write it: read-only means that no write bit is set at all.
    CHECK(chmod(hostPathOf(file).c_str(), 0464) == 0);
    CHECK(!(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY));

    // Setting read-only clears every write bit: 0464 becomes 0444.
    CHECK(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    CHECK_EQUAL(modeOf(file), mode_t(0444));
    CHECK(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
    // Clearing read-only gives the owner back its write bit, so 0444 becomes 0644.
    CHECK(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    CHECK_EQUAL(modeOf(file), mode_t(0644));
    // An attribute other than read-only leaves the bits of a writable file as they are, so 0644
    // stays 0644.
    CHECK(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_ARCHIVE));
    CHECK_EQUAL(modeOf(file), mode_t(0644));
}

// Root may write anything on the host; the stand-in refuses a read-only file as Windows does.
ZQ_TEST(readOnlyFileIsRefusedToWritersForRootToo)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("locked.txt"));
    CHECK(scratch.makeFile(ZQ_W("locked.txt"), "keep"));
    CHECK(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));

    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // GENERIC_WRITE on a read-only file fails before any host call could succeed for a privileged
    // user.
    CHECK(handle == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_ACCESS_DENIED);
    // Each mode that writes (creating, appending, updating) is refused with the C library's EACCES
    // and the Win32 ERROR_ACCESS_DENIED together.
    for (const WCHAR *mode : { ZQ_W("wb"), ZQ_W("ab"), ZQ_W("r+b") }) {
        const StreamOpen open = tryOpen(file, mode);
        CHECK_EQUAL(open.result, EACCES);
        CHECK_EQUAL(open.lastError, ERROR_ACCESS_DENIED);
    }
    // Reading stays allowed, and the refused opens have not truncated the file: its bytes are
    // still "keep".
    CHECK_EQUAL(tryOpen(file, ZQ_W("rb")).result, 0);
    CHECK(fileBytes(file) == "keep");
    // Times and attributes stay open to change, as on Windows.
    const HANDLE times = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(times != INVALID_HANDLE_VALUE);
    CloseHandle(times);
}

ZQ_TEST(folderKeepsItsWriteBitsWhenMadeReadOnly)
{
    ScratchFolder scratch;
    const WideString folder = scratch.path(ZQ_W("folder"));
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    // The folder's mode before the change is taken as the baseline, since it depends on how the
    // scratch folder creates it.
    const mode_t before = modeOf(folder);
    // For a folder the attribute is accepted, but no write bit is removed: the mode stays the
    // same.
    CHECK(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
    CHECK_EQUAL(modeOf(folder), before);
    // Taking every write bit away on the host is what makes the folder read back as read-only.
    CHECK(chmod(hostPathOf(folder).c_str(), 0555) == 0);
    CHECK(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_READONLY);
    // Clearing the attribute on a 0555 folder restores the owner's write bit, so the mode becomes
    // 0755.
    CHECK(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL));
    CHECK_EQUAL(modeOf(folder), mode_t(0755));
}

ZQ_TEST(createdFileCanBeReadOnlyFromTheStart)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("new.txt"));
    // Although it asks for read-only, the creation still returns a handle that can write. The
    // attribute only takes effect once the file exists.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_READONLY, nullptr);
    CHECK(handle != INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    CHECK(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
}

ZQ_TEST(aTrailingSeparatorAfterAFileIsAnInvalidName)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("file.txt"));
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));
    // A separator after a file's name asks for the file as a folder. Each call below must refuse
    // it with ERROR_INVALID_NAME rather than act on the file itself.
    const WideString slashed = file + ZQ_W("\\");
    CHECK_EQUAL(GetFileAttributesW(slashed.c_str()), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_NAME);
    CHECK_EQUAL(failureOf(DeleteFileW(slashed.c_str())), ERROR_INVALID_NAME);
    CHECK_EQUAL(tryOpen(slashed, ZQ_W("rb")).lastError, ERROR_INVALID_NAME);
    CHECK(CreateFileW(slashed.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr) ==
          INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_NAME);
    // The refused delete and the refused opens have left the file and its bytes untouched.
    CHECK(fileBytes(file) == "data");
}

ZQ_TEST(zoneIdentifierIsAnExtendedAttribute)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("setup.exe"));
    const WideString mark = file + ZQ_W(":Zone.Identifier");
    CHECK(scratch.makeFile(ZQ_W("setup.exe"), "program"));
    // The stream is written in text mode "w", so each "\n" is stored as "\r\n". The attribute read
    // back at the next line shows that translation.
    CHECK(writeBytes(mark, "[ZoneTransfer]\nZoneId=3\n", ZQ_W("w")));
    CHECK(zoneAttribute(file) == "[ZoneTransfer]\r\nZoneId=3\r\n");

    // Stream names ignore case; ":$DATA" names the same stream, "::$DATA" the file itself.
    const WideString otherCase = file + ZQ_W(":zone.IDENTIFIER");
    CHECK(GetFileAttributesW(otherCase.c_str()) != INVALID_FILE_ATTRIBUTES);
    CHECK(fileBytes(file + ZQ_W(":Zone.Identifier:$DATA")) == zoneAttribute(file));
    CHECK(fileBytes(file + ZQ_W("::$DATA")) == "program");
    // An empty stream name after the colon is an invalid name, not the file itself.
    CHECK_EQUAL(GetFileAttributesW((file + ZQ_W(":")).c_str()), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_NAME);
    // Only the $DATA stream type is known, so any other type is an invalid name.
    CHECK_EQUAL(GetFileAttributesW((file + ZQ_W(":Zone.Identifier:$OTHER")).c_str()),
                INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_NAME);

    // The stream's attributes are the file's, and setting them sets the file's.
    CHECK(SetFileAttributesW(mark.c_str(), FILE_ATTRIBUTE_READONLY));
    CHECK(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY);
    CHECK_EQUAL(failureOf(DeleteFileW(mark.c_str())), ERROR_ACCESS_DENIED);
    CHECK_EQUAL(tryOpen(mark, ZQ_W("wb")).lastError, ERROR_ACCESS_DENIED);
    CHECK(SetFileAttributesW(mark.c_str(), FILE_ATTRIBUTE_NORMAL));

    // Deleting the stream by a name in another case removes the extended attribute, but the file
    // stays.
    CHECK(DeleteFileW(otherCase.c_str()));
    CHECK(zoneAttribute(file) == "<none>");
    // Once the attribute is gone, the stream's path no longer names anything, so setting its
    // attributes fails with ERROR_FILE_NOT_FOUND.
    CHECK_EQUAL(failureOf(SetFileAttributesW(mark.c_str(), FILE_ATTRIBUTE_NORMAL)),
                ERROR_FILE_NOT_FOUND);
    CHECK(fileBytes(file) == "program");

    WIN32_FIND_DATAW entry;
    // The entry from FindFirstFileW is not counted; only the FindNextFileW calls add to the count.
    // If the search fails, the loop does not run and the count stays 0.
    const HANDLE search = FindFirstFileW(scratch.path(ZQ_W("*")).c_str(), &entry);
    int entries = 0;
    while (search != INVALID_HANDLE_VALUE && FindNextFileW(search, &entry))
        ++entries;
    FindClose(search);
    // A count of 2 shows that the stream, kept as an attribute, never appears as an entry of its
    // own.
    CHECK_EQUAL(entries, 2); // "..", then setup.exe alone
}

ZQ_TEST(streamOfAMissingFileCreatesTheFile)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("fresh.exe"));
    // Reading a stream of a file that does not exist fails, and the file is not created by that
    // attempt.
    CHECK_EQUAL(tryOpen(file + ZQ_W(":Zone.Identifier"), ZQ_W("rb")).lastError,
                ERROR_FILE_NOT_FOUND);
    CHECK(!exists(file));
    // Writing the stream creates the file empty and keeps the stream's bytes in the attribute
    // alone.
    CHECK(writeBytes(file + ZQ_W(":Zone.Identifier"), "ZoneId=3"));
    CHECK(fileBytes(file).empty());
    CHECK(zoneAttribute(file) == "ZoneId=3");
    // Appending in "ab" mode adds to the attribute's value: "ZoneId=3" plus ";more" gives
    // "ZoneId=3;more".
    CHECK(writeBytes(file + ZQ_W(":Zone.Identifier"), ";more", ZQ_W("ab")));
    CHECK(zoneAttribute(file) == "ZoneId=3;more");
    // When the folder above is missing, a stream path fails like a plain path, with
    // ERROR_PATH_NOT_FOUND.
    CHECK_EQUAL(tryOpen(scratch.path(ZQ_W("missing\\x.exe:Zone.Identifier")), ZQ_W("wb")).lastError,
                ERROR_PATH_NOT_FOUND);
}

ZQ_TEST(streamsWhereTheFileSystemKeepsNoAttributesAreNotSupported)
{
    // The error is cleared first, so the check below shows that this call set ERROR_NOT_SUPPORTED,
    // not an earlier one.
    SetLastError(0);
    // The proc file system keeps no user extended attributes. Its files exist, but their streams
    // cannot be reached.
    CHECK_EQUAL(GetFileAttributesW(ZQ_W("\\proc\\self\\status:Zone.Identifier")),
                INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_NOT_SUPPORTED);
    CHECK_EQUAL(failureOf(DeleteFileW(ZQ_W("\\proc\\self\\status:Zone.Identifier"))),
                ERROR_NOT_SUPPORTED);
}

ZQ_TEST(symbolicLinksAreReparsePoints)
{
    const LinkedScratch links;
    // Nothing below means anything unless the links were made, so this check is stated first.
    CHECK(links.made);
    const ScratchFolder &scratch = links.scratch;
    const WideString &fileLink = links.fileLink;
    const WideString &folderLink = links.folderLink;
    // A link to a file carries only the reparse-point bit, not the bits of its target.
    CHECK_EQUAL(GetFileAttributesW(fileLink.c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
    CHECK_EQUAL(GetFileAttributesW(folderLink.c_str()),
                FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(folderLink.c_str(), &entry);
    CHECK(search != INVALID_HANDLE_VALUE);
    FindClose(search);
    // A find entry carries the reparse tag in dwReserved0, and its size is the link's own size, 0,
    // not the target's.
    CHECK_EQUAL(entry.dwReserved0, IO_REPARSE_TAG_SYMLINK);
    CHECK_EQUAL(entry.nFileSizeLow, DWORD(0));

    CHECK_EQUAL(failureOf(DeleteFileW(folderLink.c_str())), ERROR_ACCESS_DENIED);
    CHECK(RemoveDirectoryW(folderLink.c_str()));
    CHECK(DeleteFileW(fileLink.c_str()));
    // Removing both links leaves what sits behind them, the scratch folder's "folder" and
    // "file.txt", in place.
    CHECK(exists(scratch.path(ZQ_W("folder"))));
    CHECK(fileBytes(scratch.path(ZQ_W("file.txt"))) == "data");
}

ZQ_TEST(moveToAnotherFileSystemCopiesFilesAndRefusesFolders)
{
    struct stat temp;
    struct stat shared;
    // /dev/shm must be on a different device from the temp folder for the move to cross file
    // systems. Otherwise the test reports that it did not check anything and returns without
    // failing.
    if (stat("/dev/shm", &shared) != 0 || stat(hostPathOf(tempPath()).c_str(), &temp) != 0 ||
        temp.st_dev == shared.st_dev) {
        std::fprintf(stderr, "moveToAnotherFileSystem: no second file system, not checked\n");
        return;
    }
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("moving.bin"));
    // 3,000,000 bytes, together with an extended attribute and a recorded time, show that a move
    // across devices copies the data, the attribute and the modification time, and not only the
    // name.
    CHECK(scratch.makeFile(ZQ_W("moving.bin"), std::string(3000000, 'm')));
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    CHECK(setxattr(hostPathOf(file).c_str(), "user.Zone.Identifier", "z", 1, 0) == 0);
    struct stat before;
    CHECK(stat(hostPathOf(file).c_str(), &before) == 0);

    // The process id keeps the name apart from other runs. The unlink then clears whatever an
    // earlier run with the same id left there.
    const std::string away = "/dev/shm/zqMoved" + std::to_string(getpid());
    const WideString target = widened(away.c_str());
    unlink(away.c_str());
    CHECK(MoveFileW(file.c_str(), target.c_str()));
    CHECK(!exists(file));
    CHECK(fileBytes(target) == std::string(3000000, 'm'));
    CHECK(zoneAttribute(target) == "z");
    struct stat after;
    CHECK(stat(away.c_str(), &after) == 0);
    // Only the seconds of the modification time are compared.
    CHECK_EQUAL(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

    CHECK(scratch.makeFile(ZQ_W("second.bin"), "2"));
    // MoveFileW without a replace flag refuses a target that exists, even across devices.
    CHECK_EQUAL(failureOf(MoveFileW(scratch.path(ZQ_W("second.bin")).c_str(), target.c_str())),
                ERROR_ALREADY_EXISTS);
    // The target is removed here so that the folder move below fails only because it is a folder.
    unlink(away.c_str());
    // A folder is not copied across devices: the move fails with ERROR_NOT_SAME_DEVICE and the
    // folder stays where it was.
    CHECK_EQUAL(failureOf(MoveFileW(scratch.path(ZQ_W("folder")).c_str(),
                                    widened((away + "Folder").c_str()).c_str())),
                ERROR_NOT_SAME_DEVICE);
    CHECK(exists(scratch.path(ZQ_W("folder"))));
}

// The loader's hold, as runningClient takes it, seen from the same process.
ZQ_TEST(holdSharingDeletionIsTheLoadersHold)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("zqClient.exe"));
    const WideString renamed = scratch.path(ZQ_W("zqClient.exe.old"));
    CHECK(scratch.makeFile(ZQ_W("zqClient.exe"), "program"));
    // The hold shares reading and deletion but not writing, as the loader's hold on a running
    // program does.
    const HANDLE hold = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(hold != INVALID_HANDLE_VALUE);
    // Although deletion is shared, deleting the held file is still refused, with
    // ERROR_ACCESS_DENIED.
    CHECK_EQUAL(failureOf(DeleteFileW(file.c_str())), ERROR_ACCESS_DENIED);
    CHECK_EQUAL(tryOpen(file, ZQ_W("wb")).lastError, ERROR_SHARING_VIOLATION);
    // Truncating needs no access right on the handle, but it writes the file, so the hold refuses
    // it just as it refuses an open for writing.
    const HANDLE truncating = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(truncating == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_SHARING_VIOLATION);
    // Because the hold shares deletion, renaming the held file is allowed. The bytes move with it.
    CHECK(MoveFileW(file.c_str(), renamed.c_str()));
    CHECK(fileBytes(renamed) == "program");
    CHECK(CloseHandle(hold));
    // Once the hold is closed, the renamed file can be deleted.
    CHECK(DeleteFileW(renamed.c_str()));
}

ZQ_TEST(moveChangesTheSpellingOfAName)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("setup.exe"), "program"));
    // The source is found although its case differs from the file's, and the target's spelling is
    // what the host keeps.
    CHECK(MoveFileW(scratch.path(ZQ_W("SETUP.exe")).c_str(),
                    scratch.path(ZQ_W("Setup.EXE")).c_str()));
    // access checks the host name exactly as given: "Setup.EXE" exists and "setup.exe" is gone.
    CHECK(access((hostPathOf(scratch.path()) + "/Setup.EXE").c_str(), F_OK) == 0);
    CHECK(access((hostPathOf(scratch.path()) + "/setup.exe").c_str(), F_OK) != 0);
    // A move onto the very same name succeeds and leaves the contents alone.
    CHECK(MoveFileW(scratch.path(ZQ_W("Setup.EXE")).c_str(),
                    scratch.path(ZQ_W("Setup.EXE")).c_str()));
    CHECK(fileBytes(scratch.path(ZQ_W("Setup.EXE"))) == "program");
}

ZQ_TEST(modesBeyondTheLibrarysAreRefused)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("file.txt"));
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));
    // An empty mode, an unknown letter, "b" and "t" together, a doubled "+", and an encoding
    // suffix are each refused with EINVAL.
    for (const WCHAR *mode :
         { ZQ_W(""), ZQ_W("x"), ZQ_W("rq"), ZQ_W("rbt"), ZQ_W("r++"), ZQ_W("w, ccs=UTF-8") })
        CHECK_EQUAL(tryOpen(file, mode).result, EINVAL);
    // "N" is a letter that the Microsoft C library accepts, so it is allowed after "rb".
    CHECK_EQUAL(tryOpen(file, ZQ_W("rbN")).result, 0);
    CHECK_EQUAL(tryOpen(file, nullptr).result, EINVAL);
    FILE *stream = nullptr;
    // A null path, and then a null stream pointer, are refused with EINVAL before anything else is
    // done.
    CHECK_EQUAL(_wfopen_s(&stream, nullptr, ZQ_W("rb")), EINVAL);
    CHECK_EQUAL(_wfopen_s(nullptr, file.c_str(), ZQ_W("rb")), EINVAL);
    // None of the refused opens touched the file.
    CHECK(fileBytes(file) == "data");
}

ZQ_TEST(aFullDeviceSetsTheDiskFullError)
{
    FILE *stream = nullptr;
    // On the host, "\dev\full" is /dev/full, which accepts an open and fails every write because
    // no space is left.
    CHECK_EQUAL(_wfopen_s(&stream, ZQ_W("\\dev\\full"), ZQ_W("wb")), 0);
    // Without a stream, the checks below would use a null pointer, so the test stops here; the
    // failed CHECK above has already recorded the fault.
    if (!stream)
        return;
    // A 1 MiB block is written, and the failure is expected within fwrite itself, unlike the
    // buffered write in the test further down that fails only at fclose.
    const std::string block(1 << 20, 'f');
    SetLastError(0);
    errno = 0;
    CHECK(fwrite(block.data(), 1, block.size(), stream) < block.size());
    // The host's ENOSPC is reported as ERROR_DISK_FULL, with errno and the stream's error flag set
    // as well.
    CHECK_EQUAL(GetLastError(), ERROR_DISK_FULL);
    CHECK_EQUAL(errno, ENOSPC);
    CHECK(ferror(stream));
    fclose(stream);
}

ZQ_TEST(tempPathFollowsTmpThenTemp)
{
    // Both variables are overridden before either is changed.
    VariableOverride tmp("TMP");
    VariableOverride temp("TEMP");
    setenv("TMP", "/var/zqTmp", 1);
    setenv("TEMP", "/var/zqTemp", 1);
    // TMP is used while it is set. Its slashes become backslashes, and a final separator is added.
    CHECK(tempPath() == ZQ_W("\\var\\zqTmp\\"));
    unsetenv("TMP");
    CHECK(tempPath() == ZQ_W("\\var\\zqTemp\\"));
    // A trailing slash on the host value still gives only one separator at the end.
    setenv("TEMP", "/var/zqTemp/", 1);
    CHECK(tempPath() == ZQ_W("\\var\\zqTemp\\"));
    unsetenv("TEMP");
    // With neither variable set, the host's /tmp is used.
    CHECK(tempPath() == ZQ_W("\\tmp\\"));
}

ZQ_TEST(unmappedPathsFailWithTheMappingsError)
{
    VariableOverride shares(zqShareMapVariable);
    // With the variable unset, there is no mapping for any share.
    unsetenv(zqShareMapVariable);
    const WideString share = ZQ_W("\\\\zqNoServer\\noShare\\file.txt");
    CHECK_EQUAL(GetFileAttributesW(share.c_str()), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_BAD_NETPATH);
    // Each path call fails with the mapping's ERROR_BAD_NETPATH, not with a generic "not found".
    CHECK_EQUAL(failureOf(DeleteFileW(share.c_str())), ERROR_BAD_NETPATH);
    CHECK_EQUAL(failureOf(CreateDirectoryW(share.c_str(), nullptr)), ERROR_BAD_NETPATH);
    const StreamOpen open = tryOpen(share, ZQ_W("rb"));
    // The C library error is ENOENT, while GetLastError keeps the mapping's error.
    CHECK_EQUAL(open.result, ENOENT);
    CHECK_EQUAL(open.lastError, ERROR_BAD_NETPATH);
    WIN32_FIND_DATAW entry;
    CHECK(FindFirstFileW(ZQ_W("\\\\zqNoServer\\noShare\\*"), &entry) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_BAD_NETPATH);
    // A drive letter with no mapping fails as a missing path.
    CHECK_EQUAL(GetFileAttributesW(ZQ_W("Q:\\file.txt")), INVALID_FILE_ATTRIBUTES);
    CHECK_EQUAL(GetLastError(), ERROR_PATH_NOT_FOUND);
}

ZQ_TEST(sharesMapThroughTheVariable)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "on the share"));
    VariableOverride shares(zqShareMapVariable);
    // The variable maps a server and share to a host folder, written here as "\\farm\zq=" followed
    // by the scratch folder's host path.
    setenv(zqShareMapVariable, ("\\\\farm\\zq=" + hostPathOf(scratch.path())).c_str(), 1);
    // The server, the share and the file name all match regardless of case.
    CHECK(fileBytes(ZQ_W("\\\\FARM\\zq\\FILE.TXT")) == "on the share");
    // Both names pass through the same mapping, so the move is a rename inside the scratch folder.
    CHECK(MoveFileW(ZQ_W("\\\\farm\\zq\\file.txt"), ZQ_W("\\\\farm\\zq\\moved.txt")));
    CHECK(exists(scratch.path(ZQ_W("moved.txt"))));
}

ZQ_TEST(timesOfZeroAndTheCreationTimeChangeNothing)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("timed.txt"));
    CHECK(scratch.makeFile(ZQ_W("timed.txt"), "x"));
    struct stat before;
    CHECK(stat(hostPathOf(file).c_str(), &before) == 0);

    const HANDLE handle =
            CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A FILETIME of zero means "leave this time as it is". The nonzero creation time has nowhere
    // to go on the host, so the file's times must not move at all.
    const FILETIME zero = { 0, 0 };
    const FILETIME creation = { 0x12345678, 0x01D00000 };
    CHECK(SetFileTime(handle, &creation, &zero, &zero));
    CloseHandle(handle);
    struct stat after;
    CHECK(stat(hostPathOf(file).c_str(), &after) == 0);
    // Both seconds and nanoseconds are compared, so any write of a time would show.
    CHECK_EQUAL(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    CHECK_EQUAL(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // Wine lets a handle without FILE_WRITE_ATTRIBUTES set times; Windows does not.
    const HANDLE bare = CreateFileW(file.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A handle opened with no access rights is refused when setting a time, as on Windows.
    CHECK_EQUAL(failureOf(SetFileTime(bare, nullptr, nullptr, &creation)), ERROR_ACCESS_DENIED);
    CloseHandle(bare);
}

ZQ_TEST(handlesOfEachKindCloseOnlyThemselves)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("file.txt")));
    const HANDLE file = CreateFileW(scratch.path(ZQ_W("file.txt")).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(scratch.path(ZQ_W("*")).c_str(), &entry);
    // Both handles must be real before each one is passed to the other kind's close.
    CHECK(file != nullptr && file != INVALID_HANDLE_VALUE);
    CHECK(search != nullptr && search != INVALID_HANDLE_VALUE && search != file);
    // A search handle is not closed by CloseHandle, nor a file handle by FindClose; both calls
    // fail with ERROR_INVALID_HANDLE and leave the handle open.
    CHECK_EQUAL(failureOf(CloseHandle(search)), ERROR_INVALID_HANDLE);
    CHECK_EQUAL(failureOf(FindClose(file)), ERROR_INVALID_HANDLE);
    CHECK(CloseHandle(INVALID_HANDLE_VALUE)); // the current process, to Windows
    // Both handles are still open after the refused closes, and now close normally.
    CHECK(FindClose(search));
    CHECK(CloseHandle(file));
}

// A handle's information asks for the right to read attributes, as its tag does: Windows reads it
// as the file's whole information, which wants that right. Wine answers any handle.
ZQ_TEST(fileInformationWantsTheRightToReadAttributes)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    const WideString path = scratch.path(ZQ_W("folder"));
    // A handle with only FILE_WRITE_ATTRIBUTES must fail, while one with FILE_READ_ATTRIBUTES must
    // succeed.
    for (const DWORD access : { DWORD(FILE_WRITE_ATTRIBUTES), DWORD(FILE_READ_ATTRIBUTES) }) {
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
        const HANDLE handle = CreateFileW(path.c_str(), access,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr);
        CHECK(handle != INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION information;
        const BOOL known = GetFileInformationByHandle(handle, &information);
        // The error is read before CloseHandle, which could replace it.
        const DWORD error = GetLastError();
        CloseHandle(handle);
        CHECK_EQUAL(known != FALSE, access == FILE_READ_ATTRIBUTES);
        if (!known)
            CHECK_EQUAL(error, DWORD(ERROR_ACCESS_DENIED));
        else
            CHECK(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    }
}

ZQ_TEST(findChecksWhatWineLetsPass)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("a.txt")));
    const WideString pattern = scratch.path(ZQ_W("*"));
    WIN32_FIND_DATAW entry;
    int filter = 0;
    CHECK(FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch,
                           nullptr, 0x80) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    // With FindExSearchNameMatch the search filter must be null, so a non-null one is refused.
    CHECK(FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch,
                           &filter, 0) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    // With the case-sensitive flag, "A.TXT" does not match "a.txt".
    CHECK(FindFirstFileExW(scratch.path(ZQ_W("A.TXT")).c_str(), FindExInfoStandard, &entry,
                           FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_CASE_SENSITIVE) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A wildcard in a folder part of the pattern is an invalid name.
    CHECK(FindFirstFileW(scratch.path(ZQ_W("a*\\*")).c_str(), &entry) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_NAME);
    // Using a file as a folder fails with ERROR_DIRECTORY.
    CHECK(FindFirstFileW(scratch.path(ZQ_W("a.txt\\*")).c_str(), &entry) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_DIRECTORY);
}

ZQ_TEST(entriesDeletedDuringAListingAreLeftOut)
{
    ScratchFolder scratch;
    for (const WCHAR *name : { ZQ_W("a"), ZQ_W("b"), ZQ_W("c"), ZQ_W("d") })
        CHECK(scratch.makeFile(name));
    WIN32_FIND_DATAW entry;
    // "?" matches one-character names, which here are the four files and ".".
    const HANDLE search = FindFirstFileW(scratch.path(ZQ_W("?")).c_str(), &entry);
    CHECK(search != INVALID_HANDLE_VALUE);
    std::vector<WideString> reported{ entry.cFileName };
    // Every file except the first one reported is deleted before the listing goes on.
    for (const WCHAR *name : { ZQ_W("a"), ZQ_W("b"), ZQ_W("c"), ZQ_W("d") }) {
        if (reported.front() != name)
            DeleteFileW(scratch.path(name).c_str());
    }
    while (FindNextFileW(search, &entry))
        reported.push_back(entry.cFileName);
    // The listing ends with ERROR_NO_MORE_FILES, not with some other failure.
    CHECK_EQUAL(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(search);
    // "." first, then nothing but the names that were there at each step.
    CHECK(reported.size() == 1 || (reported.size() == 2 && reported[0] == ZQ_W(".")));
}

ZQ_TEST(undecodableNamesRoundTripThroughAListing)
{
    ScratchFolder scratch;
    const std::string host = hostPathOf(scratch.path()) + "/bad\xff.txt";
    const int fd = open(host.c_str(), O_WRONLY | O_CREAT, 0644);
    CHECK(fd >= 0);
    close(fd);
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(scratch.path(ZQ_W("bad*")).c_str(), &entry);
    CHECK(search != INVALID_HANDLE_VALUE);
    FindClose(search);
    // "bad" and ".txt" are seven characters, so the undecodable byte counts as exactly one unit: 3
    // + 1 + 4 = 8.
    CHECK_EQUAL(WideString(entry.cFileName).size(), size_t(8));
    // Passing the listed name back to DeleteFileW must remove the host file with the same byte in
    // its name.
    CHECK(DeleteFileW(scratch.path(entry.cFileName).c_str()));
    CHECK(access(host.c_str(), F_OK) != 0);
}

ZQ_TEST(faultSeamFailsEveryPathCallByName)
{
    ScratchFolder scratch;
    FaultRules rules;
    CHECK(scratch.makeFile(ZQ_W("victim.txt"), "data"));
    CHECK(scratch.makeFile(ZQ_W("victims.txt"), "data"));
    // FILE_FLAG_BACKUP_SEMANTICS lets the same lambda open a file or a folder.
    const auto openHandle = [](const WideString &path, DWORD access) {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    // Each handle call gets a handle with FILE_WRITE_ATTRIBUTES, which SetFileTime needs, and the
    // handle is closed whatever the call returns.
    const auto onHandle = [&](const WideString &path, const std::function<BOOL(HANDLE)> &call) {
        const HANDLE handle = openHandle(path, FILE_WRITE_ATTRIBUTES);
        const DWORD failure = failureOf(call(handle));
        CloseHandle(handle);
        return failure;
    };
    const std::vector<PathCall> calls = {
        { "GetFileAttributesW",
          [](const WideString &path) {
              // A call that does not return BOOL is turned into the same form: 0 on success,
              // otherwise the last error.
              return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? GetLastError()
                                                                                 : 0;
          } },
        { "SetFileAttributesW",
          [](const WideString &path) {
              return failureOf(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
          } },
        { "CreateFileW",
          [&](const WideString &path) {
              const HANDLE handle = openHandle(path, 0);
              const DWORD failure = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
              CloseHandle(handle);
              return failure;
          } },
        { "GetFileTime",
          [&](const WideString &path) {
              FILETIME time;
              return onHandle(path,
                              [&](HANDLE h) { return GetFileTime(h, nullptr, nullptr, &time); });
          } },
        { "SetFileTime",
          [&](const WideString &path) {
              const FILETIME time = { 0, 0x01D00000 };
              return onHandle(path,
                              [&](HANDLE h) { return SetFileTime(h, nullptr, nullptr, &time); });
          } },
        { "GetFileSizeEx",
          [&](const WideString &path) {
              LARGE_INTEGER size;
              return onHandle(path, [&](HANDLE h) { return GetFileSizeEx(h, &size); });
          } },
        { "_wfopen_s",
          [](const WideString &path) {
              const StreamOpen open = tryOpen(path, ZQ_W("rb"));
              return open.result == 0 ? DWORD(0) : open.lastError;
          } },
        { "FindFirstFileExW",
          [](const WideString &path) {
              WIN32_FIND_DATAW entry;
              const HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoStandard, &entry,
                                                     FindExSearchNameMatch, nullptr, 0);
              const DWORD failure = search == INVALID_HANDLE_VALUE ? GetLastError() : 0;
              FindClose(search);
              return failure;
          } },
        { "FindFirstFileW",
          [](const WideString &path) {
              WIN32_FIND_DATAW entry;
              const HANDLE search = FindFirstFileW(path.c_str(), &entry);
              const DWORD failure = search == INVALID_HANDLE_VALUE ? GetLastError() : 0;
              FindClose(search);
              return failure;
          } },
        { "FindNextFileW",
          [](const WideString &path) {
              WIN32_FIND_DATAW entry;
              const HANDLE search = FindFirstFileW(path.c_str(), &entry);
              // FindFirstFileW is not faulted here, so only FindNextFileW can fail for the victim.
              const DWORD failure = failureOf(FindNextFileW(search, &entry));
              FindClose(search);
              // The victim is a single file, so ERROR_NO_MORE_FILES is the normal end and counts
              // as success.
              return failure == ERROR_NO_MORE_FILES ? 0 : failure;
          } },
    };
    const WideString victim = scratch.path(ZQ_W("victim.txt"));
    const WideString bystander = scratch.path(ZQ_W("victims.txt"));
    for (const PathCall &call : calls) {
        // The rule is written in upper case, while the path is lower case.
        zqFaults::failCall(call.name, u"VICTIM.TXT", ERROR_ACCESS_DENIED);
        const DWORD failure = call.failure(victim);
        // CHECK_EQUAL returns whether it held, so the call's name and result are printed only when
        // the check fails.
        if (!CHECK_EQUAL(failure, ERROR_ACCESS_DENIED))
            std::fprintf(stderr, "  %s gave %u\n", call.name, static_cast<unsigned>(failure));
        // "victims.txt" differs from the victim by one letter and must not be failed.
        if (!CHECK_EQUAL(call.failure(bystander), DWORD(0)))
            std::fprintf(stderr, "  %s failed another path\n", call.name);
        // After clear, the same call on the victim succeeds, so each rule lasts only until it is
        // cleared.
        zqFaults::clear();
        CHECK_EQUAL(call.failure(victim), DWORD(0));
    }
}

ZQ_TEST(faultSeamCoversTheCallsThatChangeTheDisk)
{
    ScratchFolder scratch;
    FaultRules rules;
    const WideString file = scratch.path(ZQ_W("file.txt"));
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));

    // The rule names part of the target, and the move fails with the rule's error,
    // ERROR_WRITE_PROTECT.
    zqFaults::failCall("MoveFileW", u"target", ERROR_WRITE_PROTECT);
    CHECK_EQUAL(failureOf(MoveFileW(file.c_str(), scratch.path(ZQ_W("target.txt")).c_str())),
                ERROR_WRITE_PROTECT);
    zqFaults::failCall("CopyFileW", u"copy", ERROR_DISK_FULL);
    CHECK_EQUAL(failureOf(CopyFileW(file.c_str(), scratch.path(ZQ_W("copy.txt")).c_str(), TRUE)),
                ERROR_DISK_FULL);
    // This rule stays in force until the clear below, so the scratch folder's makeFolder fails
    // too.
    zqFaults::failCall("CreateDirectoryW", u"", ERROR_ACCESS_DENIED);
    CHECK_EQUAL(failureOf(CreateDirectoryW(scratch.path(ZQ_W("new")).c_str(), nullptr)),
                ERROR_ACCESS_DENIED);
    CHECK(scratch.makeFolder(ZQ_W("old")) == false);
    zqFaults::clear();
    CHECK(scratch.makeFolder(ZQ_W("old")));
    zqFaults::failCall("RemoveDirectoryW", u"old", ERROR_SHARING_VIOLATION);
    CHECK_EQUAL(failureOf(RemoveDirectoryW(scratch.path(ZQ_W("old")).c_str())),
                ERROR_SHARING_VIOLATION);
    // The count 2 fails the first two deletes, and the third succeeds.
    zqFaults::failCall("DeleteFileW", u"file.txt", ERROR_SHARING_VIOLATION, 2);
    CHECK_EQUAL(failureOf(DeleteFileW(file.c_str())), ERROR_SHARING_VIOLATION);
    CHECK_EQUAL(failureOf(DeleteFileW(file.c_str())), ERROR_SHARING_VIOLATION);
    CHECK(DeleteFileW(file.c_str()));
    // None of the faulted calls changed the disk: "old" remains, and no target or copy was made.
    CHECK(exists(scratch.path(ZQ_W("old"))));
    CHECK(!exists(scratch.path(ZQ_W("target.txt"))));
    CHECK(!exists(scratch.path(ZQ_W("copy.txt"))));
}

// The directory lister falls back to FindFirstFileW when the extended call refuses its flags.
ZQ_TEST(faultOnTheExtendedSearchLeavesThePlainOne)
{
    ScratchFolder scratch;
    FaultRules rules;
    CHECK(scratch.makeFile(ZQ_W("a.txt")));
    // The rule names FindFirstFileExW only, so FindFirstFileW stays unaffected.
    zqFaults::failCall("FindFirstFileExW", u"", ERROR_INVALID_PARAMETER);
    WIN32_FIND_DATAW entry;
    const WideString pattern = scratch.path(ZQ_W("*.txt"));
    CHECK(FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch,
                           nullptr, FIND_FIRST_EX_LARGE_FETCH) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    CHECK(search != INVALID_HANDLE_VALUE);
    CHECK(WideString(entry.cFileName) == ZQ_W("a.txt"));
    FindClose(search);
}

ZQ_TEST(streamOpenFailureGivesTheLibrarysErrno)
{
    ScratchFolder scratch;
    FaultRules rules;
    const WideString file = scratch.path(ZQ_W("file.txt"));
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));
    // With a count of 1 the rule fails one open. Each rule below fails the next open, and the last
    // open has no rule left.
    zqFaults::failCall("_wfopen_s", u"file.txt", ERROR_SHARING_VIOLATION, 1);
    StreamOpen open = tryOpen(file, ZQ_W("rb"));
    // A sharing violation becomes EACCES for the C library, while GetLastError keeps the Win32
    // error.
    CHECK_EQUAL(open.result, EACCES);
    CHECK_EQUAL(open.lastError, ERROR_SHARING_VIOLATION);
    zqFaults::failCall("_wfopen_s", u"file.txt", ERROR_DISK_FULL, 1);
    // ERROR_DISK_FULL becomes ENOSPC.
    CHECK_EQUAL(tryOpen(file, ZQ_W("wb")).result, ENOSPC);
    zqFaults::failCall("_wfopen_s", u"file.txt", ERROR_BAD_NETPATH, 1);
    // ERROR_BAD_NETPATH becomes ENOENT.
    CHECK_EQUAL(tryOpen(file, ZQ_W("rb")).result, ENOENT);
    CHECK_EQUAL(tryOpen(file, ZQ_W("rb")).result, 0);
    CHECK(fileBytes(file) == "data");
}

ZQ_TEST(diskFullAfterSomeBytesFailsTheWriteThatCrossesIt)
{
    ScratchFolder scratch;
    FaultRules rules;
    const WideString file = scratch.path(ZQ_W("full.bin"));
    const size_t block = 1 << 20;
    // The limit is 1.5 MiB, 1,572,864 bytes. The first 1 MiB write (1,048,576 bytes) stays under
    // it, and the second would reach 2,097,152, so it crosses the limit. No error is given, and
    // the failure reads back as ERROR_DISK_FULL.
    zqFaults::failWriteAfter(u"FULL.BIN", block + block / 2);
    FILE *stream = nullptr;
    CHECK_EQUAL(_wfopen_s(&stream, file.c_str(), ZQ_W("wb")), 0);
    if (!stream)
        return;
    const std::string data(block, 'd');
    CHECK_EQUAL(fwrite(data.data(), 1, block, stream), block);
    SetLastError(0);
    // The write that crosses the limit returns a short count and sets the stream's error flag.
    CHECK(fwrite(data.data(), 1, block, stream) < block);
    CHECK_EQUAL(GetLastError(), ERROR_DISK_FULL);
    CHECK_EQUAL(errno, ENOSPC);
    CHECK(ferror(stream));
    fclose(stream);
    // At most the bytes up to the limit reach the file.
    CHECK(fileBytes(file).size() <= block + block / 2);

    // A write that stays in the stream's buffer fails when the buffer is written, at fclose.
    const WideString small = scratch.path(ZQ_W("full.txt"));
    // A limit of 0 fails the first write that reaches the file.
    zqFaults::failWriteAfter(u"full.txt", 0, ERROR_WRITE_PROTECT);
    CHECK_EQUAL(_wfopen_s(&stream, small.c_str(), ZQ_W("w")), 0);
    // The five bytes stay in the stream's buffer, so fwrite reports all of them as written.
    CHECK_EQUAL(fwrite("line\n", 1, 5, stream), size_t(5));
    SetLastError(0);
    // fclose writes the buffer out, hits the rule, and returns EOF, so nothing reaches the file.
    CHECK_EQUAL(fclose(stream), EOF);
    CHECK_EQUAL(GetLastError(), ERROR_WRITE_PROTECT);
    CHECK(fileBytes(small).empty());
}

ZQ_TEST(readErrorAfterSomeBytesEndsTheRead)
{
    ScratchFolder scratch;
    FaultRules rules;
    const WideString file = scratch.path(ZQ_W("source.bin"));
    const size_t block = 1 << 20;
    CHECK(scratch.makeFile(ZQ_W("source.bin"), std::string(3 * block, 's')));
    // After 1 MiB, reads of files whose names contain "source" fail with ERROR_GEN_FAILURE.
    zqFaults::failReadAfter(u"source", block, ERROR_GEN_FAILURE);
    FILE *stream = nullptr;
    CHECK_EQUAL(_wfopen_s(&stream, file.c_str(), ZQ_W("rb")), 0);
    if (!stream)
        return;
    std::string data(block, '\0');
    CHECK_EQUAL(fread(&data[0], 1, block, stream), block);
    SetLastError(0);
    // The second read starts at the limit and returns nothing.
    CHECK_EQUAL(fread(&data[0], 1, block, stream), size_t(0));
    CHECK_EQUAL(GetLastError(), ERROR_GEN_FAILURE);
    CHECK(ferror(stream));
    fclose(stream);
    // Other files read on.
    CHECK(writeBytes(scratch.path(ZQ_W("other.bin")), "other"));
    CHECK(fileBytes(scratch.path(ZQ_W("other.bin"))) == "other");
}

// The mapping keeps each folder's names for its matching without regard to case: names that the
// stand-in creates are found at once, and so are names that another program creates behind it.
ZQ_TEST(namesMatchWithoutCaseAfterCreationsHereAndElsewhere)
{
    ScratchFolder folder;
    CHECK(folder.isValid());
    CHECK(!exists(folder.path(ZQ_W("first.txt")))); // the folder's names are read here
    CHECK(writeBytes(folder.path(ZQ_W("First.txt")), "one"));
    CHECK_EQUAL(fileBytes(folder.path(ZQ_W("FIRST.TXT"))), std::string("one"));

    const std::string elsewhere = hostPathOf(folder.path()) + "/Second.TXT";
    const int fd = open(elsewhere.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    CHECK(fd >= 0 && write(fd, "two", 3) == 3);
    close(fd);
    CHECK_EQUAL(fileBytes(folder.path(ZQ_W("second.txt"))), std::string("two"));

    // Removing it on the host makes the kept name stale; the lookup must see that it is gone.
    CHECK(unlink(elsewhere.c_str()) == 0);
    CHECK(!exists(folder.path(ZQ_W("second.txt"))));
}

// A folder found missing is answered from the kept names of the folder above it while that folder
// is unchanged; one that another program then creates, in another case, is found.
ZQ_TEST(aFolderCreatedElsewhereAfterItWasMissingIsFound)
{
    ScratchFolder folder;
    CHECK(folder.isValid());
    const WideString inner = folder.path(ZQ_W("sub\\deeper\\inner.txt"));
    // The second round is answered from the kept names, and it must give the same error.
    for (int round = 0; round < 2; ++round) {
        CHECK(GetFileAttributesW(inner.c_str()) == INVALID_FILE_ATTRIBUTES);
        CHECK_EQUAL(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    }
    const std::string sub = hostPathOf(folder.path()) + "/SUB";
    CHECK(mkdir(sub.c_str(), 0755) == 0 && mkdir((sub + "/Deeper").c_str(), 0755) == 0);
    const int fd = open((sub + "/Deeper/Inner.TXT").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    CHECK(fd >= 0 && write(fd, "in", 2) == 2);
    close(fd);
    CHECK_EQUAL(fileBytes(inner), std::string("in"));
}

// A name about to be created is looked for in the kept names of its folder first. Another program
// can create a file without the folder's time moving on (its clock ticks in milliseconds): the
// kept names then miss it, and the creation itself must still refuse to take it.
ZQ_TEST(aNameTakenBehindTheKeptNamesIsNotOverwritten)
{
    ScratchFolder folder;
    CHECK(folder.isValid());
    CHECK(folder.makeFile(ZQ_W("source.txt"), "source"));
    CHECK(!exists(folder.path(ZQ_W("taken.txt")))); // the folder's names are read here
    const std::string host = hostPathOf(folder.path());
    struct stat before;
    CHECK(stat(host.c_str(), &before) == 0);
    // Both the folder and the file are made on the host, behind the kept names.
    CHECK(mkdir((host + "/takenFolder").c_str(), 0755) == 0);
    const int fd = open((host + "/taken.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    CHECK(fd >= 0 && write(fd, "theirs", 6) == 6);
    close(fd);
    const struct timespec unchanged[2] = { before.st_atim, before.st_mtim };
    // The folder's access and modification times are set back, so the kept names look current and
    // miss both new entries.
    CHECK(utimensat(AT_FDCWD, host.c_str(), unchanged, 0) == 0);

    const HANDLE created = CreateFileW(folder.path(ZQ_W("taken.txt")).c_str(), GENERIC_WRITE, 0,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The creation itself must refuse the name, with ERROR_FILE_EXISTS, even though the kept names
    // do not know it.
    CHECK(created == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    // A move onto the taken name and a folder created with the taken name are also refused, with
    // ERROR_ALREADY_EXISTS.
    CHECK_EQUAL(failureOf(MoveFileW(folder.path(ZQ_W("source.txt")).c_str(),
                                    folder.path(ZQ_W("taken.txt")).c_str())),
                DWORD(ERROR_ALREADY_EXISTS));
    CHECK_EQUAL(failureOf(CreateDirectoryW(folder.path(ZQ_W("takenFolder")).c_str(), nullptr)),
                DWORD(ERROR_ALREADY_EXISTS));
    // The other program's file keeps its bytes, and the source is not moved.
    CHECK_EQUAL(fileBytes(folder.path(ZQ_W("taken.txt"))), std::string("theirs"));
    CHECK_EQUAL(fileBytes(folder.path(ZQ_W("source.txt"))), std::string("source"));
}

// Another program makes a folder; then the stand-in changes something in the folder above, which
// brings its kept names up to that folder's new time without the name the other program added.
// A file is still made in the new folder, and its name is still found.
ZQ_TEST(aFolderMadeElsewhereBeforeAChangeHereIsFound)
{
    ScratchFolder folder;
    CHECK(folder.isValid());
    CHECK(folder.makeFile(ZQ_W("mine.txt"), "mine"));
    CHECK(!exists(folder.path(ZQ_W("sub\\new.txt")))); // the folder's names are read here
    // The folder is made on the host after the names were read.
    CHECK(mkdir((hostPathOf(folder.path()) + "/sub").c_str(), 0755) == 0);
    CHECK(DeleteFileW(folder.path(ZQ_W("mine.txt")).c_str()));

    const HANDLE created = CreateFileW(folder.path(ZQ_W("sub\\new.txt")).c_str(), GENERIC_WRITE, 0,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(created != INVALID_HANDLE_VALUE);
    CloseHandle(created);
    // The new file is found through "SUB", in another case.
    CHECK(exists(folder.path(ZQ_W("SUB\\new.txt"))));
}

// The stand-in keeps its holds as advisory locks: a program that goes around it renames a held
// folder all the same, and the held handle then lists the folder under its new name. The program
// looks for that (see shared/folderHold.h); the stand-in's own calls refuse it, as Windows does.
ZQ_TEST(heldFolderIsHeldOnlyAgainstTheStandinsOwnCalls)
{
    ScratchFolder scratch;
    const WideString folder = scratch.path(ZQ_W("held"));
    const WideString moved = scratch.path(ZQ_W("moved"));
    CHECK(scratch.makeFolder(ZQ_W("held")));
    const HANDLE holder =
            CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(failureOf(MoveFileW(folder.c_str(), moved.c_str())), ERROR_SHARING_VIOLATION);
    CHECK(rename(hostPathOf(folder).c_str(), hostPathOf(moved).c_str()) == 0);
    CHECK(!exists(folder) && exists(moved));
    CHECK(CloseHandle(holder));
    CHECK(RemoveDirectoryW(moved.c_str()));
}
