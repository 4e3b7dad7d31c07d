#include "pageTexts.h"

#include <QFile>

namespace {

// Far beyond any page that a package brings or a report that runs append to. The report's file
// lies in the root, where anyone may have made a huge one of its name.
constexpr qint64 longestPage = 16 * 1024 * 1024;

} // namespace

QByteArray bytesBeforeZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

QString pageHtml(const QByteArray &bytes)
{
    return QString::fromUtf8(bytesBeforeZero(bytes));
}

QString reportHtml(const QByteArray &bytes)
{
    return QString::fromLatin1(bytesBeforeZero(bytes));
}

bool readWholeFile(const QString &qtPath, QByteArray &bytes)
{
    QFile file(qtPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.read(qMin(file.size(), longestPage + 1));
    if (bytes.size() <= longestPage)
        return true;
    bytes.clear();
    return false;
}
