/*
 * Shares an event to Weibo in up to two steps. First a status goes out with the composer text and
 * the event's large picture; then, when friends are mentioned, a repost of that status names them.
 * post checks the stored credential, starts authorization when it is not valid, and locks posting
 * through m_posting. Both requests answer through the SharingRequestDelegate methods, which tell
 * them apart by pointer and type. A successful status either pops the screen or, after a delay,
 * sends the repost; cancelPosting drops both requests and any pending repost through
 * m_invitationGeneration.
 */
#include "SinaSharePostController.h"

#include "discovery/VELDateUtils.h"
#include "platform/LocalizedStrings.h"
#include "sharing/SinaweiboAuthorization.h"
#include "sharing/SinaweiboPost.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "stat/VELEventLogger.h"

#include <limits>

namespace {

std::shared_ptr<SinaweiboCredential> storedCredential()
{
    // Each call reads the stored credential afresh, so a binding made since the last attempt is
    // picked up.
    return std::make_shared<SinaweiboCredential>(SinaweiboAuthorization::storedCredential());
}

} // namespace

SinaSharePostController::SinaSharePostController(QObject *parent)
    : ShareComposerController(QUrl(QStringLiteral("qrc:/Velari/Share/SinaSharePostView.qml")),
                              parent)
{
    setTitle(LocalizedStrings::text("lsShareToSina"));
}

void SinaSharePostController::viewDidLoad()
{
    ShareComposerController::viewDidLoad();
    initContentField();
}

void SinaSharePostController::initContentField()
{
    // Without an event the field keeps its empty text.
    if (const VELEventPtr shown = event())
        setText(contentText(*shown));
}

QString SinaSharePostController::contentText(const VELEvent &event)
{
    const QString tag = QStringLiteral("#Lunaro%1活动#").arg(event.locName());
    const QString text = QStringLiteral("%1：%2 --时间：%3 (%4)")
                                 .arg(tag, event.title(),
                                      VELDateUtils::timeDisplayStringWithBeginTime(
                                              event.beginTime(), event.endTime()),
                                      event.address());
    const QString url = event.adaptUrl();
    // A URL longer than 134 leaves room for any text.
    const qsizetype limit
            = url.size() > 134 ? std::numeric_limits<qsizetype>::max() : 134 - url.size();
    if (text.size() < limit)
        return text + u' ' + url;
    return leftWhole(text, limit) + QStringLiteral("...) %1").arg(url);
}

void SinaSharePostController::post()
{
    const VELEventPtr shown = event();
    // m_posting stays true after a success, so a tap during the repost delay sends nothing.
    if (!shown || m_posting)
        return;
    std::shared_ptr<SinaweiboCredential> credential = storedCredential();
    // The account went unbound (its page left, or no answer came): binding it is the way on.
    if (!credential->isValid()) {
        // The text stays as it is, and post can be tapped again once the account is bound.
        startSinaAuthorization(this);
        return;
    }
    m_posting = true;
    setRightButtonEnabled(false);
    QString status = text();
    // A text made only of spaces is replaced by a fixed default status.
    if (QString(status).remove(u' ').isEmpty())
        status = QStringLiteral("分享");
    // Any earlier status request is destroyed when it is replaced.
    m_statusRequest = std::make_unique<SinaweiboSharingRequest>(credential);
    m_statusRequest->setDelegate(this);
    // Without a large picture the status goes alone.
    if (shown->imageLarge().isEmpty())
        m_statusRequest->sendStatus(status);
    else
        m_statusRequest->sendStatusWithImageUrl(status, shown->imageLarge());
    startLoadingWithStatus(LocalizedStrings::text("lsLocaleSharing"));
}

void SinaSharePostController::postInvitationWithStatusId(const QString &statusId)
{
    std::shared_ptr<SinaweiboCredential> credential = storedCredential();
    const QString invitation = invitationFriendsView()->invitationSinaString();
    // No repost goes out when the friends were cleared in the meantime or the account is no longer
    // bound.
    if (!credential->isValid() || invitation.isEmpty())
        return;
    m_repostRequest = std::make_unique<SinaweiboApiRequest>(credential);
    m_repostRequest->setDelegate(this);
    m_repostRequest->sendRepost(LocalizedStrings::text("lsTogetherText") + u' ' + invitation,
                                statusId);
}

void SinaSharePostController::allowPostingAgain()
{
    m_posting = false;
    // The button then follows the same length rule that textEdited applies.
    setRightButtonEnabled(isPostingAllowed(int(text().size())));
}

void SinaSharePostController::sharingRequestDidFinish(SharingRequest *request)
{
    stopLoading();
    // The answering request is identified both by pointer and by its type.
    if (request == m_statusRequest.get()
        && (m_statusRequest->requestType() == SinaweiboSharingRequest::SendStatusWithImageUrl
            || m_statusRequest->requestType() == SinaweiboSharingRequest::SendStatus)) {
        const auto *post = dynamic_cast<const SinaweiboPost *>(m_statusRequest->responseObject());
        // An answer that is no status (a status always has its id): the user is told and keeps
        // his text to try again.
        if (!post || post->postid().isEmpty()) {
            // A missing post id counts as a failure: posting unlocks and the text stays.
            allowPostingAgain();
            showErrorWithStatus(LocalizedStrings::text("lsOtherError"));
            VELEventLogger::event(kPage, QStringLiteral("SinaWeiboFail"));
            return;
        }
        announceShared();
        if (invitationFriendsView()->invitedPersons().isEmpty()) {
            popScreen();
        } else {
            // The generation is captured now; cancelPosting raises it, so a screen closed during
            // the delay sends no repost.
            Animator::after(kInvitationDelayMilliseconds, this,
                            [this, id = post->postid(), generation = m_invitationGeneration] {
                                if (generation == m_invitationGeneration)
                                    postInvitationWithStatusId(id);
                            });
        }
    } else if (request == m_repostRequest.get()
               && m_repostRequest->requestType() == SinaweiboApiRequest::SendRepost) {
        // The screen closes only after the repost, which ends the whole share.
        popScreen();
        VELEventLogger::event(kPage, QStringLiteral("InviteSinaWeiboSuccess"));
    }
    // Both the status and the repost reach this line, so one share with friends logs it twice.
    VELEventLogger::event(kPage, QStringLiteral("SinaWeiboSuccess"));
}

void SinaSharePostController::sharingRequestDidFailWithError(SharingRequest *request,
                                                             const VELError &error)
{
    stopLoading();
    // Only a failed status unlocks posting; when a repost fails, the status has already been sent.
    const bool status = request == m_statusRequest.get();
    if (status)
        allowPostingAgain();
    // Forgets the account and says so when the token is gone.
    handleError(error);
    if (isSinaTokenGone(error)) {
        // The status waits for the account to be bound again, over this screen and its text;
        // a repost has nothing left to send, the status being out.
        if (status)
            startSinaAuthorization(this);
        else
            popScreen();
    }
    VELEventLogger::event(kPage, QStringLiteral("SinaWeiboFail"));
}

void SinaSharePostController::authorizationDidFailWithError(SharingAuthorization *,
                                                            const std::optional<VELError> &error)
{
    handleError(error);
}

void SinaSharePostController::cancelPosting()
{
    // A repost still waiting for its delay is dropped by the generation check in
    // sharingRequestDidFinish.
    ++m_invitationGeneration;
    m_statusRequest.reset();
    m_repostRequest.reset();
}

EVBaseViewController *SinaSharePostController::makeFriendPicker() const
{
    return EVControllerFactory::sharedInstance().addSinaUsersController();
}
