/*
 * Sends form-encoded POSTs to the token endpoint and turns their replies into stored tokens or
 * errors. formRequest builds every grant alike (https only, no redirects, client fields first).
 * startGrant runs the password and authorization-code grants asynchronously and passes each
 * finished request to report, which updates the store and the delegate before the caller's
 * callback. The refresh grant is built by refreshRequest and judged by applyRefresh, either
 * blocking or with a callback; grantError is the one test of success that both paths share.
 */
#include "VELOAuthService.h"

#include "VELHosts.h"
#include "VELOAuthStore.h"
#include "foundation/VELLogger.h"
#include "platform/SharedInstances.h"

#include <QJsonDocument>
#include <QUrlQuery>

VELOAuthService &VELOAuthService::sharedInstance()
{
    return SharedInstance<VELOAuthService>::get();
}

VELOAuthService::VELOAuthService()
    : m_authorizationURL(VELHosts::tokenURL()), m_callbackURL(VELHosts::callbackURL())
{ }

// Fields go out in the order client_id, client_secret, redirect_uri, then the grant's own, each
// name and value percent-encoded: a grant field ("username", "a b") ends the body with
// "&username=a%20b".
VELHttpRequest::Ptr VELOAuthService::formRequest(const QList<QPair<QString, QString>> &grantFields)
{
    // Certificates are validated: a self-signed service is trusted through VELHosts.
    const QUrl url(m_authorizationURL);
    VELHttpRequest::Ptr request = VELHttpRequest::requestWithURL(url);
    // Passwords and refresh tokens never travel in clear text, nor on to another host.
    if (url.scheme() != QLatin1String("https"))
        request->refuseBeforeSending(VELHttpRequest::insecureTransportError());
    request->setFollowsRedirects(false);
    QList<QPair<QString, QString>> fields = { { QStringLiteral("client_id"), m_clientId },
                                              { QStringLiteral("client_secret"), m_clientSecret },
                                              { QStringLiteral("redirect_uri"), m_callbackURL } };
    fields += grantFields;
    QByteArray body;
    for (const auto &[name, value] : std::as_const(fields)) {
        // The separator goes before every field but the first, so the body has no leading or
        // trailing '&'.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    request->setRequestMethod("POST");
    request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    request->setPostBody(body);
    return request;
}

VELHttpRequest::Ptr VELOAuthService::startGrant(const QList<QPair<QString, QString>> &grantFields,
                                                VELHttpRequest::Callback callback)
{
    VELHttpRequest::Ptr request = formRequest(grantFields);
    // report runs first, so on success the callback already finds the new tokens in the store and
    // the delegate already told.
    request->setCompletionBlock([this, callback = std::move(callback)](VELHttpRequest &finished) {
        report(finished);
        if (callback)
            callback(finished);
    });
    request->startAsynchronous();
    return request;
}

VELHttpRequest::Ptr VELOAuthService::validateUsername(const QString &username,
                                                      const QString &password,
                                                      VELHttpRequest::Callback callback)
{
    return startGrant({ { QStringLiteral("grant_type"), QStringLiteral("password") },
                        { QStringLiteral("username"), username },
                        { QStringLiteral("password"), password } },
                      std::move(callback));
}

VELHttpRequest::Ptr VELOAuthService::validateAuthorizationCode(VELHttpRequest::Callback callback)
{
    // Sends whatever m_authorizationCode holds now, so setAuthorizationCode must come before this
    // call.
    return startGrant({ { QStringLiteral("grant_type"), QStringLiteral("authorization_code") },
                        { QStringLiteral("code"), m_authorizationCode } },
                      std::move(callback));
}

// Built but not started; the refresh token is read from the store when the request is built, not
// when it is sent.
VELHttpRequest::Ptr VELOAuthService::refreshRequest()
{
    return formRequest({ { QStringLiteral("grant_type"), QStringLiteral("refresh_token") },
                         { QStringLiteral("refresh_token"),
                           VELOAuthStore::sharedInstance().refreshToken() } });
}

// Only a success writes new tokens; of the failures, only the service's own JSON refusal
// (kOAuthErrorDomain, from a 400-403 reply) clears the store, while a time-out or a broken reply
// leaves the tokens untouched.
std::optional<VELError> VELOAuthService::applyRefresh(const VELHttpRequest &request)
{
    VELOAuthStore &store = VELOAuthStore::sharedInstance();
    if (std::optional<VELError> error = grantError(request)) {
        // The service's own refusal ends the login; anything else (no answer, a broken server)
        // leaves the tokens for the next try.
        if (error->domain == VELHttpRequest::kOAuthErrorDomain)
            store.clear();
        return error;
    }
    store.updateWithSuccessDictionary(QJsonDocument::fromJson(request.responseData()).object());
    return std::nullopt;
}

std::optional<VELError> VELOAuthService::validateRefresh()
{
    VELHttpRequest::Ptr request = refreshRequest();
    // Blocks the calling thread and calls no callback, so the outcome is read straight from the
    // finished request.
    request->startSynchronous();
    return applyRefresh(*request);
}

VELHttpRequest::Ptr VELOAuthService::validateRefresh(RefreshCallback callback)
{
    VELHttpRequest::Ptr request = refreshRequest();
    request->setCompletionBlock([callback = std::move(callback)](VELHttpRequest &finished) {
        const std::optional<VELError> error = applyRefresh(finished);
        if (callback)
            callback(error);
    });
    request->startAsynchronous();
    return request;
}

void VELOAuthService::logout()
{
    VELOAuthStore::sharedInstance().clear();
}

// The adapted transport error comes first; for a 400-403 status the service's JSON refusal, if the
// body is one, replaces it. Only with no error so far is the reply itself checked, so status 0 or
// a 2xx body without a token gives kVelariErrorDomain code 0.
std::optional<VELError> VELOAuthService::grantError(const VELHttpRequest &request)
{
    std::optional<VELError> error;
    if (request.error())
        error = VELHttpRequest::adapterError(*request.error());
    const int status = request.responseStatusCode();
    if (status >= 400 && status <= 403) {
        if (std::optional<VELError> refusal = request.serviceRefusal())
            error = refusal;
    }
    if (error)
        return error;
    // Only a 2xx reply that carries a token is a grant; an empty object would log the user out.
    const QJsonValue token
            = QJsonDocument::fromJson(request.responseData()).object().value(u"access_token");
    if (status < 200 || status > 299 || !token.isString() || token.toString().isEmpty())
        return VELError{ VELHttpRequest::kVelariErrorDomain, 0, {} };
    return std::nullopt;
}

// A failure reaches only the delegate and, unlike applyRefresh, never clears the store; a success
// stores the reply, then hands the delegate the same object.
void VELOAuthService::report(VELHttpRequest &request)
{
    if (const std::optional<VELError> error = grantError(request)) {
        if (m_delegate)
            m_delegate->OAuthClientDidFailWithError(this, *error);
        return;
    }
    // The reply holds tokens: log that it came, never what it holds.
    VELLogger::sharedLogger().logWithLevel(7, "login success: %d bytes",
                                           request.responseData().size());
    const QJsonObject reply = QJsonDocument::fromJson(request.responseData()).object();
    VELOAuthStore::sharedInstance().updateWithSuccessDictionary(reply);
    if (m_delegate)
        m_delegate->OAuthClientDidAcquireSuccessDictionary(this, reply);
}
