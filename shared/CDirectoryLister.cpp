#include "CDirectoryLister.h"

#include "fileOperations.h"
#include "paths.h"

#include <QStringList>
#include <QVector>

#include <algorithm>
#include <numeric>

class CDirectoryListerPrivate
{
public:
    explicit CDirectoryListerPrivate(CDirectoryLister *handle)
        : owner(handle)
    {}

    ~CDirectoryListerPrivate() { closeSearch(); }

    void closeSearch();
    void startListing(const QString &path);
    void collect(bool sortByName, bool descending);
    bool nextCollected();
    bool nextLive();
    bool readEntry();
    bool passesFilter() const;
    bool nameEndsWithOneOf(const QString &name) const;
    void sortCollected(bool descending);
    bool atCollectedEntry() const { return index >= 0 && index < collectedNames.size(); }

    bool active = false;
    bool collected = false;
    bool endedWhole = false;
    bool includeFolders = false;
    QString folder;
    QString folderPrefix;
    QStringList nameEndings;
    QString searchPattern;
    int index = -1;
    WIN32_FIND_DATAW findData = {};
    HANDLE search = INVALID_HANDLE_VALUE;
    QStringList collectedNames;
    QVector<CTimeValue> collectedTimes;
    QVector<qint64> collectedSizes;
    QVector<bool> collectedIsDir;
    QVector<DWORD> collectedAttributes;
    QVector<bool> collectedIsLink;
    CDirectoryLister *owner;
};

namespace {

bool isDotEntry(const WCHAR *name)
{
    return name[0] == WCHAR('.') && (name[1] == 0 || (name[1] == WCHAR('.') && name[2] == 0));
}

// A pattern such as "folder\*.log": no name of a file or folder can hold a wildcard, so such a
// path lists the folder's matching entries.
bool lastNameHasWildcard(const QString &path)
{
    for (int i = path.size() - 1; i >= 0 && path.at(i) != QLatin1Char('\\'); --i) {
        if (path.at(i) == QLatin1Char('*') || path.at(i) == QLatin1Char('?'))
            return true;
    }
    return false;
}

QString nameOf(const WIN32_FIND_DATAW &findData)
{
    return QString::fromUtf16(reinterpret_cast<const ushort *>(findData.cFileName));
}

} // namespace

void CDirectoryListerPrivate::closeSearch()
{
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    search = INVALID_HANDLE_VALUE;
    active = false;
    collected = false;
}

void CDirectoryListerPrivate::startListing(const QString &path)
{
    const QChar backslash = QLatin1Char('\\');
    const QChar wildcard = QLatin1Char('*');
    folder = toWindowsSeparators(path);
    searchPattern = folder;
    if (searchPattern.endsWith(QStringLiteral("\\*"))) {
        folderPrefix = searchPattern.left(searchPattern.size() - 1);
    } else if (lastNameHasWildcard(searchPattern) || fileExists(searchPattern)) {
        folderPrefix = parentDir(searchPattern);
    } else if (searchPattern.endsWith(backslash)) {
        folderPrefix = searchPattern;
        searchPattern.append(wildcard);
    } else {
        searchPattern.append(backslash);
        folderPrefix = searchPattern;
        searchPattern.append(wildcard);
    }
    active = true;
    collected = false;
    endedWhole = false;
    collectedNames.clear();
    collectedTimes.clear();
    collectedSizes.clear();
    collectedIsDir.clear();
    collectedAttributes.clear();
    collectedIsLink.clear();
}

void CDirectoryListerPrivate::collect(bool sortByName, bool descending)
{
    while (owner->next()) {
        collectedNames.append(owner->name());
        collectedTimes.append(owner->fileTime());
        collectedSizes.append(owner->size());
        collectedIsDir.append(owner->isDir());
        collectedAttributes.append(owner->attributes());
        collectedIsLink.append(owner->isLink());
    }
    if (sortByName)
        sortCollected(descending);
    closeSearch();
    active = true;
    collected = true;
    index = -1;
}

bool CDirectoryListerPrivate::nextCollected()
{
    if (index + 1 < collectedNames.size()) {
        ++index;
        return true;
    }
    active = false;
    return false;
}

bool CDirectoryListerPrivate::nextLive()
{
    for (;;) {
        if (!readEntry()) {
            endedWhole = search != INVALID_HANDLE_VALUE && GetLastError() == ERROR_NO_MORE_FILES;
            closeSearch();
            return false;
        }
        if (passesFilter())
            return true;
    }
}

bool CDirectoryListerPrivate::readEntry()
{
    if (search != INVALID_HANDLE_VALUE)
        return FindNextFileW(search, &findData);

    CFixedStringW500 storage;
    const WCHAR *pattern = zqFileOperations::win32Path(searchPattern, storage);
    if (!pattern)
        return false;
    search = FindFirstFileExW(pattern, FindExInfoStandard, &findData, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // Windows versions without the large fetch refuse it as an invalid parameter.
    if (search == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
        search = FindFirstFileW(pattern, &findData);
    return search != INVALID_HANDLE_VALUE;
}

bool CDirectoryListerPrivate::passesFilter() const
{
    if (!active)
        return false;
    if (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return includeFolders && !isDotEntry(findData.cFileName);
    return nameEndings.isEmpty() || nameEndsWithOneOf(nameOf(findData));
}

bool CDirectoryListerPrivate::nameEndsWithOneOf(const QString &name) const
{
    for (const QString &ending : nameEndings) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// QString's ordering compares code units, so upper-case names come before lower-case ones.
void CDirectoryListerPrivate::sortCollected(bool descending)
{
    QVector<int> order(collectedNames.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this, descending](int a, int b) {
        return descending ? collectedNames.at(b) < collectedNames.at(a)
                          : collectedNames.at(a) < collectedNames.at(b);
    });

    QStringList names;
    QVector<CTimeValue> times;
    QVector<qint64> sizes;
    QVector<bool> isDir;
    QVector<DWORD> attributes;
    QVector<bool> isLink;
    names.reserve(order.size());
    times.reserve(order.size());
    sizes.reserve(order.size());
    isDir.reserve(order.size());
    attributes.reserve(order.size());
    isLink.reserve(order.size());
    for (int from : order) {
        names.append(collectedNames.at(from));
        times.append(collectedTimes.at(from));
        sizes.append(collectedSizes.at(from));
        isDir.append(collectedIsDir.at(from));
        attributes.append(collectedAttributes.at(from));
        isLink.append(collectedIsLink.at(from));
    }
    collectedNames.swap(names);
    collectedTimes.swap(times);
    collectedSizes.swap(sizes);
    collectedIsDir.swap(isDir);
    collectedAttributes.swap(attributes);
    collectedIsLink.swap(isLink);
}

CDirectoryLister::CDirectoryLister()
    : d(new CDirectoryListerPrivate(this))
{}

CDirectoryLister::~CDirectoryLister()
{
    delete d;
    d = nullptr;
}

void CDirectoryLister::addNameEndingFilter(const QString &ending)
{
    if (!ending.isEmpty())
        d->nameEndings.append(ending);
}

void CDirectoryLister::open(const QString &path, bool includeFolders, bool collectFirst,
                            bool sortByName, bool descending)
{
    d->closeSearch();
    d->includeFolders = includeFolders;
    d->startListing(path);
    if (collectFirst || sortByName)
        d->collect(sortByName, descending);
}

bool CDirectoryLister::next()
{
    if (!d->active)
        return false;
    return d->collected ? d->nextCollected() : d->nextLive();
}

void CDirectoryLister::rewind()
{
    if (!d->collected)
        return;
    d->index = -1;
    d->active = true;
}

QString CDirectoryLister::name() const
{
    if (d->collected)
        return d->atCollectedEntry() ? d->collectedNames.at(d->index) : QString();
    return nameOf(d->findData);
}

QString CDirectoryLister::fullPath() const
{
    return d->folderPrefix + name();
}

bool CDirectoryLister::isDir() const
{
    if (!d->active)
        return false;
    if (d->collected)
        return d->atCollectedEntry() && d->collectedIsDir.at(d->index);
    return d->findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
}

qint64 CDirectoryLister::size() const
{
    if (d->collected)
        return d->atCollectedEntry() ? d->collectedSizes.at(d->index) : 0;
    // Widened before the shift: the high word counts units of 4 GiB.
    const quint64 high = d->findData.nFileSizeHigh;
    return static_cast<qint64>((high << 32) + d->findData.nFileSizeLow);
}

CTimeValue CDirectoryLister::fileTime() const
{
    if (d->collected)
        return d->atCollectedEntry() ? d->collectedTimes.at(d->index) : CTimeValue();
    return zqDirectoryLister::entryTime(d->findData.ftLastWriteTime, d->findData.ftCreationTime);
}

DWORD CDirectoryLister::attributes() const
{
    if (d->collected)
        return d->atCollectedEntry() ? d->collectedAttributes.at(d->index) : 0;
    return d->findData.dwFileAttributes;
}

bool CDirectoryLister::isLink() const
{
    if (d->collected)
        return d->atCollectedEntry() && d->collectedIsLink.at(d->index);
    return zqFileOperations::isLink(d->findData.dwFileAttributes, d->findData.dwReserved0);
}

int CDirectoryLister::count() const
{
    return d->collected ? d->collectedNames.size() : 0;
}

bool CDirectoryLister::endedWhole() const
{
    return d->endedWhole;
}

namespace zqDirectoryLister {

CTimeValue entryTime(const FILETIME &lastWrite, const FILETIME &creation)
{
    // A last write time with a zero high word lies in the first minutes of 1601: never written.
    return fileTimeToSeconds(lastWrite.dwHighDateTime == 0 ? creation : lastWrite);
}

} // namespace zqDirectoryLister
