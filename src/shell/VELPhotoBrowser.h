#pragma once

#include "EVBaseViewController.h"

#include <QAbstractListModel>
#include <QImage>
#include <QPointer>

class VELPhotoBrowser;

// One photo of a browser: a picture URL or a picture in memory, and its caption.
struct VELBrowserPhoto
{
    QString url;
    QImage image;
    QString caption;
    bool operator==(const VELBrowserPhoto &other) const
    {
        return url == other.url && image.cacheKey() == other.image.cacheKey()
                && caption == other.caption;
    }
};

// Whoever owns the photos: how many, which, and which one the user is looking at.
class VELPhotoBrowserDelegate
{
public:
    virtual ~VELPhotoBrowserDelegate() = default;
    virtual int numberOfPhotosInPhotoBrowser(VELPhotoBrowser *browser) = 0;
    virtual VELBrowserPhoto photoBrowserPhotoAtIndex(VELPhotoBrowser *browser, int index) = 0;
    virtual void photoBrowserDidShowPhotoAtIndex(VELPhotoBrowser *, int /*index*/) { }
};

// A full-screen gallery: photos side by side to swipe through, the one shown with its caption
// and "n / total" in the title, the total being what the owner says (more than are loaded).
class VELPhotoBrowser : public EVBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that shows photos")
    Q_PROPERTY(QAbstractListModel *photos READ photos CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY currentIndexChanged)

public:
    enum Role { UrlRole = Qt::UserRole + 1, ImageRole, CaptionRole };

    explicit VELPhotoBrowser(QObject *parent = nullptr);

    // Not owned; forgotten when its object goes.
    void setDelegate(VELPhotoBrowserDelegate *delegate, QObject *object);
    // Reads the photos again from the delegate; photos added at the end keep the one shown.
    void reloadData();
    // The count the title gives; never less than the photos loaded.
    void setTotalCount(qint64 total);
    qint64 totalCount() const { return qMax<qint64>(m_total, m_photos.size()); }

    QAbstractListModel *photos();
    int count() const { return int(m_photos.size()); }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QString caption() const { return m_photos.value(m_currentIndex).caption; }
    // "n / total".
    QString countText() const;

signals:
    void currentIndexChanged();

private:
    class Model;
    void updateTitle() { setTitle(countText()); }

    VELPhotoBrowserDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    QList<VELBrowserPhoto> m_photos;
    qint64 m_total = 0;
    int m_currentIndex = 0;
    Model *m_model = nullptr;
};
