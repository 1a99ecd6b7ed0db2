#pragma once

#include "foundation/VELError.h"

#include <QDateTime>
#include <QList>
#include <QMultiMap>
#include <QPair>
#include <QString>
#include <QVariant>

// The URL and OAuth 2 helpers the social-network clients share.
namespace Sharing {

// Parameters in the order they are written; a value is a text, a number or a list of them.
using Parameters = QList<QPair<QString, QVariant>>;
// Decoded parameters: a key given several times keeps all its values.
using DecodedParameters = QMultiMap<QString, QString>;

inline const QString kOAuth2ErrorDomain = QStringLiteral("SharingOAuth2ErrorDomain");
// The code of "access_denied": the user refused on the network's page.
inline constexpr int kOAuth2AccessDeniedCode = 4;
// A redirect that does not answer this authorization (no state, or another one); apart from the
// OAuth 2 error names' codes.
inline constexpr int kOAuth2UnexpectedStateCode = 100;

// UTF-8 percent-encoding that leaves only ASCII letters, digits and "-._~", a space as "+".
QString urlencodedString(const QString &text);
// "+" as a space, then percent escapes as UTF-8.
QString urldecodedString(const QString &text);
// KEY=VALUE items joined with "&", both encoded; an empty text value gives the key alone, a list
// one item per element, a number its decimal text.
QString queryString(const Parameters &parameters);
// The URL with "?" (or "&" when it has a query) and the query string; unchanged when it is empty.
QString URLStringByAddingParameters(const QString &url, const Parameters &parameters);
// "a=1&b&a=2": a → {1, 2}, b → "". The value runs to a second "=".
DecodedParameters decodedUrlencodedParameters(const QString &text);
// The parameters of the URL's query (after the first "?", up to "#").
DecodedParameters queryParameters(const QString &url);
// The text after "://" up to ":", "/", "?" or "#"; compared exactly.
QString hostOfURLString(const QString &url);
// Nothing without "error"; else the error's place in the OAuth 2 list (9 for another name), with
// every parameter and a localized description in its details.
std::optional<VELError>
errorByCheckingOAuthv2RedirectURIParameters(const DecodedParameters &parameters);
// Now plus the value's seconds (a text or a number; nothing counts as 0).
QDateTime dateFromExpiresin(const QVariant &expiresIn);
double expiresTimestamp(const QDateTime &date);
QDateTime dateFromExpiresTimestamp(double seconds);

} // namespace Sharing
