#pragma once

#include "WebViewController.h"
#include "sharing/SharingAuthorization.h"

// Sina Weibo's authorize page, when the Weibo application cannot take the sign-on: the page comes
// from the application's Sina authorization, which sees every navigation and load of the page
// first and catches the redirect with the code. When the account is bound the screen goes and
// says so.
class AuthenController : public WebViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")

public:
    // The URL is kept only; the page is always the authorization's.
    explicit AuthenController(const QUrl &requestURL = QUrl(), QObject *parent = nullptr);

    void loadData() override;
    bool shouldStartLoadWithRequest(const QUrl &url, bool isMainFrame,
                                    bool isFormSubmission = false) override;
    void webViewDidFinishLoad() override;
    void webViewDidFailLoad() override;

private:
    // Hears the authorization for the screen (whose own web view messages share its names).
    class Listener : public SharingAuthorizationDelegate
    {
    public:
        explicit Listener(AuthenController &screen) : m_screen(screen) { }
        void authorizationWaitsForUserAuthorizing(SharingAuthorization *) override;
        void authorizationDidFinish(SharingAuthorization *) override;
        void authorizationDidFailWithError(SharingAuthorization *,
                                           const std::optional<VELError> &error) override;
        std::optional<bool> webViewShouldStartLoad(const QUrl &url) override;
        void webViewDidFailLoad() override;

    private:
        AuthenController &m_screen;
    };

    // The application's authorization while it answers to this screen.
    SharingAuthorization *authorization() const;

    Listener m_listener{ *this };
    // Set while the code from the redirect is exchanged for a token: the page's aborted load
    // does not end the loading indicator then.
    bool m_exchanging = false;
    // What the last navigation led to, as the authorization answered it.
    bool m_pageAsked = false;
    bool m_answered = false;
};
