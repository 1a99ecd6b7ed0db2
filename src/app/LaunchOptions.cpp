/*
 * Builds a command-line parser with eleven options besides help and one optional positional URL,
 * then answers queries from whatever parse() or a process() call on parser() left in it. Several
 * values fall back when their option is absent: the TLS URL falls back to the plain service URL,
 * three settings fall back to environment variables, and the launch pause falls back to the
 * caller's default. forwardedMessage turns a push payload or a URL into the JSON a running
 * instance receives. When both are given, the push wins.
 */
#include "LaunchOptions.h"

#include "platform/ForwardedMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

LaunchOptions::LaunchOptions()
    : m_selfTest(QStringLiteral("self-test"),
                 QStringLiteral("Load every view, show the first frame, quit.")),
      m_screenshot(QStringLiteral("screenshot"),
                   QStringLiteral("Save a picture of each screen into DIR, quit."),
                   QStringLiteral("DIR")),
      m_service(QStringLiteral("service"),
                QStringLiteral("The service's HTTP base URL (a stand-in)."), QStringLiteral("URL")),
      m_serviceTls(QStringLiteral("service-tls"), QStringLiteral("The service's HTTPS base URL."),
                   QStringLiteral("URL")),
      m_serviceCa(QStringLiteral("service-ca"),
                  QStringLiteral("A certificate HTTPS trusts besides the system's."),
                  QStringLiteral("FILE")),
      m_passCa(QStringLiteral("pass-ca"),
               QStringLiteral("The certificate authority passes are signed under."),
               QStringLiteral("FILE")),
      m_push(QStringLiteral("push"),
             QStringLiteral("Deliver a push payload (JSON) to the running application."),
             QStringLiteral("JSON")),
      m_launchPause(QStringLiteral("launch-pause"),
                    QStringLiteral("Keep the launch picture up MS milliseconds (1000; 0: none)."),
                    QStringLiteral("MS")),
      m_positionTrack(QStringLiteral("position-track"),
                      QStringLiteral("Replay this NMEA track as the device position."),
                      QStringLiteral("FILE")),
      m_mapTiles(QStringLiteral("map-tiles"),
                 QStringLiteral("The maps' tile server, as a URL template with {z}, {x} and {y}."),
                 QStringLiteral("URL-TEMPLATE")),
      m_mapAttribution(QStringLiteral("map-attribution"),
                       QStringLiteral("The credit the maps' tile server asks its tiles to carry."),
                       QStringLiteral("TEXT"))
{
    m_parser.setApplicationDescription(QStringLiteral("Velari city events."));
    m_parser.addHelpOption();
    // Registering the member options is what makes the parser accept them; the getters then query
    // by the same option objects.
    m_parser.addOptions({ m_selfTest, m_screenshot, m_service, m_serviceTls, m_serviceCa, m_passCa,
                          m_push, m_launchPause, m_positionTrack, m_mapTiles, m_mapAttribution });
    // Only the first positional argument is read back, by url(); the third string is the syntax
    // shown in the help text.
    m_parser.addPositionalArgument(QStringLiteral("url"),
                                   QStringLiteral("A URL handed to the application."),
                                   QStringLiteral("[url]"));
}

QString LaunchOptions::serviceTlsUrl() const
{
    // Without --service-tls, the plain service URL is returned. That is empty when --service is
    // unset too.
    return m_parser.isSet(m_serviceTls) ? m_parser.value(m_serviceTls) : m_parser.value(m_service);
}

int LaunchOptions::launchPauseMs(int fallback) const
{
    bool ok = false;
    // An unset option gives an empty string, which toInt rejects, so the fallback applies. For
    // example, --launch-pause=0 returns 0, while -5 or abc return `fallback`.
    const int pause = m_parser.value(m_launchPause).toInt(&ok);
    return ok && pause >= 0 ? pause : fallback;
}

QString LaunchOptions::optionOrEnvironment(const QCommandLineOption &option,
                                           const char *variable) const
{
    // An option given with an empty value still wins over the variable. When neither is present,
    // the result is empty.
    return m_parser.isSet(option) ? m_parser.value(option) : qEnvironmentVariable(variable);
}

QString LaunchOptions::passCa() const
{
    return optionOrEnvironment(m_passCa, "VELARI_PASS_CA");
}

QString LaunchOptions::mapTiles() const
{
    return optionOrEnvironment(m_mapTiles, "VELARI_MAP_TILES");
}

QString LaunchOptions::mapAttribution() const
{
    return optionOrEnvironment(m_mapAttribution, "VELARI_MAP_ATTRIBUTION");
}

QByteArray LaunchOptions::forwardedMessage() const
{
    // Checked before the URL, so a push payload is forwarded even when a URL was given as well.
    if (m_parser.isSet(m_push)) {
        // JSON that fails to parse, or that is not an object at top level, gives an empty object.
        // An empty push is then still forwarded.
        const QJsonObject payload
                = QJsonDocument::fromJson(m_parser.value(m_push).toUtf8()).object();
        return ForwardedMessage::push(payload.toVariantMap()).toJson();
    }
    if (!url().isEmpty())
        return ForwardedMessage::openUrl(url()).toJson();
    // An empty array tells the caller there is nothing to forward.
    return QByteArray();
}
