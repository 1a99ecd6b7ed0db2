#pragma once

#include "api/VELEvent.h"
#include "api/VELHttpRequest.h"
#include "discovery/ScrollRefreshDataSource.h"
#include "shell/LoginGate.h"
#include "shell/VELPhotoBrowser.h"

#include <QPointer>

// The photo strip of an event: an add-photo item, then the event's photos in their pages; the
// full-screen galleries of the poster and of the photos; the start of an upload.
class EventPhotosDataSource : public ScrollRefreshDataSource, public VELPhotoBrowserDelegate
{
    Q_OBJECT

public:
    enum PhotoRole { IconUrlRole = SectionRole + 1, PlaceholderRole, AddPhotoRole };

    static constexpr qreal kRowHeight = 64;
    static inline const QString kDetailPage = QStringLiteral("EventDetailPage");

    explicit EventPhotosDataSource(ScrollViewControllerProtocol *controller,
                                   QObject *parent = nullptr);
    ~EventPhotosDataSource() override;

    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event) { m_event = event; }
    QString picURL() const { return m_picURL; }
    void setPicURL(const QString &url) { m_picURL = url; }
    qint64 totalIndex() const { return m_totalIndex; }
    void setTotalIndex(qint64 total);

    // The poster alone, and the photos from the one at `index`; ignored while one fades in.
    void displayPicGallery();
    void displayBigGallery(int index);
    VELPhotoBrowser *picGallery() const { return m_picGallery; }
    VELPhotoBrowser *bigGallery() const { return m_bigGallery; }
    bool isOnTransition() const { return m_onTransition; }
    void reloadBigGallery();

    // An upload: a login first, then a participation, then the picker.
    void tryToLaunchCamare();
    VELHttpRequest::Ptr participateRequest() const { return m_participateRequest; }

    void setDataArray(const QList<VELObjectPtr> &rows) override;
    void appendObjects(const QList<VELObjectPtr> &rows) override;
    int numberOfRowsInSection(int section) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    qreal heightForRow(VELTableView *, int) override { return kRowHeight; }
    void didSelectRow(VELTableView *, int row) override;

    int numberOfPhotosInPhotoBrowser(VELPhotoBrowser *browser) override;
    VELBrowserPhoto photoBrowserPhotoAtIndex(VELPhotoBrowser *browser, int index) override;
    void photoBrowserDidShowPhotoAtIndex(VELPhotoBrowser *browser, int index) override;

private:
    EVBaseViewController *screen() const;
    bool pushGallery(VELPhotoBrowser *gallery);
    // The next page, when the photo at `index` is the last one loaded and there is one.
    void loadMoreAfter(int index);
    void participateThenPick();
    void participationReplied(const VELHttpRequest &request, const VELEventPtr &event);

    VELEventPtr m_event;
    QString m_picURL;
    qint64 m_totalIndex = 0;
    QPointer<VELPhotoBrowser> m_picGallery;
    QPointer<VELPhotoBrowser> m_bigGallery;
    bool m_onTransition = false;
    VELHttpRequest::Ptr m_participateRequest;
    LoginGate m_loginGate;
};
