/*
 * Posts an event share as one form-encoded request to the service's recommendation query. post
 * builds the status from the composer text and the friends' identifiers, sends postBody's body
 * through VELService and keeps the request in m_request. That request blocks a second post until
 * replied or cancelPosting clears it. replied tells success, which announces the share and pops
 * the screen, from an error, which leaves the screen and its text for another try. The event is
 * read from the context on each call.
 */
#include "SharePostController.h"

#include "api/VELService.h"
#include "api/VelariQueryRecommendation.h"
#include "platform/LocalizedStrings.h"
#include "shell/EVControllerFactory.h"
#include "stat/VELEventLogger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Every character but ASCII letters, digits and "-._~" as UTF-8 percent escapes.
QString urlEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString compact(const QJsonDocument &document)
{
    // Compact JSON has no line breaks or indentation, so the encoded field stays short.
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

SharePostController::SharePostController(QObject *parent)
    : ShareComposerController(QUrl(QStringLiteral("qrc:/Velari/Share/SharePostView.qml")), parent)
{
    setTitle(LocalizedStrings::text("lsShareToVelari"));
}

SharePostController::~SharePostController()
{
    // A request still in flight is cancelled when the screen goes.
    if (m_request)
        m_request->cancel();
}

void SharePostController::viewDidLoad()
{
    ShareComposerController::viewDidLoad();
    // Called after the base, so the friends observer is already in place; setText puts in the
    // default text without touching the counter.
    setText(LocalizedStrings::text("lsTogetherText"));
}

QString SharePostController::titleText() const
{
    const VELEventPtr shown = event();
    return shown ? shown->title() : QString();
}

QString SharePostController::descText() const
{
    const VELEventPtr shown = event();
    if (!shown)
        return {};
    return QStringLiteral("%1：%2 / %3：%4 / %5：%6")
            .arg(LocalizedStrings::text("lsStartTime"), shown->beginTimeStr(),
                 LocalizedStrings::text("lsAddress"), shown->address(),
                 LocalizedStrings::text("lsParticipatedNumber"),
                 QString::number(shown->participantCount()));
}

QString SharePostController::postBody(const VELEvent &event, const QString &statusText,
                                      const QString &description)
{
    // The JSON holds the texts as they are and is encoded once as a whole, as the service decodes
    // each field once before it reads the JSON.
    const QString title = leftWhole(event.title(), 50);
    // leftWhole keeps the title to at most 50 units without splitting a character, and the same
    // cut title goes into both the action and the card.
    const QJsonObject actionProps{ { "event_url", event.alt() }, { "event_title", title } };
    const QJsonObject media{ { "src", event.image() },
                             { "type", "image" },
                             { "href", event.alt() } };
    // The description is cut the same way, at 100 units.
    const QJsonObject attachment{ { "title", title },
                                  { "description", leftWhole(description, 100) },
                                  { "media", QJsonArray{ media } },
                                  { "href", event.alt() } };
    // Each field is encoded on its own, so a status "Go @a " is sent as "Go%20%40a%20".
    return QStringLiteral("text=%1&target_type=rec&action=0&object_kind=1011&action_props=%2"
                          "&attachments=%3")
            .arg(urlEncoded(statusText), urlEncoded(compact(QJsonDocument(actionProps))),
                 urlEncoded(compact(QJsonDocument(QJsonArray{ attachment }))));
}

void SharePostController::post()
{
    const VELEventPtr shown = event();
    // While m_request is set, a second tap does nothing.
    if (!shown || m_request)
        return;
    // This is logged as soon as a post with friends goes out, before any answer comes back.
    if (!invitationFriendsView()->invitedPersons().isEmpty())
        VELEventLogger::event(kPage, QStringLiteral("InviteVelariSuccess"));
    // "Go" with friends a and b gives "Go @a @b "; with no friends it gives "Go ".
    const QString status = text() + u' ' + invitationFriendsView()->invitationString();
    QPointer<SharePostController> self(this);
    m_request = VELService::sharedInstance().post(
            VelariQueryRecommendation::queryForRecommendations(),
            postBody(*shown, status, descText()), [self](VELHttpRequest &request) {
                if (self)
                    self->replied(request);
            });
    startLoadingWithStatus(LocalizedStrings::text("lsLocaleSharing"));
}

void SharePostController::cancelPosting()
{
    if (m_request)
        m_request->cancel();
    m_request.reset();
}

void SharePostController::replied(VELHttpRequest &request)
{
    // Cleared first, so post can run again after any answer.
    m_request.reset();
    stopLoading();
    std::optional<VELError> error = request.velariError();
    // A 2xx without the new status in its body is no share.
    if (!error && !QJsonDocument::fromJson(request.responseData()).isObject())
        error = VELError{ VELHttpRequest::kVelariErrorDomain, request.responseStatusCode(), {} };
    if (error) {
        handleError(error);
        VELEventLogger::event(kPage, QStringLiteral("VelariFail"));
        return;
    }
    // The detail screen is told before this screen leaves.
    announceShared();
    popScreen();
    VELEventLogger::event(kPage, QStringLiteral("VelariSuccess"));
}

EVBaseViewController *SharePostController::makeFriendPicker() const
{
    return EVControllerFactory::sharedInstance().addVELUsersController();
}
