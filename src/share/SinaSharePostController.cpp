#include "SinaSharePostController.h"

#include "discovery/VELDateUtils.h"
#include "platform/LocalizedStrings.h"
#include "sharing/SinaweiboAuthorization.h"
#include "sharing/SinaweiboPost.h"
#include "shell/EVControllerFactory.h"
#include "stat/VELEventLogger.h"

#include <QTimer>

#include <limits>

namespace {

std::shared_ptr<SinaweiboCredential> storedCredential()
{
    return std::make_shared<SinaweiboCredential>(SinaweiboAuthorization::storedCredential());
}

} // namespace

SinaSharePostController::SinaSharePostController(QObject *parent)
    : ShareComposerController(QUrl(QStringLiteral("qrc:/Velari/Share/SinaSharePostView.qml")),
                              parent)
{
    setTitle(LocalizedStrings::text("lsShareToSina"));
    m_invitationTimer.setSingleShot(true);
    m_invitationTimer.setInterval(kInvitationDelayMilliseconds);
}

void SinaSharePostController::viewDidLoad()
{
    ShareComposerController::viewDidLoad();
    initContentField();
}

void SinaSharePostController::initContentField()
{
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
    if (!shown || m_posting)
        return;
    std::shared_ptr<SinaweiboCredential> credential = storedCredential();
    if (!credential->isValid())
        return;
    m_posting = true;
    setRightButtonEnabled(false);
    QString status = text();
    if (QString(status).remove(u' ').isEmpty())
        status = QStringLiteral("分享");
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
    if (!credential->isValid() || invitation.isEmpty())
        return;
    m_repostRequest = std::make_unique<SinaweiboApiRequest>(credential);
    m_repostRequest->setDelegate(this);
    m_repostRequest->sendRepost(LocalizedStrings::text("lsTogetherText") + u' ' + invitation,
                                statusId);
}

void SinaSharePostController::sharingRequestDidFinish(SharingRequest *request)
{
    stopLoading();
    if (request == m_statusRequest.get()
        && (m_statusRequest->requestType() == SinaweiboSharingRequest::SendStatusWithImageUrl
            || m_statusRequest->requestType() == SinaweiboSharingRequest::SendStatus)) {
        if (const auto *post
            = dynamic_cast<const SinaweiboPost *>(m_statusRequest->responseObject())) {
            announceShared();
            // A status without an id cannot be reposted: the friends go unmentioned.
            if (invitationFriendsView()->invitedPersons().isEmpty() || post->postid().isEmpty()) {
                popScreen();
            } else {
                m_invitationTimer.disconnect();
                connect(&m_invitationTimer, &QTimer::timeout, this,
                        [this, id = post->postid()] { postInvitationWithStatusId(id); });
                m_invitationTimer.start();
            }
        }
    } else if (request == m_repostRequest.get()
               && m_repostRequest->requestType() == SinaweiboApiRequest::SendRepost) {
        popScreen();
        VELEventLogger::event(kPage, QStringLiteral("InviteSinaWeiboSuccess"));
    }
    VELEventLogger::event(kPage, QStringLiteral("SinaWeiboSuccess"));
}

void SinaSharePostController::sharingRequestDidFailWithError(SharingRequest *request,
                                                             const VELError &error)
{
    stopLoading();
    // A failed repost leaves the status published; the screen stays for nothing more.
    if (request == m_statusRequest.get()) {
        m_posting = false;
        setRightButtonEnabled(isPostingAllowed(int(text().size())));
    }
    handleError(error);
    if (isSinaTokenGone(error))
        popScreen();
    VELEventLogger::event(kPage, QStringLiteral("SinaWeiboFail"));
}

void SinaSharePostController::cancelPosting()
{
    m_invitationTimer.stop();
    m_statusRequest.reset();
    m_repostRequest.reset();
}

EVBaseViewController *SinaSharePostController::makeFriendPicker() const
{
    return EVControllerFactory::sharedInstance().addSinaUsersController();
}
