#include "EventPhotosDataSource.h"

#include "api/VELPhoto.h"
#include "theme/VELSkinKeys.h"

EventPhotosDataSource::EventPhotosDataSource(ScrollViewControllerProtocol *controller,
                                             QObject *parent)
    : ScrollRefreshDataSource(controller, parent)
{ }

void EventPhotosDataSource::setDataArray(const QList<VELObjectPtr> &rows)
{
    beginResetModel();
    m_dataArray = rows;
    endResetModel();
}

void EventPhotosDataSource::appendObjects(const QList<VELObjectPtr> &rows)
{
    if (rows.isEmpty())
        return;
    // Row 0 is the add-photo item, so photo i is row i + 1.
    const int first = int(m_dataArray.size()) + 1;
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_dataArray.append(rows);
    endInsertRows();
}

int EventPhotosDataSource::numberOfRowsInSection(int section) const
{
    return section == 0 ? int(m_dataArray.size()) + 1 : 0;
}

int EventPhotosDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_dataArray.size()) + 1;
}

QVariant EventPhotosDataSource::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const auto photo
            = row > 0 ? std::dynamic_pointer_cast<VELPhoto>(m_dataArray.at(row - 1)) : nullptr;
    switch (role) {
    case RecordRole: return row > 0 ? QVariant::fromValue(m_dataArray.at(row - 1)) : QVariant();
    case SectionRole: return QStringLiteral("0");
    case IconUrlRole: return photo ? photo->icon() : QString();
    case PlaceholderRole:
        return QString(QStringLiteral("image://skin/")
                       + (row == 0 ? kImageBGAddpicButtonKey : kImageHolderSquareKey));
    case AddPhotoRole: return row == 0;
    default: return {};
    }
}

QHash<int, QByteArray> EventPhotosDataSource::roleNames() const
{
    QHash<int, QByteArray> names = ScrollRefreshDataSource::roleNames();
    names.insert(IconUrlRole, "iconUrl");
    names.insert(PlaceholderRole, "placeholder");
    names.insert(AddPhotoRole, "addPhoto");
    return names;
}
