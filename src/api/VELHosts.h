#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

// Where the service lives. The hosts are compiled in; one override points every host at another
// service (the local stand-in): an HTTP base URL, an HTTPS base URL and the certificate authority
// that HTTPS trusts there. The override comes from the environment (VELARI_SERVICE_URL,
// VELARI_SERVICE_TLS_URL, VELARI_SERVICE_CA) or from the command line through setOverride().
class VELHosts
{
public:
    static QString apiBaseUrlString(bool https);
    // The account host, over HTTPS.
    static QString accountBaseUrlString();
    // The web host, over HTTP.
    static QString webBaseUrlString();
    // The web host over HTTPS: its pages that take a password.
    static QString secureWebBaseUrlString();
    // The statistics host, over HTTP.
    static QString statisticsBaseUrlString();
    static QString tokenURL();
    // Sina Weibo's API and upload hosts (HTTPS), and where its authorization comes back to.
    static QString sinaApiBaseUrlString();
    static QString sinaUploadBaseUrlString();
    static QString sinaRedirectUrl();
    // Tencent Weibo's open host (HTTPS).
    static QString tencentOpenBaseUrlString();
    // Renren's OAuth and API hosts (both HTTPS: the API calls carry the token).
    static QString renrenOAuthBaseUrlString();
    static QString renrenApiBaseUrlString();
    static QString callbackURL();

    // TLS settings for a request: the system's authorities, plus the configured one when the
    // request goes to the overriding service (a self-signed stand-in vouches for nobody else).
    static QSslConfiguration sslConfiguration(const QUrl &url);
    // Whether a chain whose root nobody else vouches for may be trusted for the URL: only one
    // the configured authority signed, valid now and naming the URL's host, only on the
    // overriding service's HTTPS origin (for web pages, which check certificates on their own).
    static bool isTrustedServiceChain(const QUrl &url, const QList<QSslCertificate> &chain);
    // An HTTPS URL on one of the service's own hosts: the only place a bearer token may go.
    static bool isSecureServiceURL(const QUrl &url);
    // A URL on one of the service's own API hosts, over HTTP or HTTPS: where its pictures are, and
    // the only place the API key may go outside a query.
    static bool isServicePictureURL(const QUrl &url);

    static void setOverride(const QString &httpBaseUrl, const QString &httpsBaseUrl,
                            const QString &caCertificatePath = QString());

    static const char *const kApiHost;
    static const char *const kAccountHost;
    static const char *const kWebHost;
    static const char *const kStatisticsHost;
    static const char *const kSinaApiHost;
    static const char *const kSinaUploadHost;
    static const char *const kTencentOpenHost;
    static const char *const kRenrenOAuthHost;
    static const char *const kRenrenApiHost;
};
