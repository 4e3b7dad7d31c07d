// The stand-in's drive letters on shares: how the share map names them, what the network look-up
// answers for each kind of drive, and where their paths lead.
#include "platform/standin/hostPathInternals.h"
#include "platform/win32.h"
#include "testHarness.h"
#include "variableOverride.h"

#include <string>

namespace {

// Buffer size in WCHARs, and also the length expected back unchanged after a successful look-up.
constexpr DWORD remoteNameLength = 200;

// Keeps each output of one look-up so that tests can check the return value, the last error, the
// buffer contents and the length separately.
struct Connection
{
    DWORD result = 0;
    DWORD lastError = 0;
    std::u16string remoteName;
    DWORD length = 0;
};

// The buffer is always 200 WCHARs; the length argument only changes the size the call is told, and
// the buffer starts as "x" so that a later "x" proves nothing was written.
Connection connectionOf(const char16_t *localName, DWORD length = remoteNameLength)
{
    Connection connection;
    WCHAR remoteName[remoteNameLength] = { u'x', 0 };
    connection.length = length;
    // Clearing the last error first means a leftover value cannot match the expected code.
    SetLastError(0);
    connection.result = WNetGetConnectionW(localName, remoteName, &connection.length);
    connection.lastError = GetLastError();
    connection.remoteName = remoteName;
    return connection;
}

// Entries are separated by ';': Y: and w: lead to \\srv\pkg, whose host folder is /tmp, Z: leads
// straight to a folder, X: names a share with no folder, and V: appears first with a folder and
// then with a share.
const char shareMap[] =
        "\\\\srv\\pkg=/tmp;Y:=\\\\srv\\pkg;w:=//Srv/Pkg/;Z:=/tmp;X:=\\\\gone\\share;"
        "V:=/tmp;V:=\\\\srv\\pkg";

} // namespace

ZQ_TEST(driveOnAShareGivesTheShare)
{
    VariableOverride shares(zqShareMapVariable, shareMap);
    const Connection upper = connectionOf(u"Y:");
    CHECK_EQUAL(upper.result, NO_ERROR);
    CHECK(upper.remoteName == u"\\\\srv\\pkg");
    // On success the length stays at the buffer size rather than becoming the name's length.
    CHECK_EQUAL(upper.length, remoteNameLength);
    CHECK(connectionOf(u"y:").remoteName == u"\\\\srv\\pkg");
    const Connection slashes = connectionOf(u"W:");
    CHECK_EQUAL(slashes.result, NO_ERROR);
    // The map spells W: with forward slashes and a trailing slash; the answer uses backslashes,
    // keeps the case Srv\Pkg and drops the trailing separator.
    CHECK(slashes.remoteName == u"\\\\Srv\\Pkg");
}

ZQ_TEST(driveOnAnUnmappedShareIsUnavailable)
{
    VariableOverride shares(zqShareMapVariable, shareMap);
    const Connection gone = connectionOf(u"X:");
    CHECK_EQUAL(gone.result, ERROR_CONNECTION_UNAVAIL);
    CHECK_EQUAL(gone.lastError, ERROR_CONNECTION_UNAVAIL);
    // Even when unavailable, the share's name is written to the buffer.
    CHECK(gone.remoteName == u"\\\\gone\\share");
}

ZQ_TEST(localDrivesAreNotConnected)
{
    VariableOverride shares(zqShareMapVariable, shareMap);
    // A drive mapped to a folder, an unmapped letter and V:, whose folder entry comes first, all
    // answer as local, leaving "x" in the buffer.
    for (const char16_t *name : { u"Z:", u"Q:", u"V:" }) {
        const Connection local = connectionOf(name);
        CHECK_EQUAL(local.result, ERROR_NOT_CONNECTED);
        CHECK_EQUAL(local.lastError, ERROR_NOT_CONNECTED);
        CHECK(local.remoteName == u"x");
    }
    // Without the variable, Y: is no longer a network drive.
    VariableOverride noShares(zqShareMapVariable, nullptr);
    CHECK_EQUAL(connectionOf(u"Y:").result, ERROR_NOT_CONNECTED);
}

ZQ_TEST(namesThatAreNoDriveAreBadDevices)
{
    VariableOverride shares(zqShareMapVariable, shareMap);
    // As these cases show, only one ASCII letter followed by a colon and nothing else is taken as
    // a drive; a trailing backslash, two letters, a digit, a device name or Ü all fail.
    for (const char16_t *name :
         { u"", u"Y", u"Y:\\", u"YY:", u":", u"1:", u"\\\\srv\\pkg", u"LPT1", u"\u00dc:" }) {
        const Connection bad = connectionOf(name);
        CHECK_EQUAL(bad.result, ERROR_BAD_DEVICE);
        CHECK_EQUAL(bad.lastError, ERROR_BAD_DEVICE);
    }
}

ZQ_TEST(smallBufferAsksForMore)
{
    VariableOverride shares(zqShareMapVariable, shareMap);
    // "\\srv\pkg" has 9 characters and needs 10 with its terminating zero, so 9 gives
    // ERROR_MORE_DATA with 10 written back and the buffer untouched, while 10 succeeds.
    const Connection small = connectionOf(u"Y:", 9);
    CHECK_EQUAL(small.result, ERROR_MORE_DATA);
    CHECK_EQUAL(small.lastError, ERROR_MORE_DATA);
    CHECK_EQUAL(small.length, DWORD(10));
    CHECK(small.remoteName == u"x");
    const Connection exact = connectionOf(u"Y:", 10);
    CHECK_EQUAL(exact.result, NO_ERROR);
    CHECK(exact.remoteName == u"\\\\srv\\pkg");

    // A null buffer with length 0 only asks for the size, which again comes back as 10.
    DWORD length = 0;
    CHECK_EQUAL(WNetGetConnectionW(u"Y:", nullptr, &length), ERROR_MORE_DATA);
    CHECK_EQUAL(length, DWORD(10));
}

ZQ_TEST(nullArgumentsAreRefused)
{
    VariableOverride shares(zqShareMapVariable, shareMap);
    WCHAR remoteName[remoteNameLength];
    DWORD length = remoteNameLength;
    CHECK_EQUAL(WNetGetConnectionW(nullptr, remoteName, &length), ERROR_INVALID_ADDRESS);
    CHECK_EQUAL(WNetGetConnectionW(u"Y:", remoteName, nullptr), ERROR_INVALID_ADDRESS);
}

ZQ_TEST(driveShareEntriesAreParsed)
{
    // Of the six entries, three are kept: Z: with its trailing backslash stripped, y: stored as
    // 'Y', and the share-to-folder entry; a server alone, a deeper path and an empty server are
    // dropped.
    const std::vector<ZqStandin::ShareMapEntry> entries = ZqStandin::parseShareMap(
            "Z:=\\\\srv\\pkg\\;y:=//Farm/ZQ;X:=\\\\onlyServer;W:=\\\\srv\\pkg\\deeper;"
            "V:=\\\\\\pkg;\\\\srv\\pkg=/srv/pkg");
    CHECK_EQUAL(entries.size(), size_t(3));
    if (entries.size() == 3) {
        CHECK(entries[0].drive == 'Z' && entries[0].server == "srv" && entries[0].share == "pkg");
        CHECK(entries[0].folder.empty());
        CHECK(entries[1].drive == 'Y' && entries[1].server == "Farm" && entries[1].share == "ZQ");
        // A share-to-folder entry carries drive 0.
        CHECK(entries[2].drive == 0 && entries[2].folder == "/srv/pkg");
    }
    std::string server;
    std::string share;
    // Lower-case 'z' finds the entry stored as 'Z'.
    CHECK(ZqStandin::driveShareFromMap(entries, 'z', &server, &share));
    CHECK(server == "srv" && share == "pkg");
    CHECK(!ZqStandin::driveShareFromMap(entries, 'Q', &server, &share));
    // The folder of Z: is found through its share: Z: leads to \\srv\pkg, which leads to /srv/pkg;
    // Farm\ZQ has no folder entry, so Y: gives an empty folder.
    CHECK(ZqStandin::driveFolderFromMap(entries, 'Z') == "/srv/pkg");
    CHECK(ZqStandin::driveFolderFromMap(entries, 'Y').empty());
}

ZQ_TEST(pathsOnADriveOnAShareMapThroughTheShare)
{
    VariableOverride shares(zqShareMapVariable, shareMap);
    DWORD error = 1;
    // Error starts at 1 so that the check after this line proves the call sets ERROR_SUCCESS.
    CHECK(zqHostPathNarrow(u"Y:\\a\\b.txt", &error) == "/tmp/a/b.txt");
    CHECK_EQUAL(error, DWORD(ERROR_SUCCESS));
    CHECK(zqHostPathNarrow(u"w:/a", &error) == "/tmp/a");
    // ".." cannot climb above the share's folder, so two of them still give /tmp.
    CHECK(zqHostPathNarrow(u"Y:\\..\\..", &error) == "/tmp");
    // A share with no host folder gives ERROR_BAD_NETPATH, while an unmapped letter gives
    // ERROR_PATH_NOT_FOUND.
    CHECK(zqHostPathNarrow(u"X:\\a", &error).empty());
    CHECK_EQUAL(error, DWORD(ERROR_BAD_NETPATH));
    CHECK(zqHostPathNarrow(u"Q:\\a", &error).empty());
    CHECK_EQUAL(error, DWORD(ERROR_PATH_NOT_FOUND));
    CHECK(zqHostPathNarrow(u"V:\\a", &error) == "/tmp/a");
}

// Windows remembers a connection in the user's profile; one kept without its share's name answers
// as unavailable, with that empty name.
ZQ_TEST(connectionRememberedWithoutANameGivesAnEmptyName)
{
    // Both "\\" and "//" name a share with neither server nor share name.
    VariableOverride shares(zqShareMapVariable, "N:=\\\\;m:=//;\\\\srv\\pkg=/tmp");
    for (const char16_t *name : { u"N:", u"n:", u"M:" }) {
        const Connection nameless = connectionOf(name);
        CHECK_EQUAL(nameless.result, ERROR_CONNECTION_UNAVAIL);
        CHECK_EQUAL(nameless.lastError, ERROR_CONNECTION_UNAVAIL);
        // The buffer is overwritten with an empty string, unlike the "x" left for a drive that is
        // not connected.
        CHECK(nameless.remoteName.empty());
    }
    DWORD error = 0;
    CHECK(zqHostPathNarrow(u"N:\\a", &error).empty());
    CHECK_EQUAL(error, DWORD(ERROR_BAD_NETPATH));
    // Only the drive entry is kept; the share entries with empty names are dropped.
    const std::vector<ZqStandin::ShareMapEntry> entries =
            ZqStandin::parseShareMap("N:=\\\\;\\\\=/tmp;\\\\\\\\=/tmp");
    CHECK_EQUAL(entries.size(), size_t(1));
    std::string server = "x";
    std::string share = "x";
    CHECK(ZqStandin::driveShareFromMap(entries, 'N', &server, &share));
    // Both strings start as "x" and come back empty, which shows the call writes them.
    CHECK(server.empty() && share.empty());
    CHECK(ZqStandin::driveFolderFromMap(entries, 'N').empty());
}
