// The texts that the wizard's pages show from files: the licence agreement, the information page
// and the run's report. Each file ends, as far as the page is concerned, at its first zero byte.
#pragma once

#include <QByteArray>
#include <QString>

QByteArray bytesBeforeZero(const QByteArray &bytes);

// The licence agreement and the information pages are UTF-8.
QString pageHtml(const QByteArray &bytes);

// The report is written in Latin-1.
QString reportHtml(const QByteArray &bytes);

// The whole of a file that Qt opens by this name (a resource path, or a host path); false when it
// cannot be opened or holds more than 16 MiB, which is never read whole.
bool readWholeFile(const QString &qtPath, QByteArray &bytes);
