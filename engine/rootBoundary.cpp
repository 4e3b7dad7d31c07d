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
        *whole = !found.missingOnTheWay;
    return QString();
}

QString LinkCheck::wayRefusalText(const QString &file, const QString &link) const
{
    const auto unheld = m_unheld.constFind(link);
    if (unheld != m_unheld.constEnd())
        return unheld.value() + QLatin1Char('\n');
    return linkOnTheWayText(m_root, file, link);
}

// Takes the folder into the held way; false, with walk->link set, when it is a link or cannot be
// held.
bool LinkCheck::checkFolder(const QString &path, Walk *walk)
{
    FolderHold hold;
    switch (hold.take(path)) {
    case FolderHold::Entry::Folder:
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
    // Not to be opened: its attributes tell a link, or that nothing is there to work in. A folder
    // seen there is refused, as is what cannot be seen at all.
    const PathPart part = pathPartAt(path);
    if (part.isLink) {
        walk->link = path;
        return false;
    }
    if (part.isMissing() || part.isFile()) {
        if (part.isMissing() && m_remembersMissing)
            m_missingFolders.insert(path);
        walk->missingOnTheWay = true;
        return true;
    }
    const QString relative = path.mid(m_root.size());
    if (!m_unheld.contains(relative)) {
        const QString text = unheldFolderText(path, hold.error());
        m_unheld.insert(relative, text);
        m_passedOver.append(text);
    }
    walk->link = path;
    return false;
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

bool HeldRoot::run(const std::function<bool()> &phase, QString *failure)
{
    if (m_lost)
        return false;
    FolderHold hold;
    if (hold.takeRoot(m_root) != FolderHold::Entry::Folder) {
        *failure = unheldFolderText(hold.path(), hold.error()) + QStringLiteral("\n Aborting!");
        return false;
    }
    if (!m_known) {
        m_identity = hold.rootIdentity();
        m_known = true;
    }
    const bool same = hold.rootIdentity().isSameAs(m_identity);
    const bool done = same && phase();
    if (hold.release() && same)
        return done;
    m_lost = true;
    *failure = replacedFolderText(m_root, QString());
    return false;
}

} // namespace zqRootBoundary
