// How a run that finds a link in the way of a file it would write ends: before it changes anything,
// naming the file and the link.
#pragma once

#include "rootBoundary.h"

#include <QString>

// file and link are relative to root.
inline QString linkRefusalText(const QString &root, const QString &file, const QString &link)
{
    return QStringLiteral("Setup cancelled before changing anything.\n\n") +
           zqRootBoundary::linkOnTheWayText(root, file, link) +
           QStringLiteral("Please replace the link by a plain folder or file that holds what it "
                          "leads to, or remove it, and start the setup again.\n");
}

// The same for a folder on the way that could not be held, reason being the boundary's text of it.
inline QString unheldRefusalText(const QString &reason)
{
    return QStringLiteral("Setup cancelled before changing anything.\n\n") + reason +
           QStringLiteral("Please close what holds the folder open, or let the setup list it, and "
                          "start the setup again.\n");
}
