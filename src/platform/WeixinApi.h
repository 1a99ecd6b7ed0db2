#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>

// What is shared with WeChat: a web page with its title, description and a small picture.
struct WeixinMediaMessage
{
    QString title;
    QString description;
    QImage thumbnail; // null: none
    QUrl webpageUrl;  // http(s); empty: none
};

// WeChat asks this application for something to send back (a page to share).
struct WeixinRequest
{
    QString transaction;
    QString lang;
    QString country;
};

// WeChat's answer to a message this application sent.
struct WeixinResponse
{
    QString transaction;
    int errCode = 0; // 0: sent; -2: the user cancelled; other: failed
    QString errStr;
};

class WeixinApiDelegate
{
public:
    virtual ~WeixinApiDelegate() = default;
    virtual void onReq(const WeixinRequest &request) = 0;
    virtual void onResp(const WeixinResponse &response) = 0;
};

// Talks to the WeChat application through URLs. WeChat is there when the desktop has an
// application for "weixin:" URLs; messages go to it as such URLs, and WeChat answers with URLs of
// this application's own scheme (its WeChat application id), which reach the running instance
// through the single-instance channel and come here through handleOpenURL().
//
// To WeChat (query values percent-encoded UTF-8):
//   weixin://app/<app id>/sendreq?scene=<0 chat|1 moments|2 favourites>&tx=<new
//   transaction>&<message> weixin://app/<app id>/sendresp?tx=<transaction of WeChat's
//   request>&<message> <message> = title=<text>&description=<text>[&url=<web
//   page>][&thumb=<picture>]
// The title is cut to 512 bytes of UTF-8, the description to 1024; the picture is a JPEG of at
// most 120 x 120 pixels and 32 KiB, in base64url without padding.
//
// From WeChat:
//   <app id>://weixin/request?tx=<transaction>[&lang=<code>][&country=<code>]  -> onReq
//     (nothing else: no other parameter, none twice, no user, port or fragment)
//   <app id>://weixin/response?tx=<transaction>&errcode=<integer>[&errstr=<text>]  -> onResp
// A transaction is 1 to 64 letters, digits, "-" or "_".
class WeixinApi
{
public:
    static constexpr int kMaxTitleBytes = 512;
    static constexpr int kMaxDescriptionBytes = 1024;
    static constexpr int kMaxThumbnailBytes = 32 * 1024;
    static constexpr int kThumbnailSide = 120;
    static constexpr int kMaxWebpageUrlSize = 10 * 1024;
    static constexpr int kMaxIncomingUrlSize = 4096;
    // How long WeChat's request waits for its answer.
    static constexpr int kRequestLifetimeSeconds = 5 * 60;
    enum Scene { SceneSession = 0, SceneTimeline = 1, SceneFavorite = 2 };

    static WeixinApi &sharedInstance();

    // "wx" and 16 lower-case hexadecimal digits; false (and nothing registered) for anything else.
    bool registerApp(const QString &appId);
    QString appId() const { return m_appId; }
    static bool isValidAppId(const QString &appId);

    static bool isWXAppInstalled();

    // A new message to WeChat for the scene; false when it did not reach WeChat.
    bool sendReq(const WeixinMediaMessage &message, int scene);
    // The answer to WeChat's pending request; false when none is pending or it did not reach
    // WeChat (the request stays pending then).
    bool sendResp(const WeixinMediaMessage &message);
    // WeChat's request is pending for kRequestLifetimeSeconds at most.
    bool hasPendingRequest() const;
    // Drops a request that waited longer.
    void forgetExpiredRequest();
    // Drops the request of that transaction if it is still the pending one (its time is up).
    void forgetRequest(const QString &transaction);

    // Whether the URL is one of WeChat's to this application (and was told to the delegate).
    bool handleOpenURL(const QUrl &url, WeixinApiDelegate *delegate);

    // The picture as it travels: base64url JPEG within the bounds; empty for a null image.
    static QByteArray encodedThumbnail(const QImage &image);

private:
    QUrl messageUrl(const QString &action, const QString &transaction,
                    const WeixinMediaMessage &message, int scene) const;

    QString m_appId;
    QString m_pendingTransaction;
    QDateTime m_pendingSince;
};
