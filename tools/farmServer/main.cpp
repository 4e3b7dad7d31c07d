// The stand-in farm server for an update tried by hand: it watches <root>\autoload\ until stopped
// and answers every shutdown request of zqSetup, then reports each restart request it takes.
//
//     farmServer <root> [--clients N] [--delay S] [--clients-app N] [--silent | --garbage]
#include "support/farmServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

const int pollIntervalMs = 100;

void report(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    fflush(stdout);
}

// The bytes as a person reads them: the line ends made visible.
QString printable(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes);
    text.replace(QLatin1Char('\r'), QStringLiteral("<CR>"));
    text.replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Answers zqSetup's server command files in <root>\\autoload\\."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("root"),
                                 QStringLiteral("The installation root, a Windows path."));
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("Clients: value."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Delay: value."),
                                   QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption clientsApp(QStringLiteral("clients-app"),
                                        QStringLiteral("ClientsApp: value."), QStringLiteral("N"),
                                        QStringLiteral("0"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Never answer."));
    const QCommandLineOption garbage(QStringLiteral("garbage"),
                                     QStringLiteral("Answer with bytes that are no answer."));
    parser.addOptions({ clients, delay, clientsApp, silent, garbage });
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    zqTestFixtures::FarmServer server(parser.positionalArguments().at(0));
    if (parser.isSet(silent))
        server.staySilent();
    else if (parser.isSet(garbage))
        server.answerGarbage();
    else
        server.answer(parser.value(clients).toInt(), parser.value(delay).toInt(),
                      parser.value(clientsApp).toInt());

    int shutdownsSeen = 0;
    int restartsSeen = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!server.serviceOnce())
            report(QStringLiteral("A command file could not be handled."));
        if (server.shutdownRequests() > shutdownsSeen) {
            shutdownsSeen = server.shutdownRequests();
            report(QStringLiteral("Shutdown request %1 taken.").arg(shutdownsSeen));
        }
        const QList<QByteArray> restarts = server.restartRequests();
        for (; restartsSeen < restarts.size(); ++restartsSeen)
            report(QStringLiteral("Restart request: ") + printable(restarts.at(restartsSeen)));
    });
    poll.start(pollIntervalMs);
    return application.exec();
}
