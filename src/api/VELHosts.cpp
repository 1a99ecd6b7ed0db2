/*
 * Resolves base URLs for the service's hosts and the networks' hosts, and lets one process-wide
 * override redirect all of them. The override lives in a function-local static guarded by its own
 * mutex. current() loads it lazily from the environment on first use, setOverride() replaces it,
 * and a registered reset clears it so the next lookup reads the environment again. The certificate
 * authority file is read only when a secure exchange first needs it.
 */
#include "VELHosts.h"

#include "platform/CertificateChain.h"
#include "platform/Clock.h"
#include "platform/SharedInstances.h"

#include <QFile>
#include <QMutex>

#include <optional>

const char *const VELHosts::kApiHost = "api.velari.com";
const char *const VELHosts::kAccountHost = "accounts.velari.com";
const char *const VELHosts::kWebHost = "www.velari.com";
const char *const VELHosts::kStatisticsHost = "stat.velari.com";
const char *const VELHosts::kSinaApiHost = "api.weibo.com";
const char *const VELHosts::kSinaUploadHost = "upload.api.weibo.com";
const char *const VELHosts::kTencentOpenHost = "open.t.qq.com";
const char *const VELHosts::kRenrenOAuthHost = "graph.renren.com";
const char *const VELHosts::kRenrenApiHost = "api.renren.com";

namespace {

// Shared override state. An empty http means no override, and every lookup then falls back to the
// compiled-in host.
struct Override
{
    QMutex mutex;
    bool loaded = false;
    QString http;
    QString https;
    QString caPath;
    // Read at the first secure exchange: reading certificates starts the TLS backend, which a
    // launch need not wait for.
    std::optional<QList<QSslCertificate>> authorities;
};

QString trimmed(QString url)
{
    // Every trailing slash goes, so a base ending in two slashes loses both, and callers append
    // paths that begin with a slash.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

void apply(Override &state, const QString &http, const QString &https, const QString &caPath)
{
    state.http = trimmed(http);
    // An empty HTTPS base falls back to the HTTP one, so an override given a single URL serves
    // both schemes from it.
    state.https = trimmed(https.isEmpty() ? http : https);
    state.caPath = caPath;
    // The cached authorities belong to the previous path. Clearing them makes authoritiesOf() read
    // the new file on its next use.
    state.authorities.reset();
}

// With the state's mutex held.
const QList<QSslCertificate> &authoritiesOf(Override &state)
{
    // Loaded at most once per apply(). An empty path caches an empty list without touching the
    // disk, and a file that yields no certificates is cached as empty too and is not retried.
    if (!state.authorities)
        state.authorities = state.caPath.isEmpty()
                ? QList<QSslCertificate>()
                : QSslCertificate::fromPath(state.caPath, QSsl::Pem);
    return *state.authorities;
}

Override &current()
{
    static Override state;
    // The comma expression registers the reset once, as part of the static's initialisation on the
    // first call.
    static const bool registered = (SharedInstances::registerReset([] {
                                        QMutexLocker locker(&state.mutex);
                                        // Clearing loaded, and not only the values, is what makes
                                        // the next current() read the environment again.
                                        state.loaded = false;
                                        apply(state, QString(), QString(), QString());
                                    }),
                                    true);
    Q_UNUSED(registered);
    // The lock is released when current() returns. Callers then lock again, so the non-recursive
    // QMutex is never taken twice by one thread.
    QMutexLocker locker(&state.mutex);
    if (!state.loaded) {
        state.loaded = true;
        apply(state, qEnvironmentVariable("VELARI_SERVICE_URL"),
              qEnvironmentVariable("VELARI_SERVICE_TLS_URL"),
              qEnvironmentVariable("VELARI_SERVICE_CA"));
    }
    return state;
}

// A host of ours or of a network over HTTPS, or the overriding service's HTTPS base.
QString secureBase(const char *host)
{
    Override &state = current();
    QMutexLocker locker(&state.mutex);
    // Any override sends every secure host to the one override HTTPS base, whatever host was asked
    // for.
    if (!state.http.isEmpty())
        return state.https;
    return QStringLiteral("https://") + QLatin1String(host);
}

} // namespace

QString VELHosts::apiBaseUrlString(bool https)
{
    Override &state = current();
    QMutexLocker locker(&state.mutex);
    if (!state.http.isEmpty())
        return https ? state.https : state.http;
    return QString::fromLatin1(https ? "https://" : "http://") + QLatin1String(kApiHost);
}

QString VELHosts::accountBaseUrlString()
{
    return secureBase(kAccountHost);
}

QString VELHosts::sinaApiBaseUrlString()
{
    return secureBase(kSinaApiHost);
}

QString VELHosts::sinaUploadBaseUrlString()
{
    return secureBase(kSinaUploadHost);
}

QString VELHosts::tencentOpenBaseUrlString()
{
    return secureBase(kTencentOpenHost);
}

QString VELHosts::renrenOAuthBaseUrlString()
{
    return secureBase(kRenrenOAuthHost);
}

QString VELHosts::renrenApiBaseUrlString()
{
    return secureBase(kRenrenApiHost);
}

QString VELHosts::sinaRedirectUrl()
{
    // Never loaded: the web view catches it, so it stays the same with a stand-in.
    return QStringLiteral("http://") + QLatin1String(kWebHost) + QStringLiteral("/location/mobile");
}

QString VELHosts::webBaseUrlString()
{
    Override &state = current();
    QMutexLocker locker(&state.mutex);
    // With an override, the web host, the statistics host and the API's HTTP base all share the
    // same HTTP base.
    if (!state.http.isEmpty())
        return state.http;
    return QStringLiteral("http://") + QLatin1String(kWebHost);
}

QString VELHosts::secureWebBaseUrlString()
{
    return secureBase(kWebHost);
}

QString VELHosts::statisticsBaseUrlString()
{
    Override &state = current();
    QMutexLocker locker(&state.mutex);
    if (!state.http.isEmpty())
        return state.http;
    return QStringLiteral("http://") + QLatin1String(kStatisticsHost);
}

QString VELHosts::tokenURL()
{
    // Built on the account base, so an override moves the token endpoint along with it.
    return accountBaseUrlString() + QStringLiteral("/service/auth2/token");
}

QString VELHosts::callbackURL()
{
    // Unlike sinaRedirectUrl(), this follows the web base, so an override changes it.
    return webBaseUrlString() + QStringLiteral("/location/mobile");
}

namespace {

bool sameOrigin(const QUrl &url, const QUrl &origin)
{
    // Both sides take their default port from the checked URL's scheme. So an HTTPS URL with no
    // port equals the same host with an explicit 443. An invalid URL never matches.
    const int defaultPort = url.scheme() == u"http" ? 80 : 443;
    return url.isValid() && url.scheme() == origin.scheme() && url.host() == origin.host()
            && url.port(defaultPort) == origin.port(defaultPort);
}

} // namespace

QSslConfiguration VELHosts::sslConfiguration(const QUrl &url)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    Override &state = current();
    QMutexLocker locker(&state.mutex);
    // Without an override, state.https is empty and matches no HTTPS request, so only the system's
    // authorities are used.
    if (sameOrigin(url, QUrl(state.https)))
        configuration.addCaCertificates(authoritiesOf(state));
    return configuration;
}

bool VELHosts::isTrustedServiceChain(const QUrl &url, const QList<QSslCertificate> &chain)
{
    // An empty chain is refused before the lock is taken.
    if (chain.isEmpty())
        return false;
    Override &state = current();
    QMutexLocker locker(&state.mutex);
    // A copy of the authority at the end of a chain proves nothing: the signatures must hold.
    return sameOrigin(url, QUrl(state.https))
            && CertificateChain::verify(chain, authoritiesOf(state), url.host(QUrl::EncodeUnicode),
                                        Clock::now());
}

bool VELHosts::isSecureServiceURL(const QUrl &url)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    // Only the API and account bases count. The web host's HTTPS base does not, unless an override
    // makes all three the same base.
    return sameOrigin(url, QUrl(apiBaseUrlString(true)))
            || sameOrigin(url, QUrl(accountBaseUrlString()));
}

bool VELHosts::isServicePictureURL(const QUrl &url)
{
    // Both schemes of the API base are accepted. With an override these are the override's HTTP
    // and HTTPS bases.
    return sameOrigin(url, QUrl(apiBaseUrlString(false)))
            || sameOrigin(url, QUrl(apiBaseUrlString(true)));
}

void VELHosts::setOverride(const QString &httpBaseUrl, const QString &httpsBaseUrl,
                           const QString &caCertificatePath)
{
    Override &state = current();
    QMutexLocker locker(&state.mutex);
    // loaded is already set by current(), so the environment is not read over these values later,
    // unless the registered reset runs.
    apply(state, httpBaseUrl, httpsBaseUrl, caCertificatePath);
}
