/*
 * Completes a Renren account binding. The flow hands over either an implicit token from the
 * redirect, which goes straight into the shared credential, or a code. A code is exchanged for a
 * token by a RenrenSharingRequest whose delegate is this object. A successful exchange fills and
 * saves the credential and then tells the delegate. Every failure is logged by error domain and
 * code only, and passed to failWithError.
 */
#include "RenrenAuthorization.h"

#include "api/VELHosts.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(lcRenrenAuthorization, "velari.sharing.renren")

// What went wrong, told by domain and code only: the request's URL carries the code and the
// secret, and a server's own texts may echo them. The error's name is kept when it is a plain word.
QString described(const std::optional<VELError> &error)
{
    // No error at all means the reply merely lacked a token.
    if (!error)
        return QStringLiteral("no token in the answer");
    QString text = QStringLiteral("%1 %2").arg(error->domain).arg(error->code);
    // A name such as "invalid_grant" is logged. Anything with digits, spaces, capitals or more
    // than 64 characters is dropped.
    static const QRegularExpression word(QStringLiteral("^[a-z_]{1,64}$"));
    const QVariant name = error->details.value(QStringLiteral("RenrenSharingRequestErrorCodeKey"));
    // Only a string-typed value is considered; numeric codes stay out of the text.
    if (name.typeId() == QMetaType::QString && word.match(name.toString()).hasMatch())
        text += u' ' + name.toString();
    return text;
}

} // namespace

RenrenAuthorization::RenrenAuthorization(const QString &clientid, const QString &secret)
    : m_credential(std::make_shared<RenrenCredential>(clientid, secret))
{ }

RenrenAuthorization::RenrenAuthorization(std::shared_ptr<RenrenCredential> credential)
    : m_credential(std::move(credential))
{ }

QString RenrenAuthorization::authorizePageURL() const
{
    return VELHosts::renrenOAuthBaseUrlString() + QStringLiteral("/oauth/authorize");
}

bool RenrenAuthorization::isRedirect(const QString &url) const
{
    // With no redirect URI set, no URL counts as the redirect.
    return !m_redirectUri.isEmpty() && url.startsWith(m_redirectUri);
}

bool RenrenAuthorization::storeImplicitToken(const Sharing::DecodedParameters &parameters)
{
    const auto value
            = [&parameters](const char *name) { return parameters.value(QLatin1String(name)); };
    // Parameters without access_token store nothing and return false, so the stored credential is
    // left as it was.
    if (value("access_token").isEmpty())
        return false;
    m_credential->setAccessToken(value("access_token"), value("refresh_token"),
                                 Sharing::dateFromExpiresin(value("expires_in")), value("scope"));
    // The setter only assigns, so saving here is what keeps the implicit token.
    m_credential->save();
    return true;
}

void RenrenAuthorization::startTokenExchange(const Sharing::DecodedParameters &parameters)
{
    // A new exchange replaces and destroys any earlier one. Holding it here keeps the request
    // alive until it calls back.
    m_exchange = std::make_unique<RenrenSharingRequest>(m_credential);
    m_exchange->setDelegate(this);
    // The same redirect URI is sent back with the code.
    m_exchange->getAccessTokenWithCode(parameters.value(QStringLiteral("code")), m_redirectUri);
}

void RenrenAuthorization::sharingRequestDidFinish(SharingRequest *request)
{
    // A reply without a JSON object reads as an empty object and then fails on the missing token.
    const QJsonObject reply = request->responseDictionary().value_or(QJsonObject());
    const QString token = reply.value(u"access_token").toString();
    // An answer without a token binds nothing, whatever its status said.
    if (token.isEmpty()) {
        // When the reply has no "error" member, this is empty and the log reads "no token in the
        // answer".
        const std::optional<VELError> error = RenrenSharingRequest::renrenError(reply);
        qCWarning(lcRenrenAuthorization, "%s(%d): error:%s", Q_FUNC_INFO, __LINE__,
                  qPrintable(described(error)));
        failWithError(error);
        return;
    }
    const QJsonObject user = reply.value(u"user").toObject();
    const QJsonValue id = user.value(u"id");
    m_credential->setAccessToken(token, reply.value(u"refresh_token").toString(),
                                 Sharing::dateFromExpiresin(reply.value(u"expires_in").toVariant()),
                                 reply.value(u"scope").toString());
    // Renren may send the id as a number or as text. A number such as 12345 is stored as "12345",
    // with no decimals.
    m_credential->setUser(id.isDouble() ? QString::number(id.toInteger()) : id.toString(),
                          user.value(u"name").toString());
    // The token and the user are saved together, before anyone is told.
    m_credential->save();
    qCInfo(lcRenrenAuthorization) << "Renren account bound";
    // The delegate hears of success only after the credential is saved.
    if (SharingAuthorizationDelegate *listener = delegate())
        listener->authorizationDidFinish(this);
}

void RenrenAuthorization::sharingRequestDidFailWithError(SharingRequest *, const VELError &error)
{
    qCWarning(lcRenrenAuthorization, "%s(%d): error:%s", Q_FUNC_INFO, __LINE__,
              qPrintable(described(error)));
    // A failed exchange reports the request's own error, logged the same way.
    failWithError(error);
}
