#include "StandInServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Pictures are drawn with fonts, which need a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this constructor runs, which is why it comes first.
    // A platform the environment already names is left alone.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velari-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Local stand-in of the Velari events service."));
    parser.addHelpOption();
    // The default is a subdirectory of the user's generic writable data location.
    const QCommandLineOption dataDir(
            "data-dir", "Where the database, pictures and certificate are kept.", "DIR",
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                    + QStringLiteral("/velari-server"));
    const QCommandLineOption port("port", "HTTP port (0: any free port).", "PORT", "8080");
    // -1 turns HTTPS off, and 0 lets the system pick a port, whose number the server reports after
    // starting.
    const QCommandLineOption tlsPort("tls-port", "HTTPS port (0: any free port, -1: none).", "PORT",
                                     "8443");
    const QCommandLineOption reset("reset", "Replace all data with fresh sample data.");
    const QCommandLineOption requestLog("request-log", "Append one JSON line per request to FILE.",
                                        "FILE");
    const QCommandLineOption tokenLifetime("token-lifetime", "Access token lifetime in seconds.",
                                           "SECONDS", QString::number(7 * 24 * 3600));
    const QCommandLineOption statisticsUnavailable(
            "statistics-unavailable", "The statistics host's check answers \"0\": no uploads.");
    const QCommandLineOption statisticsDelay("statistics-delay-ms",
                                             "Statistics uploads wait this long for their answer.",
                                             "MS", "0");
    const QCommandLineOption sinaTokenLifetime("sina-token-lifetime",
                                               "Sina Weibo access token lifetime in seconds.",
                                               "SECONDS", QString::number(30 * 24 * 3600));
    const QCommandLineOption tencentTokenLifetime("tencent-token-lifetime",
                                                  "Tencent Weibo access token lifetime in seconds.",
                                                  "SECONDS", QString::number(7 * 24 * 3600));
    const QCommandLineOption renrenTokenLifetime("renren-token-lifetime",
                                                 "Renren access token lifetime in seconds.",
                                                 "SECONDS", QString::number(30 * 24 * 3600));
    parser.addOptions({ dataDir, port, tlsPort, reset, requestLog, tokenLifetime, sinaTokenLifetime,
                        tencentTokenLifetime, renrenTokenLifetime, statisticsUnavailable,
                        statisticsDelay });
    parser.process(app);

    StandInServer::Options options;
    options.dataDirectory = parser.value(dataDir);
    bool ok = true;
    // Each toInt and toLongLong sets its flag to false on text that is not a number, such as
    // --port=abc. The range check below turns that into exit status 2.
    options.httpPort = parser.value(port).toInt(&ok);
    bool tlsOk = true;
    options.tlsPort = parser.value(tlsPort).toInt(&tlsOk);
    bool lifetimeOk = true;
    options.tokenLifetime = parser.value(tokenLifetime).toLongLong(&lifetimeOk);
    bool sinaLifetimeOk = true;
    options.sinaTokenLifetime = parser.value(sinaTokenLifetime).toLongLong(&sinaLifetimeOk);
    bool tencentLifetimeOk = true;
    options.tencentTokenLifetime
            = parser.value(tencentTokenLifetime).toLongLong(&tencentLifetimeOk);
    bool renrenLifetimeOk = true;
    options.renrenTokenLifetime = parser.value(renrenTokenLifetime).toLongLong(&renrenLifetimeOk);
    // All four lifetimes must parse and be positive; the main token lifetime's sign is checked
    // together with the ports below.
    lifetimeOk = lifetimeOk && sinaLifetimeOk && options.sinaTokenLifetime > 0 && tencentLifetimeOk
            && options.tencentTokenLifetime > 0 && renrenLifetimeOk
            && options.renrenTokenLifetime > 0;
    if (!ok || options.httpPort < 0 || options.httpPort > 65535 || !tlsOk || options.tlsPort < -1
        || options.tlsPort > 65535 || !lifetimeOk || options.tokenLifetime <= 0) {
        std::fprintf(stderr, "velari-server: a port or lifetime is not a number in range\n");
        return 2;
    }
    options.reset = parser.isSet(reset);
    options.statisticsAvailable = !parser.isSet(statisticsUnavailable);
    // The delay is not range-checked like the others: text that is not a number reads as 0, and a
    // negative value is raised to 0.
    options.statisticsDelayMs = std::max(0, parser.value(statisticsDelay).toInt());
    options.requestLog = parser.value(requestLog);
    // Client ids, secrets, the redirect URI and the pass type identifier come from macros defined
    // at build time, not from options.
    options.clientId = QStringLiteral(VELARI_API_CLIENT_ID);
    options.clientSecret = QStringLiteral(VELARI_API_CLIENT_SECRET);
    options.redirectUri = QStringLiteral(VELARI_API_REDIRECT_URI);
    options.passTypeIdentifier = QStringLiteral(VELARI_PASS_TYPE_IDENTIFIER);
    options.sinaClientId = QStringLiteral(VELARI_SINA_APP_KEY);
    options.sinaSecret = QStringLiteral(VELARI_SINA_APP_SECRET);
    options.tencentClientId = QStringLiteral(VELARI_TENCENT_APP_KEY);
    options.tencentSecret = QStringLiteral(VELARI_TENCENT_APP_SECRET);
    options.renrenClientId = QStringLiteral(VELARI_RENREN_APP_KEY);
    options.renrenSecret = QStringLiteral(VELARI_RENREN_APP_SECRET);

    StandInServer server;
    QString error;
    if (!server.start(options, &error)) {
        std::fprintf(stderr, "velari-server: %s\n", qPrintable(error));
        return 1;
    }
    QTextStream out(stdout);
    out << "velari-server listening http://127.0.0.1:" << server.httpPort();
    // Only a nonzero HTTPS port adds its address and certificate path; the pass CA path is printed
    // in either case.
    if (server.tlsPort())
        out << " https://127.0.0.1:" << server.tlsPort() << " ca=" << server.certificatePath();
    out << " pass-ca=" << server.passCaCertificatePath();
    out << Qt::endl;
    return app.exec();
}
