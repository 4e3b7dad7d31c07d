#include "pageTexts.h"

#include <QFile>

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
    bytes = file.readAll();
    return true;
}
