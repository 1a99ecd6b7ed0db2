#pragma once

#include "WebViewController.h"
#include "sharing/SharingAuthorization.h"

// Sina Weibo's authorize page, when the Weibo application cannot take the sign-on: the page comes
// from the application's Sina authorization, which sees every navigation first and catches the
// redirect with the code. When the account is bound the screen goes and says so.
class AuthenController : public WebViewController, public SharingAuthorizationDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")

public:
    // The URL is kept only; the page is always the authorization's.
    explicit AuthenController(const QUrl &requestURL = QUrl(), QObject *parent = nullptr);

    void loadData() override;
    bool shouldStartLoadWithRequest(const QUrl &url, bool isMainFrame) override;
    // The page's own loads; the authorization needs only the navigations.
    void webViewDidFailLoad() override;

    // Sharing authorization.
    void authorizationDidFinish(SharingAuthorization *authorization) override;
    void authorizationDidFailWithError(SharingAuthorization *authorization,
                                       const std::optional<VELError> &error) override;
    std::optional<bool> webViewShouldStartLoad(const QUrl &url) override;

private:
    // Set while the code from the redirect is exchanged for a token: the page's aborted load
    // does not end the loading indicator then.
    bool m_exchanging = false;
    // What the last navigation led to, as the authorization answered it.
    bool m_pageAsked = false;
    bool m_answered = false;
};
