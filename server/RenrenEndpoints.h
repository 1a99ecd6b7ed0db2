#pragma once

#include "ServiceReply.h"

#include <QHash>
#include <QString>

class Router;
class ServiceDatabase;
struct ServiceRequest;

// Renren as the client meets it: the authorize page with a login form for the sample accounts,
// the code-for-token exchange (JSON with the user), and the REST server's signed calls: feed
// entries (kept, and listed by "feed.get"), the logged-in user, users' details, and Renren's
// error bodies.
class RenrenEndpoints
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

    RenrenEndpoints(ServiceDatabase &database, const Options &options);
    // Makes the sample accounts when they are not there.
    bool ensureSeeded();
    void addRoutes(Router &router);

private:
    using Fields = QHash<QString, QString>;

    ServiceReply authorizePage(const ServiceRequest &request, const QString &message = {}) const;
    ServiceReply authorize(const ServiceRequest &request);
    ServiceReply token(const ServiceRequest &request);
    ServiceReply restServer(const ServiceRequest &request);

    ServiceReply publishFeed(qint64 userId, const Fields &fields);
    ServiceReply feeds(qint64 userId, const Fields &fields) const;
    ServiceReply usersInfo(qint64 userId, const Fields &fields) const;
    QJsonObject user(qint64 id) const;
    QString issueToken(qint64 userId);
    static ServiceReply error(int code, const QString &description);
    static ServiceReply oauthError(int status, const QString &name, const QString &description);

    ServiceDatabase &m_database;
    Options m_options;
};
