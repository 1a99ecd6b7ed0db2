/*
 * Builds the weixin: URLs that carry messages to WeChat and checks the URLs WeChat sends back.
 * Sending a new message needs a registered app id. Answering needs the transaction of WeChat's
 * last accepted request, which handleOpenURL stores with its arrival time and sendResp uses once
 * and clears. Text is cut to byte limits and the thumbnail re-encoded until it fits, and only then
 * does messageUrl join them into the query.
 */
#include "WeixinApi.h"

#include "Clock.h"
#include "DesktopHandlers.h"
#include "SharedInstances.h"
#include "SystemHandoff.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

namespace {

Q_LOGGING_CATEGORY(lcWeixin, "velari.platform.weixin")

const QString kWeixinScheme = QStringLiteral("weixin");
const QString kIncomingHost = QStringLiteral("weixin");
// A longer errstr is cut to this many UTF-16 units rather than refused.
constexpr int kMaxErrorTextSize = 256;

bool isTransaction(const QString &text)
{
    // Only unreserved URL characters pass, so a transaction needs no percent-encoding when it goes
    // back out.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(text).hasMatch();
}

bool isCode(const QString &text)
{
    // Zero to 16 letters, '_' or '-': an absent lang or country reads as empty and passes.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_-]{0,16}$"));
    return pattern.match(text).hasMatch();
}

// At most `bytes` bytes of UTF-8, cut between characters.
QString cutToBytes(const QString &text, int bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QString cut;
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so a cut never splits it; a high surrogate
        // in the last position is taken alone.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype next = size + text.mid(i, width).toUtf8().size();
        // Example: with 5 bytes allowed for "abc€", a, b and c take 3, and "€" would bring it to
        // 6, so the result is "abc".
        if (next > bytes)
            break;
        cut.append(text.mid(i, width));
        size = next;
        // Skips the low surrogate already appended with its pair.
        i += width - 1;
    }
    return cut;
}

// A message's page is a web page that fits WeChat's bounds, or none.
bool isSendablePage(const QUrl &page)
{
    if (page.isEmpty())
        return true;
    const QString scheme = page.scheme();
    // The length limit counts the fully encoded form, the same form messageUrl puts into the
    // outgoing query.
    return page.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            && page.toString(QUrl::FullyEncoded).size() <= WeixinApi::kMaxWebpageUrlSize;
}

// WeChat's request carries these parameters, each once, and nothing more.
bool hasOnlyRequestItems(const QUrlQuery &query)
{
    static const QStringList known{ QStringLiteral("tx"), QStringLiteral("lang"),
                                    QStringLiteral("country") };
    QStringList seen;
    for (const QPair<QString, QString> &item : query.queryItems()) {
        // An unknown key or a repeated one refuses the whole request.
        if (!known.contains(item.first) || seen.contains(item.first))
            return false;
        seen << item.first;
    }
    return true;
}

QString encoded(const QString &value)
{
    // Characters outside the unreserved set are percent-encoded from UTF-8, so the result is plain
    // ASCII.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

WeixinApi &WeixinApi::sharedInstance()
{
    return SharedInstance<WeixinApi>::get();
}

bool WeixinApi::isValidAppId(const QString &appId)
{
    static const QRegularExpression pattern(QStringLiteral("^wx[0-9a-f]{16}$"));
    return pattern.match(appId).hasMatch();
}

bool WeixinApi::registerApp(const QString &appId)
{
    // An invalid id leaves any earlier registration in place.
    if (!isValidAppId(appId))
        return false;
    m_appId = appId;
    return true;
}

bool WeixinApi::isWXAppInstalled()
{
    return DesktopHandlers::hasSchemeHandler(kWeixinScheme);
}

QByteArray WeixinApi::encodedThumbnail(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    // Only larger pictures are scaled, keeping the aspect ratio: a 240 × 60 image becomes 120 ×
    // 30.
    QImage scaled = image.width() > kThumbnailSide || image.height() > kThumbnailSide
            ? image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                           Qt::SmoothTransformation)
            : image;
    // JPEG has no transparency: what shows through is white.
    QImage flat(scaled.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The temporary QPainter is destroyed at the end of this statement, which finishes its
    // painting before the image is saved.
    QPainter(&flat).drawImage(0, 0, scaled);
    // Tries qualities 85, 70, 55, 40 and 25 and returns the first whose base64 text fits
    // kMaxThumbnailBytes; if even 25 is too large the result is empty and messageUrl leaves thumb
    // out.
    for (int quality = 85; quality >= 25; quality -= 15) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!flat.save(&buffer, "JPEG", quality))
            return QByteArray();
        const QByteArray text
                = jpeg.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (text.size() <= kMaxThumbnailBytes)
            return text;
    }
    return QByteArray();
}

QUrl WeixinApi::messageUrl(const QString &action, const QString &transaction,
                           const WeixinMediaMessage &message, int scene) const
{
    QStringList items;
    // A negative scene marks an answer, which carries no scene parameter.
    if (scene >= 0)
        items << QStringLiteral("scene=%1").arg(scene);
    items << QStringLiteral("tx=") + transaction
          << QStringLiteral("title=") + encoded(cutToBytes(message.title, kMaxTitleBytes))
          << QStringLiteral("description=")
                    + encoded(cutToBytes(message.description, kMaxDescriptionBytes));
    if (!message.webpageUrl.isEmpty())
        items << QStringLiteral("url=") + encoded(message.webpageUrl.toString(QUrl::FullyEncoded));
    const QByteArray thumb = encodedThumbnail(message.thumbnail);
    if (!thumb.isEmpty())
        items << QStringLiteral("thumb=") + QString::fromLatin1(thumb);
    // In StrictMode a malformed string makes the QUrl invalid instead of being repaired.
    return QUrl(QStringLiteral("weixin://app/%1/%2?%3").arg(m_appId, action, items.join('&')),
                QUrl::StrictMode);
}

bool WeixinApi::sendReq(const WeixinMediaMessage &message, int scene)
{
    // The scene must be one of the three Scene values.
    if (m_appId.isEmpty() || scene < SceneSession || scene > SceneFavorite
        || !isSendablePage(message.webpageUrl))
        return false;
    // Id128 gives 32 hex digits without braces, which isTransaction accepts if WeChat sends it
    // back.
    const QString transaction = QUuid::createUuid().toString(QUuid::Id128);
    return SystemHandoff::openUrl(
            messageUrl(QStringLiteral("sendreq"), transaction, message, scene));
}

bool WeixinApi::hasPendingRequest() const
{
    // A stored transaction counts only while now is at most kRequestLifetimeSeconds after its
    // arrival; an older one is treated as none.
    return !m_pendingTransaction.isEmpty()
            && Clock::now() <= m_pendingSince.addSecs(kRequestLifetimeSeconds);
}

void WeixinApi::forgetExpiredRequest()
{
    if (!hasPendingRequest())
        m_pendingTransaction.clear();
}

void WeixinApi::forgetRequest(const QString &transaction)
{
    // Any other transaction, such as a newer request that replaced this one, stays pending.
    if (transaction == m_pendingTransaction)
        m_pendingTransaction.clear();
}

bool WeixinApi::sendResp(const WeixinMediaMessage &message)
{
    // An expired request is dropped first, so it can no longer be answered.
    forgetExpiredRequest();
    if (m_appId.isEmpty() || m_pendingTransaction.isEmpty() || !isSendablePage(message.webpageUrl))
        return false;
    if (!SystemHandoff::openUrl(
                messageUrl(QStringLiteral("sendresp"), m_pendingTransaction, message, -1)))
        return false;
    // Cleared only after the handoff succeeded, so a failed send can be retried with the same
    // transaction.
    m_pendingTransaction.clear();
    return true;
}

bool WeixinApi::handleOpenURL(const QUrl &url, WeixinApiDelegate *delegate)
{
    // The scheme must be the app id itself, and only URLs of the form <app id>://weixin/...
    // without user info, port or fragment get through.
    if (m_appId.isEmpty() || url.scheme() != m_appId
        || url.toString(QUrl::FullyEncoded).size() > kMaxIncomingUrlSize
        || url.host() != kIncomingHost || !url.userInfo().isEmpty() || url.port() != -1
        || url.hasFragment())
        return false;
    const QUrlQuery query(url);
    auto value = [&query](const char *key) {
        // Values are fully decoded; a missing key gives an empty string.
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    const QString transaction = value("tx");
    if (!isTransaction(transaction)) {
        qCWarning(lcWeixin) << "A WeChat URL without a valid transaction was refused";
        return false;
    }
    if (url.path() == QLatin1String("/request")) {
        const WeixinRequest request{ transaction, value("lang"), value("country") };
        // Beyond the codes' own form, only tx, lang and country may appear, each once.
        if (!isCode(request.lang) || !isCode(request.country) || !hasOnlyRequestItems(query))
            return false;
        // A new request replaces any pending one and restarts its lifetime.
        m_pendingTransaction = transaction;
        m_pendingSince = Clock::now();
        if (delegate)
            delegate->onReq(request);
        return true;
    }
    if (url.path() == QLatin1String("/response")) {
        bool number = false;
        // A missing or non-numeric errcode refuses the response; errstr is optional.
        const int code = value("errcode").toInt(&number);
        if (!number)
            return false;
        const WeixinResponse response{ transaction, code, value("errstr").left(kMaxErrorTextSize) };
        if (delegate)
            delegate->onResp(response);
        return true;
    }
    // Any other path is not one of WeChat's.
    return false;
}
