#include "packageGenerator.h"

#include <QDir>
#include <QFile>

namespace {

// Folders where an installation keeps many files; the customisable ones among them make the
// copy phase compare against pristine copies.
const char *const spreadFolders[] = {
    "bin/win64/",
    "bin/lx64/",
    "plugins64/image/",
    "plugins/control_job/",
    "render_apps/_config/",
    "render_apps/scripts/",
    "sub/cfg_global/",
    "help/",
    "SDK/External/Python/lib/",
};

const int filesPerFolder = 200;
const qint64 blockSize = 1 << 20;

class RandomBytes
{
public:
    explicit RandomBytes(quint32 seed)
        : m_state(seed ? seed : 1)
    {}

    void fill(QByteArray *block)
    {
        quint32 *words = reinterpret_cast<quint32 *>(block->data());
        for (int i = 0; i < block->size() / 4; ++i) {
            m_state ^= m_state << 13;
            m_state ^= m_state >> 17;
            m_state ^= m_state << 5;
            words[i] = m_state;
        }
    }

private:
    quint32 m_state;
};

bool writeRandomFile(const QString &path, qint64 size, RandomBytes *random, QString *errorText)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *errorText = QStringLiteral("Cannot create the folder of %1").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *errorText = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray block(static_cast<int>(qMin(size, blockSize)) + 4, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        random->fill(&block);
        const qint64 part = qMin(left, blockSize);
        if (file.write(block.constData(), part) != part) {
            *errorText = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
            return false;
        }
        left -= part;
    }
    return true;
}

QString spreadFilePath(int index)
{
    const int folderCount = int(sizeof(spreadFolders) / sizeof(spreadFolders[0]));
    const int group = index / filesPerFolder;
    return QStringLiteral("%1part%2/file%3.dat")
            .arg(QLatin1String(spreadFolders[group % folderCount]))
            .arg(group / folderCount)
            .arg(index);
}

} // namespace

bool generatePackageFiles(const QString &packageFolder, const GeneratedPackage &shape,
                          QString *errorText)
{
    const QDir files(QDir(packageFolder).filePath(QStringLiteral("files")));
    RandomBytes random(shape.seed);
    for (int i = 0; i < shape.bigFileCount; ++i) {
        const QString path = files.filePath(QStringLiteral("bin/win64/big%1.dat").arg(i));
        if (!writeRandomFile(path, shape.bigFileSize, &random, errorText))
            return false;
    }
    const int smallCount = qMax(0, shape.fileCount - shape.bigFileCount);
    const qint64 smallBytes =
            qMax<qint64>(0, shape.totalBytes - shape.bigFileCount * shape.bigFileSize);
    // Sizes vary around the mean (half to one and a half times it) while keeping the total.
    const qint64 mean = smallCount > 0 ? smallBytes / smallCount : 0;
    for (int i = 0; i < smallCount; ++i) {
        const qint64 size = mean / 2 + (mean * (i % 11)) / 10;
        if (!writeRandomFile(files.filePath(spreadFilePath(i)), size, &random, errorText))
            return false;
    }
    return true;
}
