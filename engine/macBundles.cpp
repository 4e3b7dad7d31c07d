#include "zqSetupConsole.h"

#include "rootBoundary.h"

#include "shared/CDirectoryLister.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/folderHold.h"
#include "shared/paths.h"

#include <QCoreApplication>
#include <QSet>

namespace {

const char *const macFolders[] = { "bin/mac64/", "bin/macArm/" };

// Paths are compared on their first 500 characters, with a to z folded to upper case only: a cut
// can only make more paths equal, and so keep more files, never delete one.
constexpr int comparedLength = 500;

QString comparable(const QString &path)
{
    QString text = path.left(comparedLength);
    for (QChar &c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

// The list lines are read as the package list reads its own lines, so that a name outside Latin-1
// meets the same name on disk.
QStringList comparableLines(const QList<QByteArray> &lines)
{
    QStringList result;
    result.reserve(lines.size());
    for (const QByteArray &line : lines)
        result.append(comparable(QString::fromUtf8(line)));
    return result;
}

QString slashed(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A link to a folder is a folder entry to Windows' DeleteFile, which refuses it; the link itself
// goes with RemoveDirectory, which never touches what it points to.
QString deleteFolderLink(const QString &path)
{
    CFixedStringW500 storage;
    const WCHAR *windowsPath = zqFileOperations::win32Path(path, storage);
    if (!windowsPath)
        return QStringLiteral("Unable to delete file; ") +
               errorTextW(ERROR_FILENAME_EXCED_RANGE).toQString() + QLatin1Char('.');
    if (zqFileOperations::removeLink(windowsPath, true))
        return QString();
    const DWORD code = GetLastError();
    return QStringLiteral("Unable to delete file; ") +
           errorTextW(static_cast<int>(code)).toQString() + QLatin1Char('.');
}

// One walk of a bundle, with the list read once for all of its folders.
class MacBundleWalk
{
public:
    MacBundleWalk(zqSetupConsole &engine, const QString &root)
        : m_engine(engine)
        , m_root(root)
        , m_lines(comparableLines(engine.macFileList))
    {
        for (const QString &line : qAsConst(m_lines))
            m_listed.insert(line);
    }

    bool knowsBundle(const QString &relativePath) const
    {
        const QString bundle = comparable(slashed(relativePath));
        if (bundle.isEmpty())
            return false;
        for (const QString &line : m_lines) {
            if (line.startsWith(bundle))
                return true;
        }
        return false;
    }

    // Held while it is walked, the folder cannot be replaced by a link meanwhile; one that has
    // become a link since its parent was listed is not walked, and neither is one that cannot be
    // held, which nothing would keep from being replaced.
    void walkFolder(const QString &relativePath)
    {
        const QString folder = toWindowsSeparators(m_root + relativePath);
        FolderHold hold;
        const FolderHold::Entry found = hold.take(folder);
        if (found == FolderHold::Entry::Unknown)
            m_engine.log(unheldFolderText(hold.path(), hold.error()), false, false);
        if (found != FolderHold::Entry::Folder)
            return;
        walkHeldFolder(folder, relativePath);
        if (!hold.release() && m_replacedFolder.isEmpty())
            m_replacedFolder = relativePath;
    }

    // The folder (relative to the root) found replaced by a link after the walk worked in it.
    const QString &replacedFolder() const { return m_replacedFolder; }

private:
    void walkHeldFolder(const QString &folder, const QString &relativePath)
    {
        CDirectoryLister lister;
        lister.open(folder, true, true, false, false);
        while (lister.next()) {
            const QString entry = slashed(relativePath + QLatin1Char('\\') + lister.name());
            // Bundles hold symbolic links; the walk judges a link as an entry of its own and
            // never follows it out of the bundle.
            if (lister.isDir() && !lister.isLink())
                walkFolder(entry);
            else if (!m_listed.contains(comparable(entry)))
                removeUnlisted(entry, lister.isDir());
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    void removeUnlisted(const QString &entry, bool isFolderLink)
    {
        if (m_engine.simulate) {
            m_engine.log(QStringLiteral("verifyMacAppFiles: Would delete file ") + m_root + entry,
                         false, false);
            return;
        }
        const QString path = toWindowsSeparators(m_root + entry);
        const QString error = isFolderLink ? deleteFolderLink(path) : deleteFile(path);
        if (!error.isEmpty())
            m_engine.log(QStringLiteral("Error deleting file %1: %2").arg(entry, error), false,
                         true);
    }

    zqSetupConsole &m_engine;
    const QString m_root;
    const QStringList m_lines;
    QSet<QString> m_listed;
    QString m_replacedFolder;
};

} // namespace

bool zqSetupConsole::verifyMacAppBundles(const QString &root)
{
    log(QStringLiteral("Verify Mac AppBundles..."), false, true);
    zqRootBoundary::LinkCheck links(toWindowsSeparators(root));
    bool kept = true;
    for (const char *folder : macFolders) {
        const QString macFolder = QString::fromLatin1(folder);
        // Bundles behind a linked Mac folder are not the installation's to clear.
        bool whole = false;
        if (!links.holdWay(macFolder, &whole).isEmpty() || !whole)
            continue;
        CDirectoryLister lister;
        lister.open(toWindowsSeparators(root + macFolder), true, true, false, false);
        while (lister.next()) {
            if (lister.isDir() && !lister.isLink() &&
                lister.name().endsWith(QLatin1String(".app"))) {
                kept = verifyMacAppFiles(root, macFolder + lister.name(), true) && kept;
            }
        }
    }
    links.release();
    for (const QString &text : links.passedOver())
        log(text, false, false);
    if (kept && !links.replacedFolder().isEmpty()) {
        errorText = zqRootBoundary::replacedFolderText(toWindowsSeparators(root),
                                                       links.replacedFolder());
        kept = false;
    }
    return kept;
}

// A bundle that the list does not mention is left as it is.
bool zqSetupConsole::verifyMacAppFiles(const QString &root, const QString &relativePath,
                                       const bool &topLevel)
{
    MacBundleWalk walk(*this, root);
    if (topLevel && !walk.knowsBundle(relativePath))
        return true;
    walk.walkFolder(relativePath);
    if (walk.replacedFolder().isEmpty())
        return true;
    errorText = zqRootBoundary::replacedFolderText(toWindowsSeparators(root),
                                                   toWindowsSeparators(walk.replacedFolder()));
    return false;
}
