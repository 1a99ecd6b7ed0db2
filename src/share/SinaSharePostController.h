#pragma once

#include "ShareComposerController.h"

#include "sharing/SharingAuthorization.h"
#include "sharing/SinaweiboApiRequest.h"
#include "sharing/SinaweiboSharingRequest.h"

// Shares an event on Sina Weibo with its large picture; mentioned friends follow in a repost of
// the new status. When Weibo no longer takes the account's token, the account is bound again
// over the composer, which keeps its text for the next try.
class SinaSharePostController : public ShareComposerController,
                                public SharingRequestDelegate,
                                public SharingAuthorizationDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Composers are made by the screen factory")

public:
    // How long the screen waits after the status before reposting it with the friends.
    static constexpr int kInvitationDelayMilliseconds = 1200;

    explicit SinaSharePostController(QObject *parent = nullptr);

    void initContentField();
    // The text the composer starts with: tag, title, time, address and the event's mobile page,
    // cut so that it stays within 139 characters.
    static QString contentText(const VELEvent &event);
    void post() override;
    void postInvitationWithStatusId(const QString &statusId);

    SinaweiboSharingRequest *statusRequest() const { return m_statusRequest.get(); }
    SinaweiboApiRequest *repostRequest() const { return m_repostRequest.get(); }

    void sharingRequestDidFinish(SharingRequest *request) override;
    void sharingRequestDidFailWithError(SharingRequest *request, const VELError &error) override;
    void authorizationDidFailWithError(SharingAuthorization *,
                                       const std::optional<VELError> &error) override;

protected:
    bool isCounterHidden(int length) const override { return length >= 1 && length < 100; }
    bool isPostingAllowed(int length) const override { return length >= 1 && length <= kMaxLength; }
    EVBaseViewController *makeFriendPicker() const override;
    void cancelPosting() override;
    void viewDidLoad() override;

private:
    // The status was not published: the text may be posted again.
    void allowPostingAgain();

    // From the post until a failure: a status is published at most once per screen.
    bool m_posting = false;
    // A cancel drops the repost that is waiting.
    int m_invitationGeneration = 0;
    std::unique_ptr<SinaweiboSharingRequest> m_statusRequest;
    std::unique_ptr<SinaweiboApiRequest> m_repostRequest;
};
