/*
 * Keeps the feedback text the view edits, counts it together with the fixed prefix against the
 * 140-character limit, and posts prefix and text as one status. The prefix is built once in the
 * constructor. setText re-checks canPost for the post button and signals the counter properties.
 * post starts one request at a time and keeps it in m_request until posted clears it, and the
 * destructor cancels a request still held there, whose callback points back at this screen.
 */
#include "FeedbackController.h"

#include "api/VELService.h"
#include "api/VelariQueryRecommendation.h"
#include "platform/ApplicationInfo.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemVersion.h"
#include "shell/NavigationController.h"
#include "stat/VELStatInfo.h"
#include "theme/VELSkinKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

int characters(const QString &text)
{
    // Counts code points, not UTF-16 units: a character outside the basic plane is two QChars but
    // one character here, so the counter matches what the user sees.
    return int(text.toUcs4().size());
}

} // namespace

QString FeedbackController::deviceName(const QString &machine)
{
    static const std::pair<const char *, const char *> names[] = {
        { "iPhone1,1", "iPhone 1G" },    { "iPhone1,2", "iPhone 3G" },
        { "iPhone2,1", "iPhone 3GS" },   { "iPhone3,1", "iPhone 4G" },
        { "iPhone4,1", "iPhone 4GS" },   { "iPod1,1", "iPod touch 1G" },
        { "iPod2,1", "iPod touch 2G" },  { "iPod3,1", "iPod touch 3G" },
        { "iPod4,1", "iPod touch 4G" },  { "iPad1,1", "iPad 1" },
        { "iPad2,1", "iPad 2G (Wifi)" }, { "iPad2,2", "iPad 2G (3G+Wifi)" },
    };
    for (const auto &[id, name] : names) {
        if (machine == QLatin1String(id))
            return QLatin1String(name);
    }
    return machine;
}

QString FeedbackController::prefixFor(const QString &version, const QString &systemVersion,
                                      const QString &machine)
{
    return QStringLiteral("%1 v%2/iOS%3/%4：")
            .arg(QStringLiteral("#LunaroiPhone版吐槽#"), version, systemVersion,
                 deviceName(machine));
}

FeedbackController::FeedbackController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Account/FeedbackView.qml")), parent),
      m_prefix(prefixFor(ApplicationInfo::shortVersion(), SystemVersion::current(),
                         VELStatInfo::platform()))
{ }

FeedbackController::~FeedbackController()
{
    if (m_request)
        m_request->cancel();
}

void FeedbackController::viewDidLoad()
{
    setTitle(LocalizedStrings::text("lsFeedback"));
    addRightButtonWithImage(kImageNavbarPostButtonKey, [this] { post(); });
    setRightButtonEnabled(canPost());
}

void FeedbackController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setRightButtonEnabled(canPost());
    emit textChanged();
}

int FeedbackController::length() const
{
    return characters(m_prefix) + characters(m_text);
}

QString FeedbackController::statusText() const
{
    const QList<uint> text = m_text.toUcs4();
    // Room left for the text after the prefix: with a 30-character prefix, 140 - 1 - 30 = 109
    // characters of text are kept, and a prefix of 139 characters or more leaves 0.
    const qsizetype room = std::max<qsizetype>(0, kMaxLength - 1 - characters(m_prefix));
    // The cut is made on code points, so a character is never split in half.
    return m_prefix
            + QString::fromUcs4(reinterpret_cast<const char32_t *>(text.constData()),
                                std::min(room, text.size()));
}

void FeedbackController::post()
{
    // Ignored while a post is in flight, so repeated taps send one status.
    if (!canPost() || m_request)
        return;
    startLoadingWithStatus(LocalizedStrings::text("lsLocaleSending"));
    const QString body
            = QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(statusText()));
    m_request = VELService::sharedInstance().post(
            VelariQueryRecommendation::queryForRecommendations(), body,
            [this](VELHttpRequest &reply) { posted(reply); });
}

void FeedbackController::posted(VELHttpRequest &reply)
{
    // Cleared first so that a failed post can be tried again.
    m_request.reset();
    stopLoading();
    std::optional<VELError> error = reply.velariError();
    // Sent only when the service answers with the status it keeps.
    if (!error && !QJsonDocument::fromJson(reply.responseData()).object().contains(u"id"))
        error = VELError{ VELHttpRequest::kVelariErrorDomain, reply.responseStatusCode(), {} };
    if (error) {
        handleError(error);
        return;
    }
    NotificationCenter::defaultCenter().postNotification(kNotificationPostFeedbackKey);
    // Left only when still on top, so a screen pushed over it in the meantime stays.
    if (NavigationController *navigation = navigationController();
        navigation && navigation->topController() == this)
        navigation->pop();
}
