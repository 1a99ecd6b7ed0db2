/*
 * Feeds the event's photo strip as a list model whose row 0 is the add-photo item and row i + 1 is
 * the i-th loaded photo, and acts as delegate for the two full-screen galleries it pushes.
 * Selecting a photo opens the photo gallery at it and, like showing the last loaded photo inside
 * that gallery, asks for the next page. Selecting row 0 starts an upload: without a valid login
 * the login gate opens, an event not yet joined is first joined by a request, and then the image
 * picker is shown. m_onTransition blocks a second gallery while one fades in.
 */
#include "EventPhotosDataSource.h"

#include "CalendarView.h"
#include "EventController.h"
#include "PhotoPostController.h"

#include "api/VELAtomEntry.h"
#include "api/VELPhoto.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/VELDateUtils.h"
#include "platform/LocalizedStrings.h"
#include "shell/NavigationController.h"
#include "stat/VELEventLogger.h"
#include "theme/VELSkinKeys.h"

#include <QTimer>

EventPhotosDataSource::EventPhotosDataSource(ScrollViewControllerProtocol *controller,
                                             QObject *parent)
    : ScrollRefreshDataSource(controller, parent)
{ }

// A participation on its way is not cancelled with the screen: the service may have made it
// already, and the record and the other lists must learn it.
EventPhotosDataSource::~EventPhotosDataSource() = default;

EVBaseViewController *EventPhotosDataSource::screen() const
{
    // Null when the controller is not an EVBaseViewController; callers then skip their screen
    // work.
    return dynamic_cast<EVBaseViewController *>(controller());
}

void EventPhotosDataSource::setTotalIndex(qint64 total)
{
    m_totalIndex = total;
    // An open photo gallery is told the new total at once so its count stays current.
    if (m_bigGallery)
        m_bigGallery->setTotalCount(total);
}

void EventPhotosDataSource::didSelectRow(VELTableView *, int row)
{
    if (row == 0) {
        tryToLaunchCamare();
        return;
    }
    // Row r shows photo r - 1, so the gallery index and the page check both use that offset.
    displayBigGallery(row - 1);
    loadMoreAfter(row - 1);
}

void EventPhotosDataSource::loadMoreAfter(int index)
{
    // Only the last loaded photo triggers a page, and never while one is loading, so repeated
    // selections of it do not start a second load.
    if (index == m_dataArray.size() - 1 && hasNextPage() && !isLoadMoreLoading())
        startLoadMoreLoading();
}

// Galleries

bool EventPhotosDataSource::pushGallery(VELPhotoBrowser *gallery)
{
    EVBaseViewController *owner = screen();
    NavigationController *navigation = owner ? owner->navigationController() : nullptr;
    // Without a navigation stack the gallery is deleted; the QPointer already set to it then reads
    // null.
    if (!navigation) {
        delete gallery;
        return false;
    }
    gallery->setDelegate(this, this);
    gallery->reloadData();
    // The timer is owned by this object, so it cannot clear the flag after this source is
    // destroyed.
    m_onTransition = true;
    navigation->push(gallery, NavigationController::Transition::Fade);
    QTimer::singleShot(NavigationController::kTransitionMilliseconds, this,
                       [this] { m_onTransition = false; });
    return true;
}

void EventPhotosDataSource::displayPicGallery()
{
    // There is nothing to show without a poster URL.
    if (m_onTransition || m_picURL.isEmpty())
        return;
    auto *gallery = new VELPhotoBrowser;
    // Stored before the push so the reloadData inside pushGallery already recognises it as the
    // poster gallery and asks for one photo.
    m_picGallery = gallery;
    if (pushGallery(gallery))
        VELEventLogger::event(kDetailPage, QStringLiteral("ShowPicture"));
}

void EventPhotosDataSource::displayBigGallery(int index)
{
    if (m_onTransition || index < 0 || index >= m_dataArray.size())
        return;
    auto *gallery = new VELPhotoBrowser;
    // Set, with its total, before the push so the delegate calls made by its first reload are
    // answered from the photos.
    m_bigGallery = gallery;
    gallery->setTotalCount(m_totalIndex);
    if (!pushGallery(gallery))
        return;
    // The starting photo is set only after the push has reloaded the gallery.
    gallery->setCurrentIndex(index);
    VELEventLogger::event(kDetailPage, QStringLiteral("ShowPhotos"));
}

void EventPhotosDataSource::reloadBigGallery()
{
    if (!m_bigGallery)
        return;
    m_bigGallery->setTotalCount(m_totalIndex);
    m_bigGallery->reloadData();
}

int EventPhotosDataSource::numberOfPhotosInPhotoBrowser(VELPhotoBrowser *browser)
{
    // Any browser other than the poster gallery is answered from the loaded photos.
    return browser == m_picGallery ? 1 : int(m_dataArray.size());
}

VELBrowserPhoto EventPhotosDataSource::photoBrowserPhotoAtIndex(VELPhotoBrowser *browser, int index)
{
    if (browser == m_picGallery)
        return { m_picURL, {}, LocalizedStrings::text("lsPictureTitle") };
    // QList::value gives a null pointer for an index out of range, so an unloaded index yields an
    // empty photo.
    const auto photo = std::dynamic_pointer_cast<VELPhoto>(m_dataArray.value(index));
    return photo ? VELBrowserPhoto{ photo->image(), {}, photo->desc() } : VELBrowserPhoto{};
}

void EventPhotosDataSource::photoBrowserDidShowPhotoAtIndex(VELPhotoBrowser *browser, int index)
{
    // Only the photo gallery pages; showing the poster never loads more.
    if (browser == m_bigGallery)
        loadMoreAfter(index);
}

// Upload

void EventPhotosDataSource::tryToLaunchCamare()
{
    if (!m_event)
        return;
    // Without a valid login the gate is opened and, once it succeeds, the detail screen resumes
    // the upload; this path needs the controller to be an EventController.
    if (!VELService::sharedInstance().isValid()) {
        auto *detail = dynamic_cast<EventController *>(controller());
        if (!detail)
            return;
        m_loginGate.open([detail] { detail->loginVelariSuccessForPostPhoto(); });
        return;
    }
    // Already a participant, so the picker opens at once without a request.
    if (m_event->status() == VELEvent::kParticipatedStatus) {
        PhotoPostController::showImagePickerWithEvent(m_event);
        VELEventLogger::event(PhotoPostController::kPage, QStringLiteral("StartPostPhoto"));
        return;
    }
    participateThenPick();
}

void EventPhotosDataSource::participateThenPick()
{
    // A participation already under way absorbs repeated taps.
    if (m_participateRequest)
        return;
    // The service takes the day only for a one-day event; otherwise the user picks it later.
    std::optional<QString> day;
    QString body;
    // An event VELDateUtils deems one day sends an entry with participate_date set to its begin
    // time string; any other event sends an empty body.
    if (VELDateUtils::isOneDayWithBeginTime(m_event->beginTime(), m_event->endTime())) {
        day = m_event->beginTimeStr();
        VELAtomEntry entry;
        entry.addAttribute(QStringLiteral("participate_date"), *day);
        body = QString::fromUtf8(entry.toXml());
    }
    // The loading indicator stays on until participationReplied stops it.
    if (controller())
        controller()->startLoading();
    // The callback holds the event itself but only a QPointer to this source, so the participation
    // still reaches the event after the screen is gone, while the reply to the screen is skipped
    // then.
    m_participateRequest = VELService::sharedInstance().post(
            VelariQueryEvent::queryForParticipateEventById(m_event->identifier()), body,
            [self = QPointer(this), event = m_event, day](VELHttpRequest &request) {
                // The service keeps the day; so does the event, in the form its date field has.
                if (!request.velariError())
                    CalendarView::applyParticipation(
                            event,
                            day ? std::optional(event->beginTime().date().toString(Qt::ISODate))
                                : std::nullopt);
                if (self)
                    self->participationReplied(request, event);
            });
}

void EventPhotosDataSource::participationReplied(const VELHttpRequest &request,
                                                 const VELEventPtr &event)
{
    // Cleared first so a later tap can start a new participation after an error.
    m_participateRequest.reset();
    if (controller())
        controller()->stopLoading();
    if (request.velariError()) {
        if (EVBaseViewController *owner = screen())
            owner->showErrorWithStatus(LocalizedStrings::text("lsPostPhotoForParticipateError"));
        return;
    }
    // The screen is refreshed to show the participation before the picker opens for the event the
    // request was made for.
    if (EVBaseViewController *owner = screen())
        owner->updateUI();
    PhotoPostController::showImagePickerWithEvent(event);
    VELEventLogger::event(PhotoPostController::kPage, QStringLiteral("StartPostPhoto"));
}

// Strip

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
    // With 5 photos loaded, appending 3 inserts rows 6 to 8.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_dataArray.append(rows);
    endInsertRows();
}

int EventPhotosDataSource::numberOfRowsInSection(int section) const
{
    // Always one more than the loaded photos, for the add-photo item, so an empty strip still has
    // row 0.
    return section == 0 ? int(m_dataArray.size()) + 1 : 0;
}

int EventPhotosDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_dataArray.size()) + 1;
}

QVariant EventPhotosDataSource::data(const QModelIndex &index, int role) const
{
    // Invalid and child indexes are rejected, so row lies within 0..number of photos.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const auto photo
            = row > 0 ? std::dynamic_pointer_cast<VELPhoto>(m_dataArray.at(row - 1)) : nullptr;
    switch (role) {
    // Row 0 has no record; a row whose record is not a VELPhoto gives an empty icon URL.
    case RecordRole: return row > 0 ? QVariant::fromValue(m_dataArray.at(row - 1)) : QVariant();
    case SectionRole: return QStringLiteral("0");
    case IconUrlRole: return photo ? photo->icon() : QString();
    case PlaceholderRole:
        // Row 0 shows the add-photo button image and photo rows the square placeholder, both
        // through the skin image provider.
        return QString(QStringLiteral("image://skin/")
                       + (row == 0 ? kImageBGAddpicButtonKey : kImageHolderSquareKey));
    case AddPhotoRole: return row == 0;
    default: return {};
    }
}

QHash<int, QByteArray> EventPhotosDataSource::roleNames() const
{
    // The base roles are kept and the three photo roles are added under the names the QML reads.
    QHash<int, QByteArray> names = ScrollRefreshDataSource::roleNames();
    names.insert(IconUrlRole, "iconUrl");
    names.insert(PlaceholderRole, "placeholder");
    names.insert(AddPhotoRole, "addPhoto");
    return names;
}
