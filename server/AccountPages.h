#pragma once

#include "ServiceReply.h"

#include <QString>

class Router;
class ServiceDatabase;
struct ServiceRequest;

// The service's account registration page, "/accounts/app/main". A new account is handed back
// to the application with a "velari://activated" link whose alias is its e-mail address: the
// name the login screen accepts (it takes e-mail addresses and phone numbers, not short names).
class AccountPages
{
public:
    explicit AccountPages(ServiceDatabase &database);
    void addRoutes(Router &router);

    // The link that hands the account with this e-mail address to the application.
    static QString activationLink(const QString &email);

private:
    ServiceReply form(const QString &message = QString(), const QString &email = QString(),
                      const QString &name = QString()) const;
    ServiceReply registerAccount(const ServiceRequest &request);
    // The e-mail's local part as a short name nobody has yet.
    QString freeUid(const QString &email) const;

    ServiceDatabase &m_database;
};
