#pragma once

#include "TicketsDataSource.h"

#include "discovery/EventsDataSource.h"
#include "discovery/PagedListLoader.h"
#include "discovery/ParticipatedEventsDataSource.h"
#include "discovery/ScrollViewControllerProtocol.h"
#include "discovery/VELSegmentedControl.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELTableView.h"

#include <array>

// The third tab: the user's participated events (upcoming, then past under "已过期"), wished
// events and bought tickets, one list at a time under three segments in the navigation bar. A list
// loads when first shown and again after a wish or participation changed, a login, or a push
// about an event; each keeps its last page for when the service cannot be reached.
class MyEventsController : public EVBaseViewController,
                           public VELSegmentedControlDelegate,
                           public ScrollViewControllerProtocol
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(VELSegmentedControl *segmentedControl READ segmentedControl CONSTANT)
    Q_PROPERTY(VELTableView *participantListView READ participantListView CONSTANT)
    Q_PROPERTY(VELTableView *wishingListView READ wishingListView CONSTANT)
    Q_PROPERTY(VELTableView *ticketsListView READ ticketsListView CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY listChanged)
    Q_PROPERTY(bool listVisible READ isListVisible NOTIFY listChanged)

public:
    enum Segment { Participated, Wished, Tickets };
    Q_ENUM(Segment)
    static constexpr int kSegmentedTag = 10001;

    explicit MyEventsController(QObject *parent = nullptr);
    ~MyEventsController() override;

    VELSegmentedControl *segmentedControl() { return m_segmentedControl; }
    VELTableView *participantListView() { return &m_lists[Participated]; }
    VELTableView *wishingListView() { return &m_lists[Wished]; }
    VELTableView *ticketsListView() { return &m_lists[Tickets]; }
    ParticipatedEventsDataSource *participantDataSource() { return &m_participantDataSource; }
    EventsDataSource *wishingDataSource() { return &m_wishingDataSource; }
    TicketsDataSource *ticketsDataSource() { return &m_ticketsDataSource; }
    PullRefreshDataSource *dataSourceOf(int segment);

    int selectedIndex() const { return m_selectedIndex; }
    bool isListVisible() const { return m_listShown.at(m_selectedIndex); }
    bool isNeedRefresh(int segment) const { return m_needRefresh.at(segment); }
    VELHttpRequest::Ptr currentRequest() const;

    using EVBaseViewController::startLoading;
    using EVBaseViewController::stopLoading;

    VELScrollView *listView() override { return &m_lists[m_selectedIndex]; }
    void loadData() override;
    void loadMorePage() override;
    void updateUI() override;

    // Opens the event of a push notification, loading the participated list first when the
    // event is not in it.
    Q_INVOKABLE void enterFromNotificationWithEventId(const QString &eventId);

    VELButton *buttonFor(VELSegmentedControl *control, int index) override;
    void touchDownAtSegmentIndex(VELSegmentedControl *control, int index) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;

signals:
    void listChanged();

private:
    void showSegment();
    void setControlsEnabled(bool enabled);
    void loginFinished();
    void logoutFinished();
    // Empties the rows and the stored pages of every list, and stops their loads.
    void forgetLists();
    void changeEventStatus(const QVariantMap &userInfo);
    void markForRefresh(const QString &status);
    void restoreSnapshot(int segment);
    bool pushEvent(const QString &eventId);
    void gotoSettings();

    VELSegmentedControl *m_segmentedControl = nullptr;
    QStringList m_segmentedTitles;
    std::array<VELTableView, 3> m_lists;
    ParticipatedEventsDataSource m_participantDataSource{ this };
    EventsDataSource m_wishingDataSource{ this };
    TicketsDataSource m_ticketsDataSource{ this };
    std::array<std::unique_ptr<PagedListLoader>, 3> m_loaders;
    std::array<bool, 3> m_needRefresh{ true, true, true };
    // Each list's marks so far, and how many of them its load on the way was asked after: a
    // mark that comes during a load is still owed once that load is in.
    std::array<int, 3> m_marks{};
    std::array<int, 3> m_marksAsked{};
    int m_selectedIndex = Participated;
    // Whether each list showed rows when it was last refreshed.
    std::array<bool, 3> m_listShown{};
    // The user whose rows and stored pages these are.
    qint64 m_listsUserId = 0;
    // The event of a push, opened once the participated list has loaded.
    QString m_pendingEventId;
};
