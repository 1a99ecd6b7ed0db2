/*
 * Runs the three lists of the user's events screen (participated, wished and tickets) with one
 * paged loader per segment, showing only the selected one. Each loader's page handler stores the
 * page text as a snapshot, and a failed load falls back to that snapshot while the list is empty.
 * Status-change notifications mark the affected lists through per-list counters, so a first page
 * asked for before a later mark leaves its list marked. Login as another user and logout empty all
 * lists; a push notification opens a participated event, loading that list first when the event is
 * not in it.
 */
#include "MyEventsController.h"

#include "api/VELEventArray.h"
#include "api/VELService.h"
#include "api/VELTicketArray.h"
#include "api/VelariQueryEvent.h"
#include "api/VelariQueryPeople.h"
#include "discovery/VELDateUtils.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "theme/VELSkinKeys.h"

namespace {

const QString kPage = QStringLiteral("MyEventsPage");

QString userId()
{
    return QString::number(AppContext::sharedInstance().userId());
}

// Where each list keeps its last page.
struct Snapshot
{
    QString (*read)();
    bool (*save)(const QString &);
};

// Indexed by segment, in the order Participated, Wished, Tickets.
const Snapshot kSnapshots[] = {
    { &VELFileCache::myParticipateEventsFileStr, &VELFileCache::saveMyParticipateEventsFileStr },
    { &VELFileCache::myWishEventsFileStr, &VELFileCache::saveMyWishEventsFileStr },
    { &VELFileCache::myTicketsFileStr, &VELFileCache::saveMyTicketsFileStr },
};

std::optional<DataSource::PagedRecord> readPage(int segment, const QString &text)
{
    // Ticket pages are read as tickets and the other two lists as events.
    return segment == MyEventsController::Tickets
            ? DataSource::PagedRecord::read<VELTicketArray>(text)
            : DataSource::PagedRecord::read<VELEventArray>(text);
}

} // namespace

MyEventsController::MyEventsController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Event/MyEventsView.qml")), parent),
      m_segmentedTitles{ LocalizedStrings::text("lsParticipantEvents"),
                         LocalizedStrings::text("lsWishingEvents"),
                         LocalizedStrings::text("lsTickts") }
{
    setTitleViewSource(QUrl(QStringLiteral("qrc:/Velari/Event/MyEventsNavigationBar.qml")));
    m_segmentedControl = new VELSegmentedControl(3, QSizeF(65, 30), kImageSegmentedDiverKey, 1,
                                                 kSegmentedTag, this, this);
    for (int segment = Participated; segment <= Tickets; ++segment) {
        PullRefreshDataSource *source = dataSourceOf(segment);
        m_lists[segment].setDataSource(source);
        m_lists[segment].setTableDelegate(source, source);
        const auto query = [this, segment](std::optional<qint64> start) {
            // Only a first page replaces the list and so settles the marks made before it.
            if (!start)
                m_marksAsked[segment] = m_marks[segment];
            switch (segment) {
            case Participated:
                return VelariQueryEvent::queryForParticipatedEventsByPeopleUid(
                        userId(), start, QStringLiteral("ongoing"));
            case Wished: return VelariQueryEvent::queryForWishedEventsByPeopleUid(userId(), start);
            default: return VelariQueryPeople::queryForMyTickets();
            }
        };
        m_loaders[segment] = std::make_unique<PagedListLoader>(
                this, source, query,
                [segment](const QString &text) { return readPage(segment, text); });
        m_loaders[segment]->setPageHandler([this, segment](const QString &text,
                                                           const DataSource::PagedRecord &,
                                                           bool appended) {
            // The wished list is re-sorted after every page, appended or not.
            if (segment == Wished)
                m_wishingDataSource.setDataArray(
                        VELDateUtils::sortedEvents(m_wishingDataSource.dataArray()));
            // The raw reply text is stored, so restoreSnapshot later parses it again with
            // readPage.
            kSnapshots[segment].save(text);
            if (!appended)
                m_needRefresh[segment] = m_marks[segment] != m_marksAsked[segment];
            // Records whose user the lists belong to, which loginFinished compares against.
            m_listsUserId = AppContext::sharedInstance().userId();
        });
        // A failed load of any page falls back to the stored page, which restoreSnapshot applies
        // only to an empty list.
        m_loaders[segment]->setErrorHandler([this, segment] { restoreSnapshot(segment); });
    }
    m_loaders[Participated]->setFinishedHandler([this] {
        // std::exchange clears the waiting id before the push, so it is tried once, whether or not
        // the event is found.
        if (!m_pendingEventId.isEmpty())
            pushEvent(std::exchange(m_pendingEventId, QString()));
    });
    // Heard from the start, not only once the view is loaded: a logout or a change of user
    // before the tab was ever shown must not leave the previous user's pages behind.
    m_listsUserId = AppContext::sharedInstance().userId();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kNotificationLoginFinishedKey,
                       [this](const auto &) { loginFinished(); });
    center.addObserver(this, kNotificationLogoutFinishedKey,
                       [this](const auto &) { logoutFinished(); });
    center.addObserver(this, kNotificationChangeEventStatusKey,
                       [this](const Notification &note) { changeEventStatus(note.userInfo); });
}

MyEventsController::~MyEventsController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

PullRefreshDataSource *MyEventsController::dataSourceOf(int segment)
{
    switch (segment) {
    case Participated: return &m_participantDataSource;
    case Wished: return &m_wishingDataSource;
    default: return &m_ticketsDataSource;
    }
}

VELHttpRequest::Ptr MyEventsController::currentRequest() const
{
    // Only the selected list's request is reported.
    return m_loaders[m_selectedIndex]->currentRequest();
}

VELButton *MyEventsController::buttonFor(VELSegmentedControl *, int index)
{
    return VELSegmentedControl::navigationBarButton(index, 3, m_segmentedTitles.value(index),
                                                    QSizeF(65, 30));
}

void MyEventsController::viewDidLoad()
{
    setTitle(LocalizedStrings::text("lsMyEvents"));
    addRightButtonWithImage(kImageNavbarSettingButtonKey, [this] { gotoSettings(); });
    // Every list is marked until a load of it succeeds: a first load that fails is tried again
    // when the list shows next.
    m_needRefresh = { true, true, true };
    // Only the participated list loads here; the others stay marked and load when their segment is
    // shown.
    if (VELService::sharedInstance().isValid()) {
        m_loaders[Participated]->loadData();
        startLoading();
    }
}

void MyEventsController::viewDidAppear()
{
    const bool loggedIn = VELService::sharedInstance().isValid();
    setControlsEnabled(loggedIn);
    // Logged out, the controls are disabled and the login screen is shown, and the segment is
    // still shown so its empty tip appears.
    if (!loggedIn)
        showLoginControllerBackToHotWhenDismiss(true);
    showSegment();
}

void MyEventsController::setControlsEnabled(bool enabled)
{
    m_segmentedControl->setEnable(enabled);
    setRightButtonEnabled(enabled);
}

void MyEventsController::gotoSettings()
{
    NavigationController *navigation = navigationController();
    EVBaseViewController *settings = EVControllerFactory::sharedInstance().settingsController();
    // A settings controller made while there is no navigation stack is deleted.
    if (!navigation || !settings) {
        delete settings;
        return;
    }
    settings->setHidesBottomBarWhenPushed(true);
    navigation->push(settings, true);
    VELEventLogger::event(kPage, QStringLiteral("SettingsButton"));
}

void MyEventsController::touchDownAtSegmentIndex(VELSegmentedControl *, int index)
{
    // Reselecting the current segment or an index outside the three does nothing, which also keeps
    // the labels lookup below in range.
    if (index == m_selectedIndex || index < Participated || index > Tickets)
        return;
    // The list left keeps its refresh flag: its reply never comes, so it loads when next shown.
    // A push waiting for the participated list is given up with it: the user has moved on.
    m_loaders[m_selectedIndex]->abandon();
    if (m_selectedIndex == Participated)
        m_pendingEventId.clear();
    stopLoading();
    m_selectedIndex = index;
    emit listChanged();
    showSegment();
    static const QString labels[]
            = { QStringLiteral("ParticipatedClick"), QStringLiteral("WishedClick"),
                QStringLiteral("MyTicketClick") };
    VELEventLogger::event(kPage, labels[index]);
}

void MyEventsController::showSegment()
{
    removeNoDataTip();
    const int segment = m_selectedIndex;
    // A list loads only when it is marked, the login is valid and it is not already loading.
    if (m_needRefresh[segment] && VELService::sharedInstance().isValid()
        && !m_loaders[segment]->isLoading()) {
        m_loaders[segment]->loadData();
        startLoading();
    }
    // The tip and list state are refreshed only while no load is running for the list.
    if (!m_loaders[segment]->isLoading())
        updateUI();
}

void MyEventsController::loadData()
{
    m_loaders[m_selectedIndex]->loadData();
}

void MyEventsController::loadMorePage()
{
    // The ticket list comes whole: there is no further page to ask for.
    if (m_selectedIndex == Tickets)
        m_loaders[Tickets]->finishWithoutLoading();
    else
        m_loaders[m_selectedIndex]->loadMorePage();
}

void MyEventsController::updateUI()
{
    const bool hasRows = dataSourceOf(m_selectedIndex)->rowCount() > 0;
    if (hasRows) {
        removeNoDataTip();
    } else {
        // Tickets have their own empty text.
        noDataTipView()->setText(
                LocalizedStrings::text(m_selectedIndex == Tickets ? "lsNoTicket" : "lsNoData"));
        addNoDataTip();
    }
    // listChanged is emitted only when the selected list turns from empty to filled or back.
    if (m_listShown[m_selectedIndex] != hasRows) {
        m_listShown[m_selectedIndex] = hasRows;
        emit listChanged();
    }
}

void MyEventsController::restoreSnapshot(int segment)
{
    PullRefreshDataSource *source = dataSourceOf(segment);
    if (source->rowCount() > 0)
        return;
    if (const auto stored = readPage(segment, kSnapshots[segment].read())) {
        source->setDataArray(stored->items);
        source->setNextStart(stored->total);
    }
}

// Status changes, login, logout

void MyEventsController::markForRefresh(const QString &status)
{
    // Only the participated and wished statuses map to a list; a status change never marks the
    // tickets.
    const int segment = status == VELEvent::kParticipatedStatus ? Participated
            : status == VELEvent::kWishedStatus                 ? Wished
                                                                : -1;
    if (segment < 0)
        return;
    m_needRefresh[segment] = true;
    ++m_marks[segment];
}

void MyEventsController::changeEventStatus(const QVariantMap &userInfo)
{
    // Both the old and the new status are marked, so a move from wished to participated marks both
    // lists.
    markForRefresh(userInfo.value(kOldEventStatusKey).toString());
    markForRefresh(userInfo.value(kNewEventStatusKey).toString());
    // Only a visible screen reloads at once; otherwise the flags wait for the next showSegment.
    if (isViewLoaded() && isViewVisible())
        showSegment();
}

void MyEventsController::loginFinished()
{
    // The context is refreshed before the user id is read, so a login as someone else is seen and
    // the previous lists are emptied.
    AppContext::sharedInstance().updateContext();
    if (const qint64 user = AppContext::sharedInstance().userId(); user != m_listsUserId) {
        forgetLists();
        m_listsUserId = user;
    }
    // Every list is marked, even for the same user, so each reloads when next shown.
    m_needRefresh = { true, true, true };
    if (isViewLoaded())
        showSegment();
    setControlsEnabled(true);
}

void MyEventsController::logoutFinished()
{
    AppContext::sharedInstance().updateContext();
    setControlsEnabled(false);
    forgetLists();
    m_listsUserId = 0;
    if (isViewLoaded()) {
        // Only a loaded view has an indicator and a tip to update.
        stopLoading();
        updateUI();
    }
}

void MyEventsController::forgetLists()
{
    // Nothing of the user who left may show, nor arrive late for the next one.
    for (int segment = Participated; segment <= Tickets; ++segment) {
        m_loaders[segment]->abandon();
        dataSourceOf(segment)->setDataArray({});
        // Each stored page is overwritten with empty text as well as its list emptied.
        kSnapshots[segment].save(QString());
    }
    m_pendingEventId.clear();
}

// Push notifications

bool MyEventsController::pushEvent(const QString &eventId)
{
    // Only the participated list is searched, by identifier, among rows that are events.
    const QList<VELObjectPtr> rows = m_participantDataSource.dataArray();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const VELObjectPtr &row) {
        const auto *event = dynamic_cast<const VELEvent *>(row.get());
        return event && event->identifier() == eventId;
    });
    NavigationController *navigation = navigationController();
    // Not found or no navigation stack gives false so the caller can load the list and try again.
    if (found == rows.end() || !navigation)
        return false;
    EVBaseViewController *detail = EVControllerFactory::sharedInstance().eventControllerWithEvent(
            std::dynamic_pointer_cast<VELEvent>(*found));
    if (!detail)
        return false;
    detail->setHidesBottomBarWhenPushed(true);
    // Pushed without animation.
    navigation->push(detail, false);
    return true;
}

void MyEventsController::enterFromNotificationWithEventId(const QString &eventId)
{
    // Logged out, the login screen is up and there is no list of the user's to look in.
    if (eventId.isEmpty() || !VELService::sharedInstance().isValid() || pushEvent(eventId))
        return;
    // The id waits while the participated list reloads; the finished handler of that loader pushes
    // it if the event is then in the list.
    m_pendingEventId = eventId;
    m_loaders[Participated]->loadData();
    startLoading();
}
