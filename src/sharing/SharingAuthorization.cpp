/*
 * Runs one OAuth 2 authorization in a web view. requestWithRedirectUri records the redirect URI,
 * the response type and a fresh state, and returns the authorize page to load. It must run first:
 * with no redirect URI nothing counts as a redirect, and with no state every redirect fails. Each
 * load the web view asks about passes through shouldStartLoadWithRequest, which leaves ordinary
 * pages to the delegate and sends the redirect to handleRedirect instead of loading it.
 * handleRedirect checks the state, then keeps the implicit token or starts the code exchange, and
 * every outcome is reported to the delegate if one is still set.
 */
#include "SharingAuthorization.h"

#include <QRandomGenerator>

namespace {

QString withoutQuery(const QString &url)
{
    qsizetype end = url.size();
    for (const QChar stop : { QLatin1Char('?'), QLatin1Char('#') }) {
        const qsizetype at = url.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    return url.left(end);
}

} // namespace

QString SharingAuthorization::freshState()
{
    // Four 32-bit words are 16 bytes, which hex-encode to 32 characters.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

std::optional<QUrl> SharingAuthorization::requestWithRedirectUri(const QString &redirectUri,
                                                                 const QString &, int responseType,
                                                                 const QString &scope, int display)
{
    // An unknown type returns before any member changes, so the previous redirect URI and state
    // stay in force.
    if (responseType != CodeResponse && responseType != TokenResponse)
        return std::nullopt;
    m_redirectUri = redirectUri;
    m_responseType = responseType;
    // Only an answer to this very request is taken: another page cannot slip in a code.
    m_state = freshState();
    Sharing::Parameters parameters{
        { QStringLiteral("response_type"),
          responseType == CodeResponse ? QStringLiteral("code") : QStringLiteral("token") },
        { QStringLiteral("client_id"), clientid() },
    };
    if (!redirectUri.isEmpty())
        parameters.append({ QStringLiteral("redirect_uri"), redirectUri });
    if (!scope.isEmpty())
        parameters.append({ QStringLiteral("scope"), scope });
    parameters.append({ QStringLiteral("state"), m_state });
    QString url = Sharing::URLStringByAddingParameters(authorizePageURL(), parameters);
    // The query always holds response_type and client_id, so a "?" is already present and "&" can
    // join the item: display 1 gives "…?response_type=code&client_id=ID&state=S&display=mobile".
    if (display == 1)
        url += QStringLiteral("&display=mobile");
    return QUrl(url, QUrl::StrictMode);
}

bool SharingAuthorization::isRedirect(const QString &url) const
{
    // With no redirect URI recorded, nothing is a redirect and every page is left to the delegate.
    return !m_redirectUri.isEmpty() && withoutQuery(url) == withoutQuery(m_redirectUri);
}

bool SharingAuthorization::shouldStartLoadWithRequest(const QUrl &url, const QByteArray &,
                                                      const QByteArray &)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!isRedirect(text)) {
        SharingAuthorizationDelegate *listener = delegate();
        // With no delegate, or a delegate that gives no answer, the page loads.
        return !listener || listener->webViewShouldStartLoad(url).value_or(true);
    }
    handleRedirect(text);
    // Returning false keeps the redirect page itself from loading once its parameters are handled.
    return false;
}

void SharingAuthorization::handleRedirect(const QString &url)
{
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    const Sharing::DecodedParameters parameters = m_responseType == TokenResponse
            ? Sharing::decodedUrlencodedParameters(hash < 0 ? QString() : url.mid(hash + 1))
            : Sharing::queryParameters(url);
    // An answer without this request's state is not taken, whatever it says.
    const QString state = parameters.value(QStringLiteral("state"));
    // An empty m_state means no request is pending, or its redirect was already taken.
    if (m_state.isEmpty() || state != m_state) {
        failWithError(VELError{ Sharing::kOAuth2ErrorDomain,
                                Sharing::kOAuth2UnexpectedStateCode,
                                { { QStringLiteral("NSLocalizedDescription"),
                                    QStringLiteral("The answer was not for this authorization.") },
                                  { QStringLiteral("state"), state } } });
        return;
    }
    // Clearing the state before acting makes it single-use: a second copy of the same redirect
    // fails the check above.
    m_state.clear();
    if (m_responseType == TokenResponse) {
        // When no token is kept, the fragment's "error", if present, becomes the error; without
        // one, the delegate hears a failure that has no error.
        if (!storeImplicitToken(parameters)) {
            failWithError(Sharing::errorByCheckingOAuthv2RedirectURIParameters(parameters));
            return;
        }
        if (SharingAuthorizationDelegate *listener = delegate())
            listener->authorizationDidFinish(this);
        return;
    }
    // A redirect carrying "error=access_denied" fails here with code 4, before any code is looked
    // at.
    if (const std::optional<VELError> error
        = Sharing::errorByCheckingOAuthv2RedirectURIParameters(parameters)) {
        failWithError(error);
        return;
    }
    // A redirect with neither an error nor a code fails with nothing to show the user.
    if (parameters.value(QStringLiteral("code")).isEmpty()) {
        failWithError(std::nullopt);
        return;
    }
    // The exchange runs on its own; its failure returns through sharingRequestDidFailWithError.
    startTokenExchange(parameters);
}

bool SharingAuthorization::hasRedirectHost(const QString &url) const
{
    return !m_redirectUri.isEmpty()
            && Sharing::hostOfURLString(url) == Sharing::hostOfURLString(m_redirectUri);
}

void SharingAuthorization::sharingRequestDidFailWithError(SharingRequest *, const VELError &error)
{
    // The exchange's error reaches the delegate unchanged.
    failWithError(error);
}

void SharingAuthorization::failWithError(const std::optional<VELError> &error)
{
    // Without a delegate, or once its lifetime object is gone, the failure goes unheard.
    if (SharingAuthorizationDelegate *listener = delegate())
        listener->authorizationDidFailWithError(this, error);
}

void SharingAuthorization::webViewDidFinishLoad()
{
    if (SharingAuthorizationDelegate *listener = delegate()) {
        // Sent on every finished load, before the load event itself is passed on.
        listener->authorizationWaitsForUserAuthorizing(this);
        listener->webViewDidFinishLoad();
    }
}

void SharingAuthorization::webViewDidFailLoad()
{
    if (SharingAuthorizationDelegate *listener = delegate())
        listener->webViewDidFailLoad();
}
