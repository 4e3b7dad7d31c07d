// The network share \\farm\zq on which the end-to-end tests put their roots, each test case in a
// folder of its own (FileTree's share constructor), so that test programs can run side by side.
// In the Linux build the stand-in maps the share, through ZQSETUP_SHARES, onto a temporary folder
// that lives as long as this object. The real Win32 calls never read that variable: under Wine the
// share is the folder that the test stage links in as $WINEPREFIX/dosdevices/unc/farm/zq.
#pragma once

#include "platform/win32.h"
#include "shared/hostPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

class TestShare
{
public:
    TestShare()
        : m_hadMap(qEnvironmentVariableIsSet(zqShareMapVariable))
        , m_previousMap(qgetenv(zqShareMapVariable))
    {
        // First in the list: the first entry for a name wins.
        qputenv(zqShareMapVariable,
                QByteArray(R"(\\farm\zq=)") + m_mapped.path().toUtf8() + ';' + m_previousMap);
    }

    ~TestShare()
    {
        if (m_hadMap)
            qputenv(zqShareMapVariable, m_previousMap);
        else
            qunsetenv(zqShareMapVariable);
    }

    TestShare(const TestShare &) = delete;
    TestShare &operator=(const TestShare &) = delete;

    // Without a final '\'.
    static QString name() { return QStringLiteral(R"(\\farm\zq)"); }

    // False under Wine when the test stage has not linked the share into the prefix.
    bool isReachable() const
    {
        return m_mapped.isValid() && QFileInfo(hostPath(name() + QLatin1Char('\\'))).isDir();
    }

    static const char *unreachableText()
    {
        return R"(\\farm\zq is not reachable: under Wine, link a folder as )"
               "$WINEPREFIX/dosdevices/unc/farm/zq (tools/run-tests.sh does)";
    }

private:
    QTemporaryDir m_mapped;
    bool m_hadMap;
    QByteArray m_previousMap;
};

// A second share, \\farm\pkgin, whose folder lies inside \\farm\zq, at folderOnTestShare(): a
// package there is named by a share of its own, and no name of it begins with a folder of
// \\farm\zq. That folder's name is fixed, so only one test case may use it at a time; it is removed
// when this object goes. In the Linux build the stand-in maps the share as long as this object
// lives; under Wine the test stage links $WINEPREFIX/dosdevices/unc/farm/pkgin to
// pkgin-root/setup in the folder of \\farm\zq. Made after the TestShare, gone before it.
class InnerShare
{
public:
    InnerShare()
        : m_previousMap(qgetenv(zqShareMapVariable))
    {
        QDir(hostPath(rootOnTestShare())).removeRecursively(); // left by a run broken off
        qputenv(zqShareMapVariable, QByteArray(R"(\\farm\pkgin=)") +
                                            hostPath(folderOnTestShare()).toUtf8() + ';' +
                                            m_previousMap);
    }

    ~InnerShare()
    {
        qputenv(zqShareMapVariable, m_previousMap);
        QDir(hostPath(rootOnTestShare())).removeRecursively();
    }

    InnerShare(const InnerShare &) = delete;
    InnerShare &operator=(const InnerShare &) = delete;

    // Without a final '\'.
    static QString name() { return QStringLiteral(R"(\\farm\pkgin)"); }
    static QString rootOnTestShare()
    {
        return TestShare::name() + QStringLiteral(R"(\pkgin-root)");
    }
    static QString folderOnTestShare() { return rootOnTestShare() + QStringLiteral(R"(\setup)"); }

    // Makes the share's folder; false when the share does not lead to it.
    bool makeReachable() const
    {
        return QDir().mkpath(hostPath(folderOnTestShare())) &&
               QFileInfo(hostPath(name() + QLatin1Char('\\'))).isDir();
    }

    static const char *unreachableText()
    {
        return R"(\\farm\pkgin is not reachable: under Wine, link the folder pkgin-root/setup of )"
               R"(\\farm\zq as $WINEPREFIX/dosdevices/unc/farm/pkgin (tools/run-tests.sh does))";
    }

private:
    QByteArray m_previousMap;
};

// A third share, \\farm\zqlinked, whose top folder is itself a link, as Wine shows the top of
// every share: its folder is folderOnTestShare() in \\farm\zq, reached through a link. Under Wine
// the test stage links $WINEPREFIX/dosdevices/unc/farm/zqlinked to zqlinked-root/top in the
// folder of \\farm\zq; in the Linux build the stand-in maps the share onto a host link to that
// folder, made here. The folder's name is fixed, so only one test case may use it at a time; it is
// removed when this object goes. Made after the TestShare, gone before it.
class LinkedShare
{
public:
    LinkedShare()
        : m_previousMap(qgetenv(zqShareMapVariable))
    {
        QDir(hostPath(rootOnTestShare())).removeRecursively(); // left by a run broken off
#ifndef Q_OS_WIN
        qputenv(zqShareMapVariable, QByteArray(R"(\\farm\zqlinked=)") +
                                            hostPath(linkOnTestShare()).toUtf8() + ';' +
                                            m_previousMap);
#endif
    }

    ~LinkedShare()
    {
        qputenv(zqShareMapVariable, m_previousMap);
        QFile::remove(hostPath(linkOnTestShare()));
        QDir(hostPath(rootOnTestShare())).removeRecursively();
    }

    LinkedShare(const LinkedShare &) = delete;
    LinkedShare &operator=(const LinkedShare &) = delete;

    // Without a final '\'.
    static QString name()
    {
        return QStringLiteral(R"(\\farm\zqlinked)");
    }
    static QString rootOnTestShare()
    {
        return TestShare::name() + QStringLiteral(R"(\zqlinked-root)");
    }
    static QString folderOnTestShare()
    {
        return rootOnTestShare() + QStringLiteral(R"(\top)");
    }

    // Makes the share's folder; false when the share does not lead to it.
    bool makeReachable() const
    {
        if (!QDir().mkpath(hostPath(folderOnTestShare())))
            return false;
#ifndef Q_OS_WIN
        if (!QFile::link(hostPath(folderOnTestShare()), hostPath(linkOnTestShare())))
            return false;
#endif
        return QFileInfo(hostPath(name() + QLatin1Char('\\'))).isDir();
    }

    static const char *unreachableText()
    {
        return R"(\\farm\zqlinked is not reachable: under Wine, link the folder zqlinked-root/top )"
               R"(of \\farm\zq as $WINEPREFIX/dosdevices/unc/farm/zqlinked (tools/run-tests.sh )"
               R"(does))";
    }

private:
    // The Linux build's link that the share is mapped onto.
    static QString linkOnTestShare()
    {
        return rootOnTestShare() + QStringLiteral(R"(\link)");
    }

    QByteArray m_previousMap;
};
