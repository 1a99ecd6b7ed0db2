/*
 * Works out who sent a request: an optional "apikey" parameter names a client row in the database,
 * and an optional "Authorization: Bearer" header names a user through the token store. identify
 * writes clientId and userId into the request and returns a reply only to refuse it. client reads
 * one client row, and Client::acceptsRedirect checks a redirect target against that client's
 * registered URI.
 */
#include "Authenticator.h"

#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "TokenStore.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

Authenticator::Authenticator(const ServiceDatabase &database, const TokenStore &tokens)
    : m_database(database), m_tokens(tokens)
{ }

std::optional<ServiceReply> Authenticator::identify(ServiceRequest &request) const
{
    // The key must be exactly 32 hex digits and is used lowercased, so upper- and lower-case
    // spellings name one client. A malformed or unknown key refuses with 400 before any token is
    // read.
    if (request.hasParameter(QStringLiteral("apikey"))) {
        static const QRegularExpression form(QStringLiteral("^[0-9a-fA-F]{32}$"));
        const QString key = request.parameter(QStringLiteral("apikey"));
        if (!form.match(key).hasMatch() || !client(key.toLower()))
            return ServiceReply::error(400, ServiceError::InvalidApikey, request);
        request.clientId = key.toLower();
    }
    const QByteArray authorization = request.header("Authorization");
    // With no header the caller stays anonymous: no reply is returned and userId keeps its earlier
    // value.
    if (authorization.isEmpty())
        return std::nullopt;
    // The prefix match is case-sensitive, so "bearer abc" is refused; 7 is the length of "Bearer
    // ".
    if (!authorization.startsWith("Bearer "))
        return ServiceReply::error(400, ServiceError::InvalidAccessToken, request);
    const QString token = QString::fromLatin1(authorization.mid(7).trimmed());
    switch (m_tokens.check(token, &request.userId)) {
    case TokenStore::Check::Valid: return std::nullopt;
    case TokenStore::Check::Expired:
        return ServiceReply::error(400, ServiceError::AccessTokenHasExpired, request);
    // An unknown token falls through to the same refusal as a malformed header.
    case TokenStore::Check::Unknown: break;
    }
    return ServiceReply::error(400, ServiceError::InvalidAccessToken, request);
}

std::optional<Authenticator::Client> Authenticator::client(const QString &clientId) const
{
    QSqlQuery query = m_database.run(
            QStringLiteral(
                    "SELECT client_id, secret, redirect_uri FROM clients WHERE client_id = ?"),
            { clientId });
    if (!query.next())
        return std::nullopt;
    return Client{ query.value(0).toString(), query.value(1).toString(),
                   query.value(2).toString() };
}

bool Authenticator::Client::acceptsRedirect(const QString &uri) const
{
    const QUrl given(uri);
    const QUrl registered(redirectUri);
    // Only the path must match exactly; scheme, port and query are not compared.
    if (!given.isValid() || given.path() != registered.path())
        return false;
    const QHostAddress address(given.host());
    return given.host() == registered.host() || given.host() == QLatin1String("localhost")
            || (!address.isNull() && address.isLoopback());
}
