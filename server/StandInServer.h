#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class HttpFrontend;

// The local stand-in of the events service: the database, its sample data, every endpoint,
// and the HTTP and HTTPS sockets.
class StandInServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString dataDirectory;
        QHostAddress address = QHostAddress::LocalHost;
        int httpPort = 8080; // 0: any free port
        int tlsPort = 8443;  // 0: any free port; -1: no HTTPS
        bool reset = false;
        QString requestLog;
        qint64 tokenLifetime = 7 * 24 * 3600;
        QString clientId;
        QString clientSecret;
        // The application's redirect URI, the service's and the social networks' alike.
        QString redirectUri;
        QString passTypeIdentifier;
        // The application's registration with Sina Weibo, and its tokens' lifetime.
        QString sinaClientId;
        QString sinaSecret;
        qint64 sinaTokenLifetime = 30 * 24 * 3600;
        // The same for Tencent Weibo and Renren.
        QString tencentClientId;
        QString tencentSecret;
        qint64 tencentTokenLifetime = 7 * 24 * 3600;
        QString renrenClientId;
        QString renrenSecret;
        qint64 renrenTokenLifetime = 30 * 24 * 3600;
        bool statisticsAvailable = true;
        int statisticsDelayMs = 0;
    };

    explicit StandInServer(QObject *parent = nullptr);
    ~StandInServer() override;

    bool start(const Options &options, QString *error);
    quint16 httpPort() const { return m_httpPort; }
    quint16 tlsPort() const { return m_tlsPort; }
    QString certificatePath() const;
    // The CA that the pass-signing certificate comes from.
    QString passCaCertificatePath() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    QString m_directory;
    quint16 m_httpPort = 0;
    quint16 m_tlsPort = 0;
};
