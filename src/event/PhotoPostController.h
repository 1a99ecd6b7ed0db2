#pragma once

#include "PickedPicture.h"

#include "api/VELEvent.h"
#include "api/VELHttpRequest.h"
#include "sharing/SharingAuthorization.h"
#include "sharing/SinaweiboSharingRequest.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELAlert.h"
#include "shell/VELImagePickerController.h"
#include "shell/VELPhotoBrowser.h"

#include <QPointer>

#include <optional>

class NavigationController;
class TabBarController;

// The upload screen of an event's album: one picked picture, a text of at most 140 characters,
// and the upload with its progress in place of the title. One screen serves every upload, in a
// navigation stack of its own, and keeps the text of the last try.
class PhotoPostController : public EVBaseViewController,
                            public VELImagePickerDelegate,
                            public VELPhotoBrowserDelegate,
                            public SharingAuthorizationDelegate,
                            public SharingRequestDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The upload screen is made by the photo strip")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool counterVisible READ isCounterVisible NOTIFY textChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY textChanged)
    Q_PROPERTY(bool counterOverLimit READ isCounterOverLimit NOTIFY textChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool uploading READ isUploading NOTIFY progressChanged)
    Q_PROPERTY(QImage thumbImage READ thumbImage NOTIFY pictureChanged)
    Q_PROPERTY(QSize thumbImageSize READ thumbImageSize NOTIFY pictureChanged)
    Q_PROPERTY(QStringList texts READ texts CONSTANT)
    Q_PROPERTY(bool shareToSina READ isShareToSina NOTIFY shareToSinaChanged)

public:
    static constexpr int kMaxLength = 140;
    static constexpr int kCounterFrom = 100;
    static constexpr int kGalleryFadeMilliseconds = 500;
    static inline const QString kPage = QStringLiteral("EventPhotoPostPage");

    explicit PhotoPostController(QObject *parent = nullptr);
    ~PhotoPostController() override;

    // The one upload screen, made with its navigation stack on first use.
    static PhotoPostController *sharedController();
    static NavigationController *sharedContainer();
    // Whether the upload screen is on display.
    static bool isShown();
    // A picture for the event's album: the picker, answering to the upload screen.
    static void showImagePickerWithEvent(const VELEventPtr &event);
    // The upload screen with the event and the picked picture's thumbnail, shown from the parent
    // unless it shows already.
    static void showModal(TabBarController *parent, const VELEventPtr &event,
                          const QImage &thumbnail);

    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event) { m_event = event; }
    const std::optional<PickedPicture> &picture() const { return m_picture; }
    void setPicture(const PickedPicture &picture);
    QImage thumbImage() const { return m_thumbImage; }
    void setThumbImage(const QImage &thumbnail);
    QSize thumbImageSize() const { return m_thumbImage.size(); }
    VELImagePickerController *imagePicker() const { return m_imagePicker; }

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Characters as a reader counts them (a character outside the basic plane is one).
    int textLength() const;
    bool isCounterVisible() const { return textLength() >= kCounterFrom; }
    QString counterText() const { return QString::number(kMaxLength - textLength()); }
    bool isCounterOverLimit() const { return textLength() > kMaxLength; }

    // 0 … 1 while an upload runs; the title shows again when it ends.
    qreal progress() const { return m_progress; }
    bool isUploading() const { return bool(m_request); }
    VELHttpRequest::Ptr currentRequest() const { return m_request; }

    // Uploads the picture with the text to the event's album; nothing without an album.
    Q_INVOKABLE void post();
    Q_INVOKABLE void dismiss();

    // The thumbnail's sheet: take or choose another picture, or view this one.
    Q_INVOKABLE void showPictureSheet();
    VELAlert *pictureSheet() const { return m_pictureSheet; }
    QStringList pictureSheetItems() const;
    void changePicture();
    void viewPicture();
    VELPhotoBrowser *picGallery() const { return m_picGallery; }

    // Sharing at the same time needs a bound Sina account: the check toggles with one, and opens
    // the authorization without.
    Q_INVOKABLE void touchShareToSina();
    bool isShareToSina() const { return m_shareToSina; }
    // The status that tells Weibo of an uploaded photo: the phrase, the quoted title and the text,
    // its first 140 characters.
    static QString sinaStatusText(const QString &eventTitle, const QString &text);
    SinaweiboSharingRequest *sinaRequest() const { return m_sinaRequest.get(); }

    // Title, share check.
    static QStringList texts();

    void imagePickerDidPick(VELImagePickerController *picker, const QString &path,
                            bool fromCamera) override;
    void imagePickerDidCancel(VELImagePickerController *picker) override;
    int numberOfPhotosInPhotoBrowser(VELPhotoBrowser *) override { return m_picture ? 1 : 0; }
    VELBrowserPhoto photoBrowserPhotoAtIndex(VELPhotoBrowser *, int) override;
    void authorizationDidFinish(SharingAuthorization *authorization) override;
    void authorizationDidFailWithError(SharingAuthorization *authorization,
                                       const std::optional<VELError> &error) override;
    void sharingRequestDidFinish(SharingRequest *request) override;
    void sharingRequestDidFailWithError(SharingRequest *request, const VELError &error) override;

signals:
    void textChanged();
    void progressChanged();
    void pictureChanged();
    void shareToSinaChanged();
    // The photo is in the album; the screen is done.
    void posted();

protected:
    void viewDidAppear() override;

private:
    void setShareToSina(bool share);
    void shareToSinaweibo(const QString &imageUrl);
    void launchPicker(VELImagePickerController::SourceType source);
    void dismissPicker(VELImagePickerController *picker);
    void pictureRead(VELImagePickerController *picker, const std::optional<PickedPicture> &read,
                     const QString &error);
    void uploaded(VELHttpRequest &request);
    void setProgress(qreal progress);

    VELEventPtr m_event;
    std::optional<PickedPicture> m_picture;
    QImage m_thumbImage;
    QString m_text;
    qreal m_progress = 0;
    VELHttpRequest::Ptr m_request;
    QPointer<VELImagePickerController> m_imagePicker;
    QPointer<VELAlert> m_pictureSheet;
    QPointer<VELPhotoBrowser> m_picGallery;
    bool m_shareToSina = false;
    std::unique_ptr<SinaweiboSharingRequest> m_sinaRequest;
};
