/*
 * Keeps an ordered list of routes built from path patterns and hands each request to the first
 * route whose path and method both match. add compiles "{}" segments into capture groups; dispatch
 * runs the authenticator for checked routes, requires a user for User routes, and passes the
 * captured segments in request.arguments. A path matched only under other methods gives 405, an
 * unmatched path 404.
 */
#include "Router.h"

#include "Authenticator.h"

Router::Router(const Authenticator &authenticator) : m_authenticator(authenticator) { }

// E.g. "/events/{}/photos" becomes "^/events/([^/]+)/photos/?$"; literal segments are escaped,
// empty segments dropped, so "//a/" equals "/a", and "/" becomes "^/?$".
void Router::add(const QByteArray &method, const QString &pattern, Access access, Handler handler)
{
    QString expression;
    for (const QString &segment : pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        expression += QLatin1Char('/');
        expression += segment == QLatin1String("{}") ? QStringLiteral("([^/]+)")
                                                     : QRegularExpression::escape(segment);
    }
    m_routes.push_back({ method, QRegularExpression(QLatin1Char('^') + expression + "/?$"), access,
                         std::move(handler) });
}

ServiceReply Router::dispatch(ServiceRequest &request) const
{
    bool pathKnown = false;
    // The first registered route that matches wins, so the order of add calls matters.
    for (const Route &route : m_routes) {
        const QRegularExpressionMatch match = route.path.match(request.path);
        if (!match.hasMatch())
            continue;
        pathKnown = true;
        // pathKnown is set before the method test, so a path served under other methods yields 405
        // unless a later route matches both.
        if (route.method != request.method)
            continue;
        // A refusal from the authenticator is returned as it is, before any handler runs.
        if (route.access != Access::Unchecked) {
            if (auto refusal = m_authenticator.identify(request))
                return *refusal;
        }
        // User routes also need a nonzero userId after identification; otherwise 401 with a Bearer
        // challenge.
        if (route.access == Access::User && request.userId == 0) {
            ServiceReply reply
                    = ServiceReply::error(401, ServiceError::AccessTokenIsMissing, request);
            reply.addHeader("WWW-Authenticate", "Bearer realm=\"velari\"");
            return reply;
        }
        // mid(1) drops the whole-match text, leaving one argument per "{}" in pattern order.
        request.arguments = match.capturedTexts().mid(1);
        return route.handler(request);
    }
    if (pathKnown)
        return ServiceReply::error(405, ServiceError::InvalidRequestMethod, request);
    return ServiceReply::error(404, ServiceError::InvalidRequestUri, request);
}
