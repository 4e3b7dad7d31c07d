// What a child program wrote to standard output, with Windows' text-mode line ends taken back:
// the Windows run-time library writes "\n" to a text stream as "\r\n".
#pragma once

#include <QByteArray>

inline QByteArray withLineFeeds(QByteArray output)
{
    return output.replace("\r\n", "\n");
}
