// The network share \\farm\zq on which the end-to-end tests put their roots, each test case in a
// folder of its own (FileTree's share constructor), so that test programs can run side by side.
// In the Linux build the stand-in maps the share, through ZQSETUP_SHARES, onto a temporary folder
// that lives as long as this object. The real Win32 calls never read that variable: under Wine the
// share is the folder that the test stage links in as $WINEPREFIX/dosdevices/unc/farm/zq.
#pragma once

#include "platform/win32.h"
#include "shared/hostPaths.h"

#include <QByteArray>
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
