// The ways a file server fails a file written to it, for the tables of the stand-in's tests: the
// write, the flush of what it took, the close. Each row names the stand-in call that fails
// (column failingCall, for the fault seam) and its error (column error).
#pragma once

#include "platform/win32.h"

#include <QByteArray>
#include <QtTest>

inline void addStoreFailureRows()
{
    QTest::addColumn<QByteArray>("failingCall");
    QTest::addColumn<uint>("error");

    QTest::newRow("disk full at the write") << QByteArray("WriteFile") << uint(ERROR_DISK_FULL);
    QTest::newRow("connection gone at the flush")
            << QByteArray("FlushFileBuffers") << uint(ERROR_NOT_CONNECTED);
    QTest::newRow("disk full at the close") << QByteArray("CloseHandle") << uint(ERROR_DISK_FULL);
}
