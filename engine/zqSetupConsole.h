// The setup engine: the whole state of an install or update, and every step of it. It never calls
// a front end: it reports through its log and asks through showMessageBox.
#pragma once

#include "zqFileEntry.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class zqSetupConsole : public QObject
{
    Q_OBJECT

public:
    zqSetupConsole();
    ~zqSetupConsole() override;

    void log(const QString &text, bool detailOnly = false, bool processEvents = false);

    bool init(const char *programPath);
    void readEnvPluginPatterns();
    bool readPackageList(const char *programPath);
    static bool isInstallation(QString folder);
    void readExistingInstallation(QString folder);
    bool checkTarget();
    bool run();

    bool consoleMode = true;
    QString root;
    QString errorText;
    QString notUpdatedHtml;
    QString reportHtml;
    QString removedHtml;
    QList<zqFileEntry> copyList;
    QList<zqFileEntry> deleteList;
    QList<QByteArray> macFileList;
    QList<QPair<QString, QString>> renamedFiles;
    bool isUpdate = false;
    bool packageHasClient = false;
    bool packageHasServer = false;
    bool reinstallMode = false;
    bool clearLogFiles = false;
    QStringList envPluginPatterns;
    QStringList updatedSubmitPlugins;
    bool simulate = false;
    QString packageFolder;
    QString shRoot;
    QString installedVersion;
    QString thisVersion;
    QString thisVersionFrom;
    QString reportFilePath;
    QString clientRestartInfoPath;

signals:
    void WriteLogSignal(QString msg);
    void showMessageBox(QString message, QString buttonA, QString buttonB, bool *buttonAClicked);

public slots:
    void onShowMessageBox(QString message, QString buttonA, QString buttonB, bool *buttonAClicked);
};
