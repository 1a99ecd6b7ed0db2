/*
 * Copies the delegate's photos into a list model for QML and keeps the shown index and the title
 * in step with them. reloadData reads every photo again, then inserts only the new tail rows,
 * resets the model, or leaves it alone, before clamping the index. The nested Model reads m_photos
 * directly, so the list may change only between its begin and end calls.
 */
#include "VELPhotoBrowser.h"

class VELPhotoBrowser::Model : public QAbstractListModel
{
public:
    explicit Model(VELPhotoBrowser *browser) : QAbstractListModel(browser), m_browser(browser) { }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_browser->count();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const VELBrowserPhoto &photo = m_browser->m_photos.at(index.row());
        switch (role) {
        case UrlRole: return photo.url;
        case ImageRole: return photo.image;
        case CaptionRole: return photo.caption;
        default: return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return { { UrlRole, "url" }, { ImageRole, "picture" }, { CaptionRole, "caption" } };
    }

    using QAbstractListModel::beginInsertRows;
    using QAbstractListModel::beginResetModel;
    using QAbstractListModel::endInsertRows;
    using QAbstractListModel::endResetModel;

private:
    VELPhotoBrowser *m_browser;
};

VELPhotoBrowser::VELPhotoBrowser(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Shell/PhotoBrowserView.qml")), parent),
      m_model(new Model(this))
{
    setHidesBottomBarWhenPushed(true);
    updateTitle();
}

void VELPhotoBrowser::setDelegate(VELPhotoBrowserDelegate *delegate, QObject *object)
{
    m_delegate = delegate;
    m_delegateObject = object;
}

QAbstractListModel *VELPhotoBrowser::photos()
{
    return m_model;
}

void VELPhotoBrowser::reloadData()
{
    QList<VELBrowserPhoto> photos;
    // A delegate whose object has been destroyed is ignored, which leaves the list empty.
    if (m_delegateObject && m_delegate) {
        const int count = m_delegate->numberOfPhotosInPhotoBrowser(this);
        for (int i = 0; i < count; ++i)
            photos.append(m_delegate->photoBrowserPhotoAtIndex(this, i));
    }
    // An append is a longer list whose first m_photos.size() entries equal the old ones; e.g. 3
    // old and 5 new photos insert rows 3 to 4, keeping the shown photo and the view's position.
    const bool appended = photos.size() > m_photos.size()
            && std::equal(m_photos.cbegin(), m_photos.cend(), photos.cbegin());
    if (appended) {
        m_model->beginInsertRows({}, int(m_photos.size()), int(photos.size()) - 1);
        m_photos = photos;
        m_model->endInsertRows();
    } else if (photos != m_photos) {
        m_model->beginResetModel();
        m_photos = photos;
        m_model->endResetModel();
    }
    // Keeps the index within the loaded photos; with none it becomes 0.
    const int current = qBound(0, m_currentIndex, qMax(0, count() - 1));
    if (current != m_currentIndex) {
        m_currentIndex = current;
        emit currentIndexChanged();
    }
    updateTitle();
}

void VELPhotoBrowser::setTotalCount(qint64 total)
{
    m_total = total;
    updateTitle();
}

void VELPhotoBrowser::setCurrentIndex(int index)
{
    // Indices out of range are ignored, so with no photos nothing can be selected.
    if (index < 0 || index >= count())
        return;
    const bool changed = index != m_currentIndex;
    m_currentIndex = index;
    updateTitle();
    if (changed)
        emit currentIndexChanged();
    // The delegate hears about every accepted index, even one that did not change.
    if (m_delegateObject && m_delegate)
        m_delegate->photoBrowserDidShowPhotoAtIndex(this, index);
}

QString VELPhotoBrowser::countText() const
{
    if (m_photos.isEmpty())
        return {};
    // Shown one-based: index 2 with 10 loaded and a total of 40 reads "3 / 40".
    return QStringLiteral("%1 / %2").arg(m_currentIndex + 1).arg(totalCount());
}
