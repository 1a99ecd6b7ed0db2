#pragma once

#include "ServiceReply.h"

#include <QString>

class Router;
class ServiceDatabase;
struct ServiceRequest;

// Sina Weibo as the client meets it: the authorize page with a login form for the sample Weibo
// accounts, the code-for-token exchange, statuses (kept and listed, pictures included), users,
// the accounts followed (paged), reposts, and Weibo's error bodies.
class SinaEndpoints
{
public:
    struct Options
    {
        QString clientId;
        QString secret;
        qint64 tokenLifetime = 30 * 24 * 3600;
        // Where the application registered its answers to go.
        QString redirectUri;
    };

    SinaEndpoints(ServiceDatabase &database, const Options &options);
    // Makes the tables and the sample accounts when they are not there.
    bool ensureSeeded();
    void addRoutes(Router &router);

private:
    struct Caller
    {
        qint64 userId = 0;
        std::optional<ServiceReply> refusal;
    };

    ServiceReply authorizePage(const ServiceRequest &request, const QString &message = {}) const;
    ServiceReply authorize(const ServiceRequest &request);
    ServiceReply accessToken(const ServiceRequest &request);
    ServiceReply update(const ServiceRequest &request);
    ServiceReply upload(const ServiceRequest &request);
    ServiceReply uploadUrl(const ServiceRequest &request);
    ServiceReply repost(const ServiceRequest &request);
    ServiceReply timeline(const ServiceRequest &request);
    ServiceReply picture(const ServiceRequest &request);
    ServiceReply showUser(const ServiceRequest &request);
    ServiceReply friends(const ServiceRequest &request);

    // Who the token in the request belongs to, or Weibo's refusal.
    Caller caller(const ServiceRequest &request, const QString &formToken) const;
    ServiceReply keepStatus(const ServiceRequest &request, qint64 userId, const QString &text,
                            const QByteArray &picture, const QString &pictureUrl, qint64 retweeted);
    QJsonObject status(qint64 id, const QString &baseUrl) const;
    QJsonObject user(qint64 id) const;
    static ServiceReply error(int status, int code, const QString &name,
                              const ServiceRequest &request);

    ServiceDatabase &m_database;
    Options m_options;
};
