#pragma once

#include "PickedPicture.h"

#include "api/VELEvent.h"
#include "api/VELHttpRequest.h"
#include "shell/EVBaseViewController.h"

#include <optional>

// The upload screen of an event's album: one picked picture, a text of at most 140 characters,
// and the upload with its progress in place of the title.
class PhotoPostController : public EVBaseViewController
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

public:
    static constexpr int kMaxLength = 140;
    static constexpr int kCounterFrom = 100;
    static inline const QString kPage = QStringLiteral("EventPhotoPostPage");

    explicit PhotoPostController(QObject *parent = nullptr);
    ~PhotoPostController() override;

    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event) { m_event = event; }
    const std::optional<PickedPicture> &picture() const { return m_picture; }
    void setPicture(const PickedPicture &picture) { m_picture = picture; }

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Characters as a reader counts them (a character outside the basic plane is one).
    int textLength() const;
    bool isCounterVisible() const { return textLength() >= kCounterFrom; }
    QString counterText() const { return QString::number(kMaxLength - textLength()); }
    bool isCounterOverLimit() const { return textLength() > kMaxLength; }

    // 0 … 1 while an upload runs.
    qreal progress() const { return m_progress; }
    bool isUploading() const { return bool(m_request); }
    VELHttpRequest::Ptr currentRequest() const { return m_request; }

    // Uploads the picture with the text to the event's album; nothing without an album.
    void post();

signals:
    void textChanged();
    void progressChanged();
    // The photo is in the album; the screen is done.
    void posted();

private:
    void uploaded(VELHttpRequest &request);
    void setProgress(qreal progress);

    VELEventPtr m_event;
    std::optional<PickedPicture> m_picture;
    QString m_text;
    qreal m_progress = 0;
    VELHttpRequest::Ptr m_request;
};
