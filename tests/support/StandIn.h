#pragma once

#include "api/VELEvent.h"
#include "api/VELHttpRequest.h"
#include "api/VELQuery.h"

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class SharingAuthorization;
class SinaweiboAuthorization;

// The service stand-in (velari-server) run as its own process on free ports, with its own data
// directory (fresh unless one is given), for tests that talk to the whole service.
class StandIn
{
public:
    explicit StandIn(const QString &dataDirectory = QString());
    ~StandIn();

    // Starts the server and waits until it listens. `arguments` are added to the command line.
    bool start(const QStringList &arguments = {});
    // Starts it with a log of every request it gets, which loggedRequests() reads.
    bool startWithRequestLog(const QStringList &arguments = {});
    // Every request logged so far, oldest first: method, path, query, headers, body.
    QList<QJsonObject> loggedRequests() const;
    // Stops it and waits for the process to end; the data directory stays.
    void stop();

    QString httpUrl() const { return m_httpUrl; }
    QString httpsUrl() const { return m_httpsUrl; }
    QString certificatePath() const { return m_certificatePath; }
    // The CA of the stand-in's pass-signing certificate.
    QString passCaPath() const { return m_passCaPath; }
    QString dataDirectory() const { return m_dataDirectory; }
    QString errorOutput() const { return m_errors; }

    // Points the client's hosts (API, account and web) at this stand-in, configures the API
    // service with the application's registration and trusts the stand-in's passes.
    void configureClient() const;

    // Logs the client in with one of the stand-in's accounts, as the login screen does; the API
    // service then talks HTTPS. False when the service did not take it.
    bool logIn(const QString &username, const QString &password) const;
    // Logs in as the sample account (xiaoming) and answers its first ticket order as the service
    // lists it; an empty object when that fails.
    QJsonObject sampleOrder() const;
    // Logs in as the sample account and gives its first ongoing participated event (with an
    // album, as every sample event has); none when that fails.
    VELEventPtr sampleParticipatedEvent() const;
    // The first event of the city's list, as the client reads it, that matches; none if no event
    // of the first pages does.
    VELEventPtr findEvent(const QString &locId,
                          const std::function<bool(const VELEvent &)> &matches) const;

    // What a browser gets for one request: status, Location and body (redirects not followed).
    struct Page
    {
        int status = 0;
        QString location;
        QByteArray body;
    };
    // A GET, or a form POST with the body.
    static Page browse(const QUrl &url, const QByteArray &form = QByteArray());
    // Weibo's authorize page of the authorization shown, its login form filled in and sent as a
    // browser would ("login" or "refused"); the page that answers. Every navigation is put to the
    // authorization first, as the web view does.
    Page signInOnSinaPage(SinaweiboAuthorization &authorization, const QString &account,
                          const QString &password, const QString &action = "login") const;
    // The network's authorize page `page` (which the authorization asked for) as the web view
    // shows it, its form sent as a browser would: the page's hidden fields and `fields`, posted to
    // the form's action. Every navigation is put to the authorization first; the page that
    // answers, or an empty page when the authorize page had no form.
    static Page signInOnPage(SharingAuthorization &authorization, const QUrl &page,
                             const QList<QPair<QString, QString>> &fields);
    // Binds the sample Sina account (velari_xiaoming) through the page: the client's stored Sina
    // credential is then valid. False when that fails.
    bool bindSinaAccount() const;

    // One exchange through the client, waited for (15 s at most).
    static VELHttpRequest::Ptr
    exchange(const std::function<VELHttpRequest::Ptr(VELHttpRequest::Callback)> &send);
    // A GET through the API service, waited for.
    static VELHttpRequest::Ptr get(const VELQuery &query);

    static QString clientId();
    static QString clientSecret();
    // The application's registration with Sina Weibo, which the stand-in also plays.
    static QString sinaClientId() { return QStringLiteral(VELARI_SINA_APP_KEY); }
    static QString sinaSecret() { return QStringLiteral(VELARI_SINA_APP_SECRET); }
    // And with Tencent Weibo and Renren, which it plays too.
    static QString tencentClientId() { return QStringLiteral(VELARI_TENCENT_APP_KEY); }
    static QString tencentSecret() { return QStringLiteral(VELARI_TENCENT_APP_SECRET); }
    static QString renrenClientId() { return QStringLiteral(VELARI_RENREN_APP_KEY); }
    static QString renrenSecret() { return QStringLiteral(VELARI_RENREN_APP_SECRET); }

private:
    QTemporaryDir m_ownDirectory;
    QString m_dataDirectory;
    QProcess m_process;
    QString m_httpUrl;
    QString m_httpsUrl;
    QString m_certificatePath;
    QString m_passCaPath;
    QString m_errors;
    QString m_requestLog;
};
