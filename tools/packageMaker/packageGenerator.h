// Large packages for benchmarks and reliability checks: many files of pseudo-random bytes in the
// installation's folder layout, a few of them big.
#pragma once

#include <QString>

struct GeneratedPackage
{
    int fileCount = 1000;
    qint64 totalBytes = 64ll << 20; // all files together, the big ones included
    int bigFileCount = 0;
    qint64 bigFileSize = 0;
    quint32 seed = 1;
};

bool generatePackageFiles(const QString &packageFolder, const GeneratedPackage &shape,
                          QString *errorText);
