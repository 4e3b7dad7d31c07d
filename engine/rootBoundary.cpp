#include "rootBoundary.h"

#include <algorithm>

namespace zqRootBoundary {

namespace {

QStringList partsOf(const QString &relativePath)
{
    return toWindowsSeparators(relativePath).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

} // namespace

// What one walk has found so far.
struct LinkCheck::Walk
{
    QString link;
    bool missingOnTheWay = false;
    // A folder on the way could be seen but not held: the folders below it are checked, not kept.
    bool wayBroken = false;
};

QString LinkCheck::linkOnTheWay(const QString &relativePath, PathPart *itself)
{
    const QStringList parts = partsOf(relativePath);
    return walk(parts, parts.size() - 1, itself, nullptr);
}

QString LinkCheck::holdWay(const QString &relativeFolder, bool *whole)
{
    const QStringList parts = partsOf(relativeFolder);
    return walk(parts, parts.size(), nullptr, whole);
}

void LinkCheck::release()
{
    letGoFrom(0);
    m_missingFolders.clear();
}

// How many folders of the held way this path goes through too.
int LinkCheck::heldDepthOf(const QStringList &parts, int folderCount) const
{
    QString path = m_root;
    const int depth = std::min(folderCount, static_cast<int>(m_heldWay.size()));
    for (int i = 0; i < depth; ++i) {
        path += parts.at(i);
        if (m_heldWay.at(static_cast<size_t>(i)).path != path)
            return i;
        path += QLatin1Char('\\');
    }
    return depth;
}

QString LinkCheck::walk(const QStringList &parts, int folderCount, PathPart *itself, bool *whole)
{
    const int held = heldDepthOf(parts, folderCount);
    letGoFrom(held);
    Walk found;
    QString path = m_root;
    for (int i = 0; i < parts.size(); ++i) {
        path += parts.at(i);
        const bool isFolder = i < folderCount;
        if (i < held) {
            path += QLatin1Char('\\');
            continue;
        }
        // Below a missing folder nothing exists to be asked about; a name that climbs up is
        // still refused by its text.
        if (climbsUp(parts.at(i)))
            return path.mid(m_root.size());
        if (found.missingOnTheWay) {
            if (!isFolder && itself)
                *itself = missingPart();
        } else if (isFolder && m_missingFolders.contains(path)) {
            found.missingOnTheWay = true;
        } else if (isFolder) {
            if (!checkFolder(path, &found))
                return found.link.mid(m_root.size());
        } else {
            const PathPart part = pathPartAt(path);
            if (part.isLink)
                return path.mid(m_root.size());
            if (itself)
                *itself = part;
        }
        path += QLatin1Char('\\');
    }
    if (whole)
        *whole = !found.missingOnTheWay && !found.wayBroken;
    return QString();
}

// Takes the folder into the held way; false, with walk->link set, when it is a link.
bool LinkCheck::checkFolder(const QString &path, Walk *walk)
{
    FolderHold hold;
    switch (hold.take(path)) {
    case FolderHold::Entry::Folder:
        if (!walk->wayBroken)
            m_heldWay.push_back({ path, std::move(hold) });
        return true;
    case FolderHold::Entry::Link:
        walk->link = path;
        return false;
    case FolderHold::Entry::File:
        walk->missingOnTheWay = true;
        return true;
    case FolderHold::Entry::Missing:
        // A folder that does not exist yet leads nowhere now; unless the phase makes no folders,
        // it is asked about again once it may exist.
        if (m_remembersMissing)
            m_missingFolders.insert(path);
        walk->missingOnTheWay = true;
        return true;
    case FolderHold::Entry::Unknown:
        break;
    }
    // Not to be opened: its attributes tell what it is, and a plain folder is kept on the way
    // unheld, as it is seen now.
    const PathPart part = pathPartAt(path);
    if (part.isLink) {
        walk->link = path;
        return false;
    }
    if (part.isFolder() && !walk->wayBroken) {
        m_heldWay.push_back({ path, FolderHold() });
        return true;
    }
    if (part.isMissing() && m_remembersMissing)
        m_missingFolders.insert(path);
    walk->missingOnTheWay = walk->missingOnTheWay || part.isMissing() || part.isFile();
    walk->wayBroken = true;
    return true;
}

// The deepest first: a folder is let go only after those below it.
void LinkCheck::letGoFrom(int depth)
{
    while (static_cast<int>(m_heldWay.size()) > depth) {
        WayFolder &last = m_heldWay.back();
        if (!last.hold.release() && m_replacedFolder.isEmpty())
            m_replacedFolder = last.path.mid(m_root.size());
        m_heldWay.pop_back();
    }
}

} // namespace zqRootBoundary
