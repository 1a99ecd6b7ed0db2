#include "PhotoPostController.h"

#include "api/VELPhoto.h"
#include "api/VELService.h"
#include "api/VelariQueryPhoto.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "shell/NotificationNames.h"
#include "stat/VELEventLogger.h"
#include "theme/VELSkinKeys.h"

PhotoPostController::PhotoPostController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Shell/BaseScreenView.qml")), parent)
{
    setTitle(LocalizedStrings::text("lsPostPhoto"));
    addRightButtonWithImage(kImageNavbarPostButtonKey, [this] { post(); });
}

PhotoPostController::~PhotoPostController()
{
    if (m_request)
        m_request->cancel();
}

void PhotoPostController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setRightButtonEnabled(!isCounterOverLimit());
    emit textChanged();
}

int PhotoPostController::textLength() const
{
    return int(m_text.toUcs4().size());
}

void PhotoPostController::setProgress(qreal progress)
{
    m_progress = progress;
    emit progressChanged();
}

void PhotoPostController::post()
{
    if (!m_event || m_event->albumId().isEmpty() || !m_picture || m_request || isCounterOverLimit())
        return;
    m_request = VELService::sharedInstance().post2(
            VelariQueryPhoto::queryForAlbumByAlbumId(m_event->albumId()), m_picture->jpegData(),
            m_text, [this](VELHttpRequest &request) { uploaded(request); },
            [this](qint64 sent, qint64 total) {
                if (total > 0)
                    setProgress(qreal(sent) / qreal(total));
            });
    setProgress(0);
}

void PhotoPostController::uploaded(VELHttpRequest &request)
{
    m_request.reset();
    std::optional<VELError> error = request.velariError();
    // Posted only when the service answers with the photo it keeps.
    if (!error && !VELObject::objectWithString<VELPhoto>(request.responseString()))
        error = VELError{ VELHttpRequest::kVelariErrorDomain,
                          0,
                          { { QStringLiteral("reason"), QStringLiteral("unreadable reply") } } };
    setProgress(0);
    stopLoading();
    if (error) {
        // The picture and the text stay for another try.
        handleError(error);
        VELEventLogger::event(kPage, QStringLiteral("PostPhotoFail"));
        return;
    }
    NotificationCenter::defaultCenter().postNotification(kNotificationPostPhotoKey);
    VELEventLogger::event(kPage, QStringLiteral("PostPhotoSuccess"));
    emit posted();
}
