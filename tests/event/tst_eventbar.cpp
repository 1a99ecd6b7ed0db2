#include "StandIn.h"
#include "TestHome.h"
#include "TestServer.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELOAuthService.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "discovery/VELDateUtils.h"
#include "event/EventController.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "stat/VELAnalyticsSDK.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using DayList = QList<QDate>;

namespace {

// Key passed to both findEvent lookups in initTestCase.
const QString kBeijing = QStringLiteral("108288");
// Format of participate_date in records, queries and button titles, e.g. "2026-12-15".
const QString kDay = QStringLiteral("yyyy-MM-dd");

// Builds a record from a dictionary; an invalid begin or end leaves its key out. Extra keys are
// inserted last and so override the defaults, e.g. { "id", m_severalDays } replaces "90001".
VELEventPtr eventFrom(const QDateTime &begin, const QDateTime &end, const QJsonObject &extra = {})
{
    QJsonObject fields{ { "id", "90001" }, { "title", "Several days" } };
    if (begin.isValid())
        fields.insert("begin_time", begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (end.isValid())
        fields.insert("end_time", end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        fields.insert(it.key(), it.value());
    return VELEvent::objectWithDictionary(fields);
}

// What the user sees of one of the bar's buttons.
struct ButtonLook
{
    // Empty image, background or title strings in the expected rows mean the button shows none.
    bool enabled;
    bool hidden;
    QString image;
    QString background;
    QString title;
    // Read from the bar, not the button: 0.5 in the dimmed rows and 1 otherwise.
    qreal labelOpacity;
    // Member-by-member equality; the qreal compares exactly, which holds for the 0.5 and 1 the
    // rows use.
    bool operator==(const ButtonLook &) const = default;
};

// Snapshot of the wish button plus the bar's wish label opacity, compared whole against a
// ButtonLook.
ButtonLook wishLook(EventButtonBarView *bar)
{
    VELButton *button = bar->wishButton();
    return { button->isEnabled(),     button->isHidden(), button->imageKey(),
             button->backgroundKey(), button->title(),    bar->wishLabelOpacity() };
}

// Same snapshot for the participate button and its label.
ButtonLook participateLook(EventButtonBarView *bar)
{
    VELButton *button = bar->participateButton();
    return { button->isEnabled(),     button->isHidden(), button->imageKey(),
             button->backgroundKey(), button->title(),    bar->participateLabelOpacity() };
}

// Failure text for QVERIFY2. It prints the actual look so a mismatch shows which of the six fields
// differs.
QString describe(const ButtonLook &look)
{
    return QStringLiteral("enabled %1 hidden %2 image %3 background %4 title %5 label %6")
            .arg(look.enabled)
            .arg(look.hidden)
            .arg(look.image, look.background, look.title)
            .arg(look.labelOpacity);
}

// Counts every recorded analytics call for the page. Callers compare counts before and after a
// tap, so earlier calls do not matter.
int labelCount(const QString &page)
{
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    return int(std::count_if(calls.begin(), calls.end(),
                             [&page](const auto &call) { return call.name == page; }));
}

// Walks the recorded calls from the newest. It returns the label of the latest call for the page,
// or an empty string when there is none or it had no label.
QString lastLabel(const QString &page)
{
    const auto calls = VELAnalyticsSDK::sharedInstance().calls();
    for (auto it = calls.crbegin(); it != calls.crend(); ++it)
        if (it->name == page)
            return it->label.value_or(QString());
    return QString();
}

} // namespace

// Lets QTest::addColumn<ButtonLook> and QFETCH carry ButtonLook values in the data rows.
Q_DECLARE_METATYPE(ButtonLook)

// The wish and participate bar and its calendar: the rules on fixed records, and every change
// against the service stand-in, which keeps the user's wishes and participations and refuses a
// day outside an event.
class tst_EventBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void availableDays_data();
    void availableDays();
    void barStates_data();
    void barStates();
    void loginGate();
    void wishAndParticipateOverSeveralDays();
    void oneDayEventParticipatesAtOnce();
    void abandonSendsNoDay();
    void dayBeforeTheEventIsRefusedHere();
    void sameDayConfirmSendsNothing();
    void refusedRequestsChangeNothing_data();
    void refusedRequestsChangeNothing();
    void nothingIsSentTwice();
    void replyAfterTheScreenWent();

private:
    bool logIn();
    // The event as the service has it for the user now, after taking back any wish or
    // participation.
    VELEventPtr freshEvent(const QString &id);
    // Raw JSON of the event as the service returns it now, without changing the user's relations;
    // a body that is not a JSON object gives an empty object.
    QJsonObject onService(const QString &id);
    // Whether one of the user's lists ("user_wished" or "user_participated") holds the event.
    bool inUserList(const QString &list, const QString &id);
    EventController *open(const VELEventPtr &event);
    // The requests the stand-in logged, from the n-th on, to the event's wishers or participants.
    QList<QJsonObject> relationRequests(qsizetype from = 0) const;
    // Number of relation requests logged so far; cases store it as the start index for
    // relationRequests.
    qsizetype logged() const { return relationRequests().size(); }

    // Started once in initTestCase with request logging; configureClient points the client at it
    // again in init and after the failure cases.
    StandIn m_service;
    QString m_severalDays; // an event over several days with at least two days still to come
    QString m_oneDay;      // a one-day event tomorrow
    // Recreated in init and reset in cleanup, so each case begins with a new home.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    VELDefaultSkin m_skin;
    // Status and participate-date notifications received since init cleared it; cases check their
    // count and order.
    QList<Notification> m_notes;
};

void tst_EventBar::initTestCase()
{
    QVERIFY2(m_service.startWithRequestLog(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    const QDate today = QDate::currentDate();
    // The last day is taken from the end minus one second, so an event ending at midnight counts
    // the day before. For example, begin Dec 12 10:00 and end Dec 15 00:00 gives last day Dec 14;
    // the event must span two dates and end on or after the day after tomorrow.
    const VELEventPtr severalDays = m_service.findEvent(kBeijing, [today](const VELEvent &event) {
        return event.beginTime().date() < event.endTime().addSecs(-1).date()
                && event.endTime().addSecs(-1).date() >= today.addDays(2);
    });
    // A one-day event that begins tomorrow, as VELDateUtils judges one day.
    const VELEventPtr oneDay = m_service.findEvent(kBeijing, [today](const VELEvent &event) {
        return event.beginTime().date() == today.addDays(1)
                && VELDateUtils::isOneDayWithBeginTime(event.beginTime(), event.endTime());
    });
    // An empty id when nothing matched, so the QVERIFYs below stop the suite instead of
    // dereferencing null.
    m_severalDays = severalDays ? severalDays->identifier() : QString();
    m_oneDay = oneDay ? oneDay->identifier() : QString();
    QVERIFY(!m_severalDays.isEmpty());
    QVERIFY(!m_oneDay.isEmpty());
    // The home made above serves only these lookups; init makes a fresh one for each case.
    m_home.reset();
}

void tst_EventBar::init()
{
    m_home = std::make_unique<TestHome>();
    // Screens read the skin set here; cleanup unsets it.
    EVBaseViewController::setSkin(&m_skin);
    // Forces reachability to WiFi for every case.
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    m_service.configureClient();
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // Registers the "eventController" screen so eventControllerWithEvent in open can build an
    // EventController.
    factory.registerScreen(QStringLiteral("eventController"), [] { return new EventController; });
    // Two plain tabs; open pushes event screens onto the first one.
    m_tabs = std::make_unique<TabBarController>(QList<TabBarController::Tab>{
            { new EVBaseViewController, "A", kImageTabbarHotKey },
            { new EVBaseViewController, "B", kImageTabbarCategoryKey } });
    factory.setTabBarController(m_tabs.get());
    // Cleared before observing, so indexes into m_notes in each case start at zero.
    m_notes.clear();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Both observed names append to m_notes in arrival order, which the cases check note by note.
    for (const QString &name :
         { kNotificationChangeEventStatusKey, kNotificationChangeEventParticipateDateKey })
        center.addObserver(this, name, [this](const Notification &note) { m_notes << note; });
}

void tst_EventBar::cleanup()
{
    // Stops observing first, so notifications posted while screens are torn down are not
    // collected.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The factory is detached before the tabs it points to are destroyed.
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    // Undoes the zone and moment set by the data-driven cases.
    Clock::reset();
    m_home.reset();
    EVBaseViewController::setSkin(nullptr);
}

bool tst_EventBar::logIn()
{
    return m_service.logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026"));
}

QJsonObject tst_EventBar::onService(const QString &id)
{
    // Sends the lookup for the event by id through StandIn::exchange and parses the body of its
    // reply.
    const auto request = StandIn::exchange([&id](auto callback) {
        return VELService::sharedInstance().get(VelariQueryEvent::queryForEventById(id), callback);
    });
    return QJsonDocument::fromJson(request->responseData()).object();
}

VELEventPtr tst_EventBar::freshEvent(const QString &id)
{
    // Takes back any participation, then any wish. The replies are ignored, so this works whether
    // or not the user had either.
    StandIn::exchange([&id](auto callback) {
        return VELService::sharedInstance().deleteResource(
                VelariQueryEvent::queryForParticipateEventById(id), callback);
    });
    StandIn::exchange([&id](auto callback) {
        return VELService::sharedInstance().deleteResource(
                VelariQueryEvent::queryForWishEventById(id), callback);
    });
    return VELEvent::objectWithDictionary(onService(id));
}

bool tst_EventBar::inUserList(const QString &list, const QString &id)
{
    // Pages of ten from start 0 up to 990, at most 100 pages. It returns false at the first empty
    // or unreadable page and true as soon as the id is found.
    for (int start = 0; start < 1000; start += 10) {
        const auto request = StandIn::exchange([&](auto callback) {
            // "~me" is passed as it stands. Only the participated query adds "ongoing".
            const VELQuery query = list == u"user_wished"
                    ? VelariQueryEvent::queryForWishedEventsByPeopleUid(QStringLiteral("~me"),
                                                                        start)
                    : VelariQueryEvent::queryForParticipatedEventsByPeopleUid(
                            QStringLiteral("~me"), start, QStringLiteral("ongoing"));
            return VELService::sharedInstance().get(query, callback);
        });
        const auto page = VELObject::objectWithString<VELEventArray>(request->responseString());
        if (!page || page->objectArray().isEmpty())
            return false;
        for (const VELEventPtr &event : page->objectArray())
            if (event->identifier() == id)
                return true;
    }
    return false;
}

EventController *tst_EventBar::open(const VELEventPtr &event)
{
    // The factory builds the screen from the record, so the screen shares the same event object
    // the cases later watch.
    auto *screen = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(event));
    // Pushed without animation onto the first tab's controller.
    m_tabs->viewControllers().first()->push(screen, false);
    // Loads the view so buttonBarView() and its buttons exist before the first tap.
    screen->loadViewIfNeeded();
    return screen;
}

QList<QJsonObject> tst_EventBar::relationRequests(qsizetype from) const
{
    // Only requests whose path ends in /wishers or /participants count, kept in log order.
    QList<QJsonObject> found;
    for (const QJsonObject &line : m_service.loggedRequests()) {
        const QString path = line.value("path").toString();
        if (path.endsWith(u"/wishers") || path.endsWith(u"/participants"))
            found << line;
    }
    // Drops the first from entries; a from at or past the end gives an empty list.
    return found.mid(from);
}

void tst_EventBar::availableDays_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<DayList>("days");
    // Each row's now is Dec 13 2026 09:00 in its zone unless it sets its own.
    const QString shanghai = QStringLiteral("Asia/Shanghai");
    const QDateTime morning(QDate(2026, 12, 13), QTime(9, 0), QTimeZone(shanghai.toLatin1()));
    // Marking starts at today, not at the begin day of Dec 12.
    QTest::newRow("began yesterday, ends tomorrow")
            << shanghai << morning << "2026-12-12 10:00:00"
            << "2026-12-14 18:00:00" << DayList{ QDate(2026, 12, 13), QDate(2026, 12, 14) };
    // The last day may be today itself.
    QTest::newRow("ends today") << shanghai << morning << "2026-12-10 10:00:00"
                                << "2026-12-13 18:00:00" << DayList{ QDate(2026, 12, 13) };
    // With no end_time, no day is marked.
    QTest::newRow("no end") << shanghai << morning << "2026-12-12 10:00:00"
                            << "" << DayList{};
    // An event that ended before today marks nothing.
    QTest::newRow("ended yesterday") << shanghai << morning << "2026-12-10 10:00:00"
                                     << "2026-12-12 18:00:00" << DayList{};
    // An event still to come starts at its first day: Dec 30 to Jan 2 gives four days across the
    // year change.
    QTest::newRow("across a month end") << shanghai << morning << "2026-12-30 10:00:00"
                                        << "2027-01-02 18:00:00"
                                        << DayList{ QDate(2026, 12, 30), QDate(2026, 12, 31),
                                                    QDate(2027, 1, 1), QDate(2027, 1, 2) };
    // Midnight is the end of the day before: the service refuses the day it starts.
    QTest::newRow("ends at midnight")
            << shanghai << morning << "2026-12-20 10:00:00"
            << "2026-12-22 00:00:00" << DayList{ QDate(2026, 12, 20), QDate(2026, 12, 21) };
    const QString berlin = QStringLiteral("Europe/Berlin");
    // The calendar still marks Mar 27, 28 and 29 as whole days when the clocks move on the 28th.
    QTest::newRow("Berlin, clocks forward at two")
            << berlin << QDateTime(QDate(2027, 3, 1), QTime(12, 0), QTimeZone(berlin.toLatin1()))
            << "2027-03-27 10:00:00"
            << "2027-03-29 18:00:00"
            << DayList{ QDate(2027, 3, 27), QDate(2027, 3, 28), QDate(2027, 3, 29) };
    // Chile moves its clocks at midnight: that day starts at one.
    const QString santiago = QStringLiteral("America/Santiago");
    // The day the clocks move has no midnight, and the check below accepts a start up to one
    // o'clock.
    QTest::newRow("Santiago, clocks forward at midnight")
            << santiago
            << QDateTime(QDate(2026, 9, 1), QTime(12, 0), QTimeZone(santiago.toLatin1()))
            << "2026-09-05 10:00:00"
            << "2026-09-07 18:00:00"
            << DayList{ QDate(2026, 9, 5), QDate(2026, 9, 6), QDate(2026, 9, 7) };
}

// The calendar marks every day from today (or the first day) to the last day, each as the start
// of its day in the device's zone; the same days are the ones a confirm accepts.
void tst_EventBar::availableDays()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, now);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(DayList, days);
    // An unknown zone name gives an invalid zone; the QVERIFY catches that before any date is
    // built.
    const QTimeZone timeZone(zone.toLatin1());
    QVERIFY(timeZone.isValid());
    // The data source reads the zone and today from Clock, which cleanup resets.
    Clock::setTimeZone(timeZone);
    Clock::setNow(now);
    // Built by hand rather than with eventFrom so the begin and end strings go in exactly as the
    // row gives them.
    QJsonObject fields{ { "id", "1" }, { "begin_time", begin } };
    if (!end.isEmpty())
        fields.insert("end_time", end);
    EventCalendarDataSource source;
    source.setEvent(VELEvent::objectWithDictionary(fields));

    const QList<QDateTime> marked = source.markedDates();
    DayList markedDays;
    // Each marked moment, seen in the row's zone, must be the start of its own day, and no later
    // than 01:00 for the Santiago row.
    for (const QDateTime &day : marked) {
        const QDateTime local = day.toTimeZone(timeZone);
        QCOMPARE(local, local.date().startOfDay(timeZone));
        QVERIFY2(local.time() <= QTime(1, 0), qPrintable(local.toString(Qt::ISODate)));
        markedDays << local.date();
    }
    QCOMPARE(markedDays, days);
    // Checks both ends of the range and the day just outside each end.
    if (!days.isEmpty()) {
        QVERIFY(source.isAvailableDay(days.constFirst()));
        QVERIFY(source.isAvailableDay(days.constLast()));
        QVERIFY(!source.isAvailableDay(days.constFirst().addDays(-1)));
        QVERIFY(!source.isAvailableDay(days.constLast().addDays(1)));
    }
    // A calendar asks for the six weeks it shows.
    const QDate from = days.isEmpty() ? now.date() : days.constFirst().addDays(-3);
    QCOMPARE(source.markedDatesFromDate(from, from.addDays(41)).size(),
             std::count_if(days.begin(), days.end(),
                           [&](QDate day) { return day >= from && day <= from.addDays(41); }));
}

void tst_EventBar::barStates_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("over");
    QTest::addColumn<ButtonLook>("wish");
    QTest::addColumn<ButtonLook>("participate");
    const QString unknownDay = LocalizedStrings::text("lsUnknownParicipateDate");
    // Nothing chosen: both buttons are enabled with their activated icons, no background and full
    // opacity.
    QTest::newRow("none") << ""
                          << "" << false
                          << ButtonLook{ true, false, kImageWishActivatedIconKey, "", "", 1 }
                          << ButtonLook{
                                 true, false, kImageParticipateActivatedIconKey, "", "", 1
                             };
    // Wished: the wish button changes to its plain icon on the event background, and participate
    // is unchanged.
    QTest::newRow("wish")
            << "wish"
            << "" << false
            << ButtonLook{ true, false, kImageWishIconKey, kImageBGEventButtonKey, "", 1 }
            << ButtonLook{ true, false, kImageParticipateActivatedIconKey, "", "", 1 };
    // Participating: wish is disabled and dimmed, while participate drops its image and shows the
    // day as its title.
    QTest::newRow("participate on a day")
            << "participate"
            << "2026-12-15" << false
            << ButtonLook{ false, false, kImageWishActivatedIconKey, "", "", 0.5 }
            << ButtonLook{ true, false, "", kImageBGEventButtonKey, "2026-12-15", 1 };
    // Participating with no day: the title is the localized unknown-date text.
    QTest::newRow("participate, no day")
            << "participate"
            << "" << false << ButtonLook{ false, false, kImageWishActivatedIconKey, "", "", 0.5 }
            << ButtonLook{ true, false, "", kImageBGEventButtonKey, unknownDay, 1 };
    // Over: both buttons are disabled at 0.5, keeping the wish look the status gives.
    QTest::newRow("over, wished")
            << "wish"
            << "" << true
            << ButtonLook{ false, false, kImageWishIconKey, kImageBGEventButtonKey, "", 0.5 }
            << ButtonLook{ false, false, kImageParticipateActivatedIconKey, "", "", 0.5 };
    // Over and participated: the past day stays as the participate title.
    QTest::newRow("over, participated")
            << "participate"
            << "2026-12-11" << true
            << ButtonLook{ false, false, kImageWishActivatedIconKey, "", "", 0.5 }
            << ButtonLook{ false, false, "", kImageBGEventButtonKey, "2026-12-11", 0.5 };
}

void tst_EventBar::barStates()
{
    QFETCH(QString, status);
    QFETCH(QString, day);
    QFETCH(bool, over);
    QFETCH(ButtonLook, wish);
    QFETCH(ButtonLook, participate);
    const QTimeZone zone("Asia/Shanghai");
    Clock::setTimeZone(zone);
    // Fixed now of Dec 13 09:00. The begin of Dec 10 10:00 plus 2 days ends on Dec 12, which is
    // over; plus 10 days ends on Dec 20, which is not.
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0), zone));
    const QDateTime begin(QDate(2026, 12, 10), QTime(10, 0), zone);
    QJsonObject extra;
    if (!status.isEmpty())
        extra.insert("status", status);
    if (!day.isEmpty())
        extra.insert("participate_date", day);
    // A bare bar without a screen, so only setEvent decides its look.
    EventButtonBarView bar;
    bar.setEvent(eventFrom(begin, over ? begin.addDays(2) : begin.addDays(10), extra));
    QVERIFY2(wishLook(&bar) == wish, qPrintable(describe(wishLook(&bar))));
    QVERIFY2(participateLook(&bar) == participate, qPrintable(describe(participateLook(&bar))));
    QVERIFY(!bar.isWishLoading());
    QVERIFY(!bar.isParticipateLoading());
    // Laid out on a 320-point bar: 30 points around each 100-point button, the line between.
    QCOMPARE(bar.wishButton()->frame().x(), 30.0);
    QCOMPARE(bar.participateButton()->frame().x(), 190.0);
    QCOMPARE(bar.separatorX(), 160.0);

    // After a logout the event shows nothing of the user's.
    if (!over) {
        // Checked only for events not over. The logout clears status and participate date in the
        // bar's record itself, not only in the look.
        NotificationCenter::defaultCenter().postNotification(kNotificationLogoutFinishedKey);
        const ButtonLook none{ true, false, kImageWishActivatedIconKey, "", "", 1 };
        QVERIFY2(wishLook(&bar) == none, qPrintable(describe(wishLook(&bar))));
        const ButtonLook notJoined{ true, false, kImageParticipateActivatedIconKey, "", "", 1 };
        QVERIFY2(participateLook(&bar) == notJoined, qPrintable(describe(participateLook(&bar))));
        QCOMPARE(bar.event()->status(), QString());
        QCOMPARE(bar.event()->participateDateStr(), QString());
    }
}

// Logged out, a tap asks for the login (without going back to the hot events) and sends nothing.
void tst_EventBar::loginGate()
{
    // Logged out, so the service reports it is not valid; the event runs from tomorrow to three
    // days on.
    VELOAuthService::sharedInstance().logout();
    QVERIFY(!VELService::sharedInstance().isValid());
    EventController *screen = open(eventFrom(QDateTime::currentDateTime().addDays(1),
                                             QDateTime::currentDateTime().addDays(3)));
    EventButtonBarView *bar = screen->buttonBarView();
    const qsizetype before = logged();
    // Login requests counted before the taps; each of the two taps adds one.
    const int asked = EVControllerFactory::sharedInstance().lastLoginRequest().count;
    bar->touchWishButton();
    bar->touchParticipateButton();
    const auto login = EVControllerFactory::sharedInstance().lastLoginRequest();
    QCOMPARE(login.count, asked + 2);
    QVERIFY(!login.backToHot);
    QVERIFY(!bar->madeCalendarView());
    QTest::qWait(200);
    QCOMPARE(logged(), before);
}

// The whole life of a participation in an event over several days, each step checked on the
// service, in the record and in the notifications.
void tst_EventBar::wishAndParticipateOverSeveralDays()
{
    QVERIFY(logIn());
    const VELEventPtr event = freshEvent(m_severalDays);
    QVERIFY(event->status().isEmpty());
    EventController *screen = open(event);
    EventButtonBarView *bar = screen->buttonBarView();
    const qsizetype start = logged();

    // Wish.
    bar->touchWishButton();
    // While the wish request is out, the wish button is hidden behind its loading state and
    // participate is disabled and dimmed.
    QVERIFY(bar->isWishLoading());
    QVERIFY(bar->wishButton()->isHidden());
    QVERIFY(!bar->participateButton()->isEnabled());
    QCOMPARE(bar->participateLabelOpacity(), 0.5);
    QCOMPARE(lastLabel("EventDetailPage"), "Wish");
    // Waits for the reply to update the shared record the screen was opened with.
    QTRY_COMPARE(event->status(), "wish");
    QVERIFY(!bar->isWishLoading());
    QCOMPARE(wishLook(bar).background, kImageBGEventButtonKey);
    QCOMPARE(m_notes.size(), 1);
    QCOMPARE(m_notes.at(0).name, kNotificationChangeEventStatusKey);
    // The old status must be an empty string, not a null one, so the userInfo holds the key with
    // an empty value.
    QVERIFY(m_notes.at(0).userInfo.value(kOldEventStatusKey).toString().isEmpty());
    QVERIFY(!m_notes.at(0).userInfo.value(kOldEventStatusKey).toString().isNull());
    QCOMPARE(m_notes.at(0).userInfo.value(kNewEventStatusKey), "wish");
    QCOMPARE(onService(m_severalDays).value("status"), "wish");
    // The service's list of wished events now holds the event too.
    QVERIFY(inUserList("user_wished", m_severalDays));

    // Unwish.
    bar->touchWishButton();
    QCOMPARE(lastLabel("EventDetailPage"), "Unwish");
    QTRY_VERIFY(event->status().isEmpty());
    QCOMPARE(m_notes.size(), 2);
    QCOMPARE(m_notes.at(1).userInfo.value(kOldEventStatusKey), "wish");
    QCOMPARE(m_notes.at(1).userInfo.value(kNewEventStatusKey), "");
    QVERIFY(!inUserList("user_wished", m_severalDays));

    // Participate: the calendar opens to choose, nothing is sent yet.
    bar->touchParticipateButton();
    QCOMPARE(lastLabel("EventDetailPage"), "Participate");
    CalendarView *calendar = bar->madeCalendarView();
    QVERIFY(calendar);
    QVERIFY(calendar->isShown());
    QVERIFY(!calendar->isChangeDateMode());
    QCOMPARE(calendar->title(), LocalizedStrings::text("lsCalendarChooseDate"));
    QVERIFY(calendar->hasArrow());
    // Two requests so far, the wish and the unwish; opening the calendar sent nothing.
    QCOMPARE(logged(), start + 2);
    const QList<QDateTime> days = calendar->calendarController()->dataSource()->markedDates();
    QVERIFY(days.size() >= 2);
    // Chooses the second-to-last marked day so the change step can move to the last one.
    // initTestCase guarantees at least two days still to come.
    const QDate first = days.at(days.size() - 2).date();
    QVERIFY(calendar->calendarController()->calendar()->selectDate(first));
    calendar->confirm();
    // While the confirm is posting, confirm is hidden behind its loading state and abandon is
    // disabled.
    QVERIFY(calendar->isConfirmLoading());
    QVERIFY(calendar->isConfirmHidden());
    QVERIFY(!calendar->isAbandonEnabled());
    QCOMPARE(lastLabel("Calendar"), "Confirm");
    QTRY_COMPARE(event->status(), "participate");
    QCOMPARE(event->participateDateStr(), first.toString(kDay));
    QVERIFY(!calendar->isShown());
    QCOMPARE(bar->participateButton()->title(), first.toString(kDay));
    QVERIFY(!bar->wishButton()->isEnabled());
    // A confirm posts two notifications: the status change, then the date change.
    QCOMPARE(m_notes.size(), 4);
    QCOMPARE(m_notes.at(2).userInfo.value(kOldEventStatusKey), "");
    QCOMPARE(m_notes.at(2).userInfo.value(kNewEventStatusKey), "participate");
    QCOMPARE(m_notes.at(3).name, kNotificationChangeEventParticipateDateKey);
    // The date notification carries the same shared event object under the context key.
    QCOMPARE(m_notes.at(3)
                     .userInfo.value(EVBaseViewController::kContextEventKey)
                     .value<std::shared_ptr<VELObject>>(),
             event);
    // The third request since start is the participation POST, with the chosen day in its query.
    QList<QJsonObject> sent = relationRequests(start);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.at(2).value("method"), "POST");
    QCOMPARE(QUrlQuery(sent.at(2).value("query").toString()).queryItemValue("participate_date"),
             first.toString(kDay));
    QCOMPARE(onService(m_severalDays).value("participate_date"), first.toString(kDay));
    QVERIFY(inUserList("user_participated", m_severalDays));

    // Change the day through the sheet.
    bar->touchParticipateButton();
    VELAlert *sheet = bar->manageSheet();
    QVERIFY(sheet);
    // Tapping participate while participating opens this sheet instead of the calendar; index 1 is
    // the change of day.
    QCOMPARE(sheet->buttons(),
             QStringList({ LocalizedStrings::text("lsDeleteParticipate"),
                           LocalizedStrings::text("lsChangeDate"),
                           LocalizedStrings::text("lsCancel") }));
    sheet->press(1);
    QCOMPARE(lastLabel("EventDetailPage"), "ModifyParticipateDate");
    QVERIFY(calendar->isShown());
    QVERIFY(calendar->isChangeDateMode());
    QVERIFY(calendar->isAbandonHidden());
    // In change mode abandon is hidden and confirm widens to 200 points.
    QCOMPARE(calendar->confirmFrame().width(), 200.0);
    // The calendar opens on the day already chosen.
    QCOMPARE(calendar->calendarController()->selectedDate(), first);
    const QDate second = days.constLast().date();
    QVERIFY(calendar->calendarController()->calendar()->selectDate(second));
    calendar->confirm();
    QTRY_COMPARE(event->participateDateStr(), second.toString(kDay));
    QCOMPARE(event->status(), "participate");
    // A change of day posts a status note from participate to participate, then a date note.
    QCOMPARE(m_notes.size(), 6);
    QCOMPARE(m_notes.at(4).userInfo.value(kOldEventStatusKey), "participate");
    QCOMPARE(m_notes.at(4).userInfo.value(kNewEventStatusKey), "participate");
    QCOMPARE(m_notes.at(5).name, kNotificationChangeEventParticipateDateKey);
    QCOMPARE(onService(m_severalDays).value("participate_date"), second.toString(kDay));

    // Take it back.
    bar->touchParticipateButton();
    QVERIFY(bar->manageSheet());
    // The destructive button is the delete entry.
    bar->manageSheet()->press(bar->manageSheet()->destructiveButtonIndex());
    QCOMPARE(lastLabel("EventDetailPage"), "Unparticipate");
    QVERIFY(bar->participateButton()->isHidden());
    QVERIFY(bar->isParticipateLoading());
    QTRY_VERIFY(event->status().isEmpty());
    QVERIFY(event->participateDateStr().isEmpty());
    QVERIFY(!bar->isParticipateLoading());
    QCOMPARE(m_notes.size(), 7);
    QCOMPARE(m_notes.at(6).userInfo.value(kOldEventStatusKey), "participate");
    QCOMPARE(m_notes.at(6).userInfo.value(kNewEventStatusKey), "");
    QVERIFY(!inUserList("user_participated", m_severalDays));
    sent = relationRequests(start);
    // Five requests since start: wish, unwish, participation, change of day, and this DELETE on
    // participants.
    QCOMPARE(sent.size(), 5);
    QCOMPARE(sent.at(4).value("method"), "DELETE");
    QVERIFY(sent.at(4).value("path").toString().endsWith(u"/participants"));
}

// An event from ten to midnight of one day is a one-day event: a tap participates on its day
// at once, and another takes it back without asking.
void tst_EventBar::oneDayEventParticipatesAtOnce()
{
    QVERIFY(logIn());
    const VELEventPtr real = freshEvent(m_oneDay);
    const QDate day = real->beginTime().date();
    // Keeps the real id, so the service accepts the requests, while only the local record gets the
    // ten-to-midnight times.
    QJsonObject fields = real->dictionary();
    fields.insert("begin_time", day.toString(kDay) + QStringLiteral(" 10:00:00"));
    fields.insert("end_time", day.addDays(1).toString(kDay) + QStringLiteral(" 00:00:00"));
    const VELEventPtr event = VELEvent::objectWithDictionary(fields);
    EventController *screen = open(event);
    EventButtonBarView *bar = screen->buttonBarView();
    const qsizetype start = logged();

    bar->touchParticipateButton();
    QVERIFY(bar->isParticipateLoading());
    QVERIFY(bar->participateButton()->isHidden());
    QVERIFY(!bar->wishButton()->isEnabled());
    // A calendar is made but never shown; the day goes straight into the request.
    QVERIFY(!bar->madeCalendarView()->isShown());
    QTRY_COMPARE(event->status(), "participate");
    QCOMPARE(event->participateDateStr(), day.toString(kDay));
    QVERIFY(!bar->isParticipateLoading());
    QList<QJsonObject> sent = relationRequests(start);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QUrlQuery(sent.at(0).value("query").toString()).queryItemValue("participate_date"),
             day.toString(kDay));
    QCOMPARE(onService(m_oneDay).value("status"), "participate");
    // As with a confirm, a status note comes first, then a date note.
    QCOMPARE(m_notes.size(), 2);
    QVERIFY(!m_notes.at(0).userInfo.value(kOldEventStatusKey).toString().isNull());
    QVERIFY(m_notes.at(0).userInfo.value(kOldEventStatusKey).toString().isEmpty());
    QCOMPARE(m_notes.at(0).userInfo.value(kNewEventStatusKey), "participate");
    QCOMPARE(m_notes.at(1).name, kNotificationChangeEventParticipateDateKey);

    // Taken back without a sheet, and without a statistics event.
    const int detailEvents = labelCount("EventDetailPage");
    bar->touchParticipateButton();
    QCOMPARE(labelCount("EventDetailPage"), detailEvents);
    QVERIFY(!bar->manageSheet());
    QTRY_VERIFY(event->status().isEmpty());
    sent = relationRequests(start);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).value("method"), "DELETE");
    QVERIFY(onService(m_oneDay).value("status").toString().isEmpty());
}

// Going without choosing a day sends no day; the button then says the day is not set.
void tst_EventBar::abandonSendsNoDay()
{
    QVERIFY(logIn());
    const VELEventPtr event = freshEvent(m_severalDays);
    EventController *screen = open(event);
    EventButtonBarView *bar = screen->buttonBarView();
    const qsizetype start = logged();
    bar->touchParticipateButton();
    CalendarView *calendar = bar->madeCalendarView();
    QVERIFY(calendar && calendar->isShown());
    // Abandon posts the participation without a day; while it is out, abandon shows loading and
    // confirm is disabled.
    calendar->abandon();
    QVERIFY(calendar->isAbandonLoading());
    QVERIFY(calendar->isAbandonHidden());
    QVERIFY(!calendar->isConfirmEnabled());
    QCOMPARE(lastLabel("Calendar"), "Abandon");
    QTRY_COMPARE(event->status(), "participate");
    // The key is absent from the record, not just empty.
    QVERIFY(!event->dictionary().contains("participate_date"));
    QCOMPARE(bar->participateButton()->title(), LocalizedStrings::text("lsUnknownParicipateDate"));
    const QList<QJsonObject> sent = relationRequests(start);
    QCOMPARE(sent.size(), 1);
    QVERIFY(!sent.at(0).value("query").toString().contains("participate_date"));
    // Neither the query nor the body carries a day.
    QVERIFY(sent.at(0).value("body").toString().isEmpty());
    const QJsonObject stored = onService(m_severalDays);
    QCOMPARE(stored.value("status"), "participate");
    QVERIFY(stored.value("participate_date").toString().isEmpty());
}

// Yesterday, for an event that began yesterday, is not a day one can still go on: the error
// shows over the calendar, which stays, and nothing is sent.
void tst_EventBar::dayBeforeTheEventIsRefusedHere()
{
    QVERIFY(logIn());
    const QDateTime now = QDateTime::currentDateTime();
    // The local record begins yesterday and borrows the several-days id; its request would reach
    // the service, but none is sent.
    EventController *screen
            = open(eventFrom(now.addDays(-1), now.addDays(2), { { "id", m_severalDays } }));
    EventButtonBarView *bar = screen->buttonBarView();
    const qsizetype start = logged();
    bar->touchParticipateButton();
    CalendarView *calendar = bar->madeCalendarView();
    QVERIFY(calendar && calendar->isShown());
    // The calendar preselects today.
    QCOMPARE(calendar->calendarController()->selectedDate(), now.date());
    // Sets yesterday on the controller directly.
    calendar->calendarController()->setSelectedDate(now.date().addDays(-1));
    const int calendarEvents = labelCount("Calendar");
    calendar->confirm();
    // A refused confirm records no analytics call.
    QCOMPARE(labelCount("Calendar"), calendarEvents);
    // The error overlay sits on the screen, with the calendar left open behind it.
    QCOMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QCOMPARE(screen->overlayText(), LocalizedStrings::text("lsEventDateNoAvailable"));
    QVERIFY(calendar->isShown());
    QVERIFY(!calendar->isConfirmLoading());
    QTest::qWait(200);
    QCOMPARE(logged(), start);
    QVERIFY(screen->event()->status().isEmpty());
}

// Confirming the day the user already goes on closes the calendar and sends nothing.
void tst_EventBar::sameDayConfirmSendsNothing()
{
    QVERIFY(logIn());
    const VELEventPtr event = freshEvent(m_severalDays);
    EventController *screen = open(event);
    EventButtonBarView *bar = screen->buttonBarView();
    // The data source's last available day for this event.
    const QDate day = bar->calendarView()->calendarController()->dataSource()->lastAvailableDay();
    // Posts the participation directly to reach the participating state without going through the
    // calendar.
    bar->participatePostWithDate(day.toString(kDay));
    QTRY_COMPARE(event->status(), "participate");
    // Baselines taken after that setup, so only the steps below are measured.
    const qsizetype start = logged();
    const qsizetype notes = m_notes.size();

    bar->touchParticipateButton();
    // Index 1 opens the calendar in change mode, preselected on the current day.
    bar->manageSheet()->press(1);
    CalendarView *calendar = bar->madeCalendarView();
    QVERIFY(calendar->isShown());
    QCOMPARE(calendar->calendarController()->selectedDate(), day);
    QCOMPARE(calendar->title(), LocalizedStrings::text("lsCalendarChangeDate"));
    const int calendarEvents = labelCount("Calendar");
    calendar->confirm();
    // Confirming the same day records no analytics call, sends no request and posts no
    // notification.
    QCOMPARE(labelCount("Calendar"), calendarEvents);
    QVERIFY(!calendar->isShown());
    QVERIFY(!calendar->isConfirmLoading());
    QCOMPARE(event->status(), "participate");
    QTest::qWait(200);
    QCOMPARE(logged(), start);
    QCOMPARE(m_notes.size(), notes);

    // The sheet's cancel does nothing.
    bar->touchParticipateButton();
    // The sheet's cancel leaves the calendar closed and starts nothing.
    bar->manageSheet()->press(bar->manageSheet()->cancelButtonIndex());
    QVERIFY(!calendar->isShown());
    QVERIFY(!bar->isParticipateLoading());
    QCOMPARE(event->status(), "participate");

    // Cancel closes it too, and says so.
    bar->touchParticipateButton();
    bar->manageSheet()->press(1);
    QVERIFY(calendar->isShown());
    // The calendar's own cancel closes it and records a "Cancel" label.
    calendar->cancel();
    QVERIFY(!calendar->isShown());
    QCOMPARE(lastLabel("Calendar"), "Cancel");
}

void tst_EventBar::refusedRequestsChangeNothing_data()
{
    // The action the case performs and how its request fails: the connection drops, the id is
    // unknown, or the service refuses the day.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("failure");
    QTest::newRow("wish, connection dropped") << "wish"
                                              << "drop";
    QTest::newRow("unwish, connection dropped") << "unwish"
                                                << "drop";
    QTest::newRow("wish, unknown event") << "wish"
                                         << "unknown";
    QTest::newRow("day, connection dropped") << "day"
                                             << "drop";
    QTest::newRow("day, refused by the service") << "day"
                                                 << "refused";
    QTest::newRow("take back, connection dropped") << "unparticipate"
                                                   << "drop";
}

// A request that fails leaves the record, the bar and the notifications as they were, and says
// why.
void tst_EventBar::refusedRequestsChangeNothing()
{
    QFETCH(QString, action);
    QFETCH(QString, failure);
    QVERIFY(logIn());
    // The service starts with nothing for the user. Any starting wish or participation below
    // exists only in the local record, so a request that did get through would show as a change.
    QJsonObject fields = freshEvent(m_severalDays)->dictionary();
    if (action == u"unwish")
        fields.insert("status", "wish");
    if (action == u"unparticipate") {
        fields.insert("status", "participate");
        fields.insert("participate_date", QDate::currentDate().addDays(1).toString(kDay));
    }
    // An id the service does not have.
    if (failure == u"unknown")
        fields.insert("id", "99999999");
    if (failure == u"refused") { // the record has a longer event than the service
        // Five more days on the record's end put its last available day beyond the event's end on
        // the service.
        const QDateTime end = VELObject::dateOfString(fields.value("end_time").toString());
        fields.insert("end_time", end.addDays(5).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    const VELEventPtr event = VELEvent::objectWithDictionary(fields);
    // Snapshot of the record, compared whole after the failure.
    const QJsonObject before = event->dictionary();
    EventController *screen = open(event);
    EventButtonBarView *bar = screen->buttonBarView();
    const ButtonLook wishBefore = wishLook(bar);
    const ButtonLook participateBefore = participateLook(bar);

    // A service that reads each request and hangs up.
    TestServer dropper;
    // Holds the self-signed certificate and key for as long as the case runs.
    QTemporaryDir keys;
    if (failure == u"drop") {
        const QString certificate = keys.filePath(QStringLiteral("cert.pem"));
        const QString key = keys.filePath(QStringLiteral("key.pem"));
        QVERIFY(TestServer::makeSelfSignedCertificate(certificate, key));
        // Listens with TLS using that certificate.
        QVERIFY(dropper.listenTls(certificate, key));
        dropper.setHandler([](const TestRequest &) {
            TestResponse response;
            response.closeWithoutReply = true;
            return response;
        });
        const QString base = dropper.url(QString()).toString();
        // Points the client's base URL at the dropping server, handing over the certificate for
        // it; configureClient at the end points it back.
        VELHosts::setOverride(m_service.httpUrl(), base, certificate);
        VELService::sharedInstance().setApiBaseUrlString(VELHosts::apiBaseUrlString(true));
    }

    if (action == u"wish" || action == u"unwish") {
        bar->touchWishButton();
    } else if (action == u"unparticipate") {
        bar->touchParticipateButton();
        bar->manageSheet()->press(bar->manageSheet()->destructiveButtonIndex());
    } else {
        bar->touchParticipateButton();
        CalendarView *calendar = bar->madeCalendarView();
        // Taken from the record, so in the refused row it is a day the service rejects.
        const QDate last = calendar->calendarController()->dataSource()->lastAvailableDay();
        calendar->calendarController()->setSelectedDate(last);
        calendar->confirm();
        QVERIFY(calendar->isConfirmLoading());
    }
    // Both waits are needed. The overlay can appear before every loading state, including the
    // calendar's posting, has ended.
    QTRY_COMPARE(screen->overlayState(), EVBaseViewController::OverlayState::Error);
    QTRY_VERIFY(!bar->isWishLoading() && !bar->isParticipateLoading()
                && !(bar->madeCalendarView() && bar->madeCalendarView()->isPosting()));
    // The record, the notifications and both looks are all as they were before the request.
    QCOMPARE(event->dictionary(), before);
    QVERIFY(m_notes.isEmpty());
    QVERIFY2(wishLook(bar) == wishBefore, qPrintable(describe(wishLook(bar))));
    QVERIFY2(participateLook(bar) == participateBefore, qPrintable(describe(participateLook(bar))));
    // At least one request reached the dropping server, so the failure came from the hang-up.
    if (failure == u"drop")
        QVERIFY(dropper.requestCount() > 0);
    m_service.configureClient();
}

// A change on its way keeps its loading look through a refresh of the screen, and a closed
// calendar's participation keeps the bar waiting: a second tap sends nothing.
void tst_EventBar::nothingIsSentTwice()
{
    QVERIFY(logIn());
    const VELEventPtr event = freshEvent(m_severalDays);
    EventController *screen = open(event);
    EventButtonBarView *bar = screen->buttonBarView();
    const qsizetype start = logged();

    bar->touchWishButton();
    // A screen refresh during the request keeps the wish loading state.
    screen->updateUI();
    QVERIFY(bar->isWishLoading());
    // Both taps come while the wish is out: neither sends a request nor makes a calendar.
    bar->touchWishButton();
    bar->touchParticipateButton();
    QTRY_COMPARE(event->status(), "wish");
    // Only the wish request was sent.
    QCOMPARE(relationRequests(start).size(), 1);
    QVERIFY(!bar->madeCalendarView());

    bar->touchParticipateButton();
    CalendarView *calendar = bar->madeCalendarView();
    // Abandon starts a participation without a day. Cancel then closes the calendar, but the bar
    // keeps waiting on that request.
    calendar->abandon();
    calendar->cancel();
    QVERIFY(!calendar->isShown());
    QVERIFY(bar->isParticipateLoading());
    QVERIFY(bar->participateButton()->isHidden());
    QVERIFY(!bar->wishButton()->isEnabled());
    // A refresh, both buttons and a second abandon all add nothing while it is out.
    screen->updateUI();
    bar->touchWishButton();
    bar->touchParticipateButton();
    calendar->abandon();
    QTRY_COMPARE(event->status(), "participate");
    QVERIFY(!bar->isParticipateLoading());
    // Two requests in all: the wish and the single participation.
    QCOMPARE(relationRequests(start).size(), 2);
}

// The screen may go before the service answers: the shared record still learns what the service
// did, and the lists hear of it.
void tst_EventBar::replyAfterTheScreenWent()
{
    QVERIFY(logIn());
    const VELEventPtr event = freshEvent(m_severalDays);
    // A QPointer, so the check below can see the deleted screen.
    QPointer<EventController> screen = open(event);
    screen->buttonBarView()->touchWishButton();
    // Pops the screen without animation, then deletes it before the wish reply arrives.
    m_tabs->viewControllers().first()->popToRoot(false);
    delete screen.data();
    QVERIFY(!screen);
    // The reply still reaches the shared record, one notification goes out, and the service holds
    // the wish.
    QTRY_COMPARE(event->status(), "wish");
    QCOMPARE(m_notes.size(), 1);
    QCOMPARE(onService(m_severalDays).value("status"), "wish");
}

// Test entry point. The moc include below is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(tst_EventBar)
#include "tst_eventbar.moc"
