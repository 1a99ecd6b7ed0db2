#pragma once

#include "ServiceReply.h"

#include <QString>

#include <functional>
#include <optional>

class Router;
class ServiceDatabase;
struct ServiceRequest;

// Tencent Weibo as the client meets it: the authorize page with a login form for the sample
// accounts, the code-for-token exchange (a form-encoded answer), statuses with or without a
// picture (kept and listed), the current user, and Tencent's "ret"/"errcode" error bodies.
class TencentEndpoints
{
public:
    struct Options
    {
        QString clientId;
        QString secret;
        qint64 tokenLifetime = 7 * 24 * 3600;
        // Where the application registered its answers to go.
        QString redirectUri;
    };

    TencentEndpoints(ServiceDatabase &database, const Options &options);
    // Makes the sample accounts when they are not there.
    bool ensureSeeded();
    void addRoutes(Router &router);

private:
    using Field = std::function<QString(const char *)>;
    struct Caller
    {
        qint64 userId = 0;
        std::optional<ServiceReply> refusal;
    };

    ServiceReply authorizePage(const ServiceRequest &request, const QString &message = {}) const;
    ServiceReply authorize(const ServiceRequest &request);
    ServiceReply accessToken(const ServiceRequest &request);
    ServiceReply add(const ServiceRequest &request);
    ServiceReply addPicture(const ServiceRequest &request);
    ServiceReply addPictureUrl(const ServiceRequest &request);
    ServiceReply timeline(const ServiceRequest &request);
    ServiceReply picture(const ServiceRequest &request);
    ServiceReply userInfo(const ServiceRequest &request);

    // Whose token the call carries (with the application's client id and the account's open
    // id), or Tencent's refusal.
    Caller caller(const Field &field) const;
    ServiceReply keepStatus(qint64 userId, const QString &text, const QByteArray &picture,
                            const QString &pictureUrl);
    QJsonObject status(qint64 id, const QString &baseUrl) const;
    QJsonObject user(qint64 id) const;
    QString issueToken(qint64 userId);
    static ServiceReply error(int ret, int errcode, const QString &message);

    ServiceDatabase &m_database;
    Options m_options;
};
