/*
 * Builds and sends the advertising service's HTTP requests and turns the replies into results.
 * requestWithPath joins the path to the base URL and encodes the parameters with the device
 * identifier added. For GET, HEAD and DELETE the parameters go in the query, and for other methods
 * they go in a form body. send passes transport errors and status codes outside 200–399 to the
 * failure callback, and hands the body text to the success one. fetchAdsSuccess stores the reply's
 * display switch and interval in preferences before building the advertisements.
 */
#include "VELADAPIClient.h"

#include "api/VELHosts.h"
#include "foundation/VELLogger.h"
#include "foundation/VELSharedUDID.h"
#include "platform/ApplicationInfo.h"
#include "platform/Preferences.h"
#include "platform/SystemVersion.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QSysInfo>

VELADAPIClient &VELADAPIClient::sharedInstance()
{
    // One client for the whole process, on the API base URL; VELAdvertiseCenter builds its own
    // client instead of using this one.
    static VELADAPIClient client(QUrl(VELHosts::apiBaseUrlString(false)));
    return client;
}

VELADAPIClient::VELADAPIClient(const QUrl &baseUrl)
    : m_baseUrl(baseUrl), m_bundleIdentifier(ApplicationInfo::bundleIdentifier())
{
    // With identifier a.b, version 2.1, system 12 and arm64 this gives "a.b/2.1 iOS/12 arm64";
    // updateUAInfo later swaps the identifier by text replacement.
    m_userAgent = QStringLiteral("%1/%2 iOS/%3 %4")
                          .arg(m_bundleIdentifier, ApplicationInfo::shortVersion(),
                               SystemVersion::current(), QSysInfo::currentCpuArchitecture());
}

void VELADAPIClient::updateUAInfo(const QString &identifier)
{
    if (!identifier.isEmpty()) {
        // The replacement is textual, so it works only while the old identifier still appears in
        // the agent; storing the new one lets the next call find it.
        m_userAgent.replace(m_bundleIdentifier, identifier);
        m_bundleIdentifier = identifier;
    }
    // In-house builds drop a ".test" that sits just before the version slash, so an agent starting
    // "x.test/2.1" becomes "x/2.1".
    if (ApplicationInfo::publishChannel() == u"inhouse")
        m_userAgent.replace(QStringLiteral(".test/"), QStringLiteral("/"));
}

QByteArray VELADAPIClient::encodeParameters(const Parameters &parameters)
{
    // The device identifier goes first. A caller's "udid" overwrites its value in place instead of
    // adding a second entry, and any other repeated key also keeps its first position with the
    // last value given.
    Parameters all{ { QStringLiteral("udid"), VELSharedUDID::sharedUDID() } };
    for (const auto &[key, value] : parameters) {
        auto same = std::find_if(all.begin(), all.end(),
                                 [&k = key](const auto &pair) { return pair.first == k; });
        if (same != all.end())
            same->second = value;
        else
            all.append({ key, value });
    }
    QByteArrayList pairs;
    for (const auto &[key, value] : std::as_const(all))
        pairs << key.toUtf8() + '=' + QUrl::toPercentEncoding(value, "[]", ".~");
    return pairs.join('&');
}

VELHttpRequest::Ptr VELADAPIClient::requestWithPath(const QString &path, const QByteArray &method,
                                                    const Parameters &parameters) const
{
    const QByteArray encoded = encodeParameters(parameters);
    // Resolving means an absolute path such as "/v2/app_ads/ads" replaces any path the base URL
    // has.
    QString target = m_baseUrl.resolved(QUrl(path)).toString();
    VELHttpRequest::Ptr request;
    if (method == "GET" || method == "HEAD" || method == "DELETE") {
        // A path that already has a query gets the parameters after "&", otherwise after "?". The
        // text is already escaped, so it is parsed with fromEncoded to avoid encoding it twice.
        target += (path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
                + QString::fromLatin1(encoded);
        request = VELHttpRequest::requestWithURL(QUrl::fromEncoded(target.toUtf8()));
    } else {
        // Other methods send the same encoded pairs as a form body.
        request = VELHttpRequest::requestWithURL(QUrl(target));
        request->setPostBody(encoded);
        request->addRequestHeader("Content-Type",
                                  "application/x-www-form-urlencoded; charset=utf8");
    }
    request->setRequestMethod(method);
    request->addRequestHeader("User-Agent", m_userAgent.toUtf8());
    return request;
}

void VELADAPIClient::send(const VELHttpRequest::Ptr &request,
                          std::function<void(const QByteArray &)> success, Failure failure)
{
    request->setCompletionBlock(
            [success = std::move(success), failure = std::move(failure)](VELHttpRequest &reply) {
                // A transport error goes to failure as it is. A status outside 200–399 becomes an
                // error in this client's domain with the status as its code, so a 404 reports code
                // 404 and redirects count as success.
                if (reply.error())
                    return failure(reply.error());
                const int status = reply.responseStatusCode();
                if (status < 200 || status > 399)
                    return failure(VELError{ kErrorDomain, status, {} });
                success(reply.responseString().toUtf8());
            });
    request->startAsynchronous();
}

void VELADAPIClient::fetchAdsSuccess(
        std::function<void(const QList<VELAdvertisementPtr> &)> success, Failure failure)
{
    // Asks for pictures matching the primary screen in physical pixels: 375x667 at ratio 2 sends
    // width 750 and height 1334, and without a screen 640x1136 is sent.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSizeF pixels
            = screen ? QSizeF(screen->size()) * screen->devicePixelRatio() : QSizeF(640, 1136);
    const Parameters parameters{
        { QStringLiteral("width"), QString::asprintf("%.0f", pixels.width()) },
        { QStringLiteral("height"), QString::asprintf("%.0f", pixels.height()) }
    };
    send(
            requestWithPath(QStringLiteral("/v2/app_ads/ads"), "GET", parameters),
            [success, failure](const QByteArray &body) {
                const QJsonDocument document = QJsonDocument::fromJson(body);
                // An empty body fails with no error value. Non-empty text that is not JSON still
                // succeeds with an empty list, and it also turns the forbidden flag on and stores
                // an interval of 0.
                if (body.isEmpty())
                    return failure(std::nullopt);
                // Text that is not an object reads as an object without any of the keys.
                const QJsonObject reply = document.object();
                Preferences &preferences = Preferences::standard();
                // Anything but a "show" of exactly 1, a missing key included, stores the forbidden
                // flag as true.
                preferences.setValue(QStringLiteral("userdefault.advertisement.forbidden"),
                                     reply.value(QStringLiteral("show")).toDouble() != 1);
                // sleep_time is truncated toward zero, so 6.9 stores 6 and a missing value stores
                // 0.
                preferences.setValue(QStringLiteral("userdefault.advertisement.interval"),
                                     qint64(reply.value(QStringLiteral("sleep_time")).toDouble()));
                preferences.synchronize();
                const QJsonArray ads = reply.value(QStringLiteral("ads")).toArray();
                VELLogger::sharedLogger().logWithLevel(7, "got %d ads", int(ads.size()));
                QList<VELAdvertisementPtr> list;
                // Each array entry becomes an advertisement, with non-objects becoming empty ones;
                // validity is left to the caller.
                for (const QJsonValue &ad : ads)
                    list << std::make_shared<VELAdvertisement>(ad.toObject());
                success(list);
            },
            failure);
}

void VELADAPIClient::uploadAdsRecords(const QList<VELADRecord> &records,
                                      std::function<void()> success, Failure failure)
{
    QJsonArray list;
    for (const VELADRecord &record : records)
        list.append(record.dictionary());
    // All records travel as one compact JSON array in the single parameter "r", in a form-encoded
    // POST body.
    const Parameters parameters{ { QStringLiteral("r"),
                                   QString::fromUtf8(
                                           QJsonDocument(list).toJson(QJsonDocument::Compact)) } };
    send(
            requestWithPath(QStringLiteral("/v2/app_ads/ads_stat"), "POST", parameters),
            [success, failure](const QByteArray &body) {
                const QJsonDocument document = QJsonDocument::fromJson(body);
                // A body that is not JSON fails with no error value.
                if (document.isNull())
                    return failure(std::nullopt);
                // Any other answer keeps the records for the next attempt.
                const QJsonValue r = document.object().value(QStringLiteral("r"));
                if (r.isDouble() && r.toDouble() == 0)
                    success();
            },
            failure);
}
