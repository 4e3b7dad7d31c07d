// "zqs.dat" and "zqs_mac.dat" for the files under a package's "files" folder.
#pragma once

#include <QString>
#include <QStringList>

struct PackageListOptions
{
    bool isUpdate = false;
    bool clearLogFiles = false;
    QString version;
    QString versionFrom;
    int checksumEvery = 1; // every n-th file carries its CRC-32; 0: none does
    QStringList deletedFiles;
    QStringList deletedFolders;
};

// False with *errorText set when a file cannot be read or a list cannot be written.
bool writePackageLists(const QString &packageFolder, const PackageListOptions &options,
                       QString *errorText);
