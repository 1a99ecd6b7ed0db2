/*
 * Tests the event list row, the no-data tip and the segmented control as objects, without a
 * window. init pins the clock to a fixed Thursday noon in the Shanghai zone, so wording such as
 * today, tomorrow or days left is deterministic; cleanup restores the real clock. Events come from
 * JSON through sampleEvent, which fills every field the row shows and lets a test override any of
 * them. The segmented-control tests use a delegate that records touch-downs and touch-ups and can
 * refuse one segment by keeping the first one selected.
 */
#include "TestHome.h"
#include "api/VELEvent.h"
#include "discovery/EventListCell.h"
#include "discovery/VELSegmentedControl.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "shell/NoDataTipView.h"
#include "theme/VELSkinKeys.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace {

// Stamps are written in this zone and the clock runs in it, so parsed times and "now" agree.
const QTimeZone kShanghai("Asia/Shanghai");
// Thursday noon.
const QDateTime kNow(QDate(2026, 12, 10), QTime(12, 0), kShanghai);

QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

QString stamp(const QDateTime &moment)
{
    // Converted to the zone before formatting, so a moment given in any zone becomes the
    // offset-free local wall time the event JSON carries.
    return moment.toTimeZone(kShanghai).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

VELEventPtr sampleEvent(const QDateTime &begin, const QDateTime &end, const QJsonObject &extra = {})
{
    QJsonObject json{ { "id", "1" },
                      { "title", "Jazz night" },
                      { "address", "798 Art Zone" },
                      { "category", "music" },
                      { "image", "http://127.0.0.1:1/poster.jpg" },
                      { "wisher_count", 12 },
                      { "participant_count", 3 },
                      { "begin_time", stamp(begin) },
                      { "end_time", stamp(end) } };
    // Extra keys are inserted after the defaults and replace them, so one call can override, say,
    // only "category".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return VELEvent::objectWithDictionary(json);
}

} // namespace

class tst_ListCells : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        // The clock is fixed for every test function and restored in cleanup.
        Clock::setTimeZone(kShanghai);
        Clock::setNow(kNow);
    }
    void cleanup()
    {
        Clock::reset();
        m_home.reset();
    }

    void timeLeft_data();
    void timeLeft();
    void participationBadge_data();
    void participationBadge();
    void rowFields();
    void stampFollowsTheEvent();
    void noDataTipModes();
    void segmentedBar();
    void segmentTouches();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_ListCells::timeLeft_data()
{
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("label");

    // A second past the end already reads as expired, with no number.
    QTest::newRow("ended a second ago") << kNow.addSecs(-1) << QString() << ls("lsHasExpired");
    QTest::newRow("ends later today") << kNow.addSecs(3600) << ls("lsToday") << ls("lsExpiredTime");
    QTest::newRow("ends tomorrow") << kNow.addDays(1) << ls("lsTomorrow") << ls("lsExpiredTime");
    // Partial days count up: 3 days and 7200 seconds shows "4" days; 65 days, by contrast, shows
    // "2" months.
    QTest::newRow("3 days 2 hours") << kNow.addDays(3).addSecs(7200) << QStringLiteral("4")
                                    << ls("lsDay") + ls("lsAfterExpiredTime");
    QTest::newRow("two months") << kNow.addDays(65) << QStringLiteral("2")
                                << ls("lsMonth") + ls("lsAfterExpiredTime");
}

void tst_ListCells::timeLeft()
{
    QFETCH(QDateTime, end);
    EventListCell cell;
    // The event began ten days earlier, so only the end time decides the row.
    cell.setEvent(sampleEvent(kNow.addDays(-10), end));
    QTEST(cell.timeLeftNumber(), "number");
    QTEST(cell.timeLeftLabel(), "label");
}

void tst_ListCells::participationBadge_data()
{
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("yearMonth");
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QString>("dayFont");

    // For all rows but the first the event is still running, so only the first can show the ended
    // wording.
    const QDateTime later = kNow.addDays(30);
    const QString textFont = kFontEventCellParticipateDateTextKey;
    // Once the event has ended, the participation day no longer matters.
    QTest::newRow("ended, whatever the day")
            << kNow.addSecs(-60) << "2026-12-20" << QString() << ls("lsHasEnd") << textFont;
    // A null day leaves "participate_date" out of the JSON entirely, which gives the generic
    // label.
    QTest::newRow("no day") << later << QString() << QString() << ls("lsParticipateDateLabel")
                            << textFont;
    QTest::newRow("today") << later << "2026-12-10" << QString() << ls("lsToday") << textFont;
    QTest::newRow("tomorrow") << later << "2026-12-11" << QString() << ls("lsTomorrow") << textFont;
    QTest::newRow("after tomorrow")
            << later << "2026-12-12" << QString() << ls("lsAfterTomorrow") << textFont;
    // Beyond the day after tomorrow, the badge switches to a year/month line plus a zero-padded
    // day number in the day font, e.g. "05" in the next-year row.
    QTest::newRow("ten days ahead") << later << "2026-12-20"
                                    << "2026/12"
                                    << "20" << QString(kFontEventCellParticipateDateDayKey);
    QTest::newRow("next year") << later.addDays(40) << "2027-01-05"
                               << "2027/01"
                               << "05" << QString(kFontEventCellParticipateDateDayKey);
}

void tst_ListCells::participationBadge()
{
    QFETCH(QDateTime, end);
    QFETCH(QString, day);
    EventListCell cell;
    // The flag is set before the event, so the badge is computed with it on.
    cell.setHasParticipateDate(true);
    cell.setEvent(
            sampleEvent(kNow.addDays(-1), end,
                        day.isNull() ? QJsonObject{} : QJsonObject{ { "participate_date", day } }));
    QVERIFY(cell.badgeVisible());
    QTEST(cell.yearMonthText(), "yearMonth");
    // The year/month line is visible exactly when it has text.
    QCOMPARE(cell.yearMonthVisible(), !cell.yearMonthText().isEmpty());
    QTEST(cell.dayText(), "dayText");
    QTEST(cell.dayFontKey(), "dayFont");
    // With the badge, the title moves to x 63 and narrows to 240, against 16 and 280 without it
    // (rowFields), and the time drops from y 7 to 14.
    QCOMPARE(cell.titleFrame(), QRectF(63, 13, 240, 18));
    QCOMPARE(cell.timeFrame().y(), 14.0);
}

void tst_ListCells::rowFields()
{
    EventListCell cell;
    QCOMPARE(cell.reuseIdentifier(), QStringLiteral("EventListCell"));
    const VELEventPtr shown = sampleEvent(QDateTime(QDate(2026, 12, 12), QTime(19, 0), kShanghai),
                                          QDateTime(QDate(2026, 12, 12), QTime(21, 30), kShanghai));
    cell.setEvent(shown);

    QVERIFY(!cell.badgeVisible());
    QCOMPARE(cell.titleText(), QStringLiteral("Jazz night"));
    QCOMPARE(cell.titleFrame(), QRectF(16, 13, 280, 18));
    QCOMPARE(cell.timeFrame(), QRectF(25, 7, 180, 14));
    // Both times fall on the same day, so the end shows only its clock time after the dashes.
    QCOMPARE(cell.timeText(), QStringLiteral("12-12 19:00 -- 21:30"));
    QCOMPARE(cell.addressText(), QStringLiteral("798 Art Zone"));
    QCOMPARE(cell.posterUrl(), QStringLiteral("http://127.0.0.1:1/poster.jpg"));
    QCOMPARE(cell.wisherCountText(), QStringLiteral("12"));
    QCOMPARE(cell.participantCountText(), QStringLiteral("3"));
    QCOMPARE(cell.wisherLabel(), ls("lsEventsWishers"));
    QCOMPARE(cell.participantLabel(), ls("lsEventsParticipants"));
    // The category line stays empty until setHasCategory(true).
    QVERIFY(cell.categoryText().isEmpty());

    // Expired colours follow the flag; the category line only with the category flag.
    cell.setHasExpired(true);
    // The expired flag switches the badge image and both calendar colours to their expired keys;
    // clearing it switches them back.
    QCOMPARE(cell.badgeImageKey(), kImageEventExpiredParticipateDateKey);
    QCOMPARE(cell.monthColorKey(), kColorExpiredCalendarMonthKey);
    QCOMPARE(cell.dayColorKey(), kColorExpiredCalendarDayKey);
    cell.setHasExpired(false);
    QCOMPARE(cell.badgeImageKey(), kImageEventParticipateDateKey);
    QCOMPARE(cell.dayColorKey(), kColorCalendarDayKey);
    cell.setHasCategory(true);
    QCOMPARE(cell.categoryText(), ls("lsCategory") + QStringLiteral(": ") + shown->categoryName());

    // The service's catch-all category has a name of its own; wild counts stay in range.
    cell.setEvent(sampleEvent(kNow, kNow.addDays(2),
                              QJsonObject{ { "category", "others" },
                                           { "participant_count", 1e308 },
                                           { "wisher_count", -5 } }));
    // "others" is shown under a fixed name rather than the event's category name.
    QCOMPARE(cell.categoryText(), ls("lsCategory") + QStringLiteral(": 其他"));
    // An out-of-range participant count is capped at VELObject::kMaxCount, and a negative wisher
    // count shows as 0.
    QCOMPARE(cell.participantCountText(), QString::number(VELObject::kMaxCount));
    QCOMPARE(cell.wisherCountText(), QStringLiteral("0"));
}

void tst_ListCells::stampFollowsTheEvent()
{
    EventListCell cell;
    const VELEventPtr shown = sampleEvent(kNow, kNow.addDays(2));
    cell.setEvent(shown);
    QVERIFY(cell.stampImageKey().isEmpty());

    // Each status change emits changed once, so two changes make two signals.
    QSignalSpy changed(&cell, &EventListCell::changed);
    shown->setStatus(QStringLiteral("wish"));
    QCOMPARE(cell.stampImageKey(), kImageEventWishedStampKey);
    shown->setStatus(QStringLiteral("participate"));
    QCOMPARE(cell.stampImageKey(), kImageEventParticipatedStampKey);
    QCOMPARE(changed.count(), 2);

    // A reused row stops following the event it showed before.
    cell.setEvent(sampleEvent(kNow, kNow.addDays(2)));
    // The status change on the previous event leaves the new event's empty stamp alone.
    shown->setStatus(QStringLiteral("wish"));
    QVERIFY(cell.stampImageKey().isEmpty());
}

void tst_ListCells::noDataTipModes()
{
    NoDataTipView tip;
    int reloads = 0;
    // The action counts through a captured reference; retry() is expected to call it once per
    // call.
    tip.setReloadAction([&] { ++reloads; });
    QVERIFY(!tip.isErrorMode());
    QCOMPARE(tip.text(), ls("lsNoData"));

    tip.setIsErrorMode(true);
    QCOMPARE(tip.text(), ls("lsNoDataError"));
    QCOMPARE(tip.retryTitle(), ls("lsTryAgain"));
    tip.retry();
    QCOMPARE(reloads, 1);

    // A screen's own wording for an empty list never hides the failure.
    tip.setText(QStringLiteral("nothing here"));
    // In error mode a screen's own wording is not shown. Leaving error mode falls back to the
    // generic empty text, not to the wording set meanwhile; wording set outside error mode shows
    // until error mode returns.
    QCOMPARE(tip.text(), ls("lsNoDataError"));
    tip.setIsErrorMode(false);
    QVERIFY(!tip.isErrorMode());
    QCOMPARE(tip.text(), ls("lsNoData"));
    tip.setText(QStringLiteral("nothing here"));
    QCOMPARE(tip.text(), QStringLiteral("nothing here"));
    tip.setIsErrorMode(true);
    QCOMPARE(tip.text(), ls("lsNoDataError"));
}

namespace {

// Every button is 70 x 30 and titled with its index.
class Segments : public VELSegmentedControlDelegate
{
public:
    VELButton *buttonFor(VELSegmentedControl *, int index) override
    {
        auto *button = new VELButton;
        button->setFrame(QRectF(0, 0, 70, 30));
        button->setTitle(QString::number(index));
        return button;
    }
    void touchDownAtSegmentIndex(VELSegmentedControl *control, int index) override
    {
        downs << index;
        // Refused, as a segment behind the login is: the first segment stays selected.
        if (index == refused)
            control->dimAllButtonsExcept(control->buttons().at(0));
    }
    void touchUpInsideSegmentIndex(VELSegmentedControl *, int index) override { ups << index; }
    QList<int> downs;
    QList<int> ups;
    // -1 refuses no segment.
    int refused = -1;
};

// Selection flags in button order, e.g. {false, true, false} when the middle segment is selected.
QList<bool> selection(const VELSegmentedControl &bar)
{
    QList<bool> selected;
    for (VELButton *button : bar.buttons())
        selected << button->isSelected();
    return selected;
}

} // namespace

void tst_ListCells::segmentedBar()
{
    Segments delegate;
    VELSegmentedControl bar(3, QSizeF(70, 30), kImageSegmentedDiverKey, 1, 10002, &delegate);
    // Three 70-wide buttons with a 1-wide gap between neighbours: 3 × 70 + 2 × 1 = 212, buttons at
    // 0, 71 and 142, dividers at 70 and 141.
    QCOMPARE(bar.frame().size(), QSizeF(212, 30));
    QCOMPARE(bar.buttons().size(), 3);
    QCOMPARE(bar.buttons().at(0)->frame().x(), 0.0);
    QCOMPARE(bar.buttons().at(1)->frame().x(), 71.0);
    QCOMPARE(bar.buttons().at(2)->frame().x(), 142.0);
    QCOMPARE(bar.dividerPositions(), (QList<qreal>{ 70, 141 }));
    QCOMPARE(bar.tag(), 10002);

    // Disabling greys the titles to 0.7 opacity; re-enabling restores white at full opacity.
    bar.setEnable(false);
    QVERIFY(!bar.buttons().at(1)->isEnabled());
    QCOMPARE(bar.buttons().at(1)->titleOpacity(), 0.7);
    bar.setEnable(true);
    QCOMPARE(bar.buttons().at(1)->titleColor(), QColor(Qt::white));
    QCOMPARE(bar.buttons().at(1)->titleOpacity(), 1.0);
}

void tst_ListCells::segmentTouches()
{
    Segments delegate;
    VELSegmentedControl bar(3, QSizeF(70, 30), kImageSegmentedDiverKey, 1, 1, &delegate);
    // The first button is highlighted up front so the check below proves a touch-down elsewhere
    // clears it.
    bar.buttons().at(0)->setHighlighted(true);

    // A touch-down selects the touched segment and reports it to the delegate once.
    bar.touch(1, VELSegmentedControl::Touch::Down);
    QCOMPARE(selection(bar), (QList<bool>{ false, true, false }));
    QVERIFY(!bar.buttons().at(0)->isHighlighted());
    QCOMPARE(delegate.downs, QList<int>{ 1 });

    // Dragging out and back in sends nothing; only the release reports, so exactly one down and
    // one up arrive in all.
    bar.touch(1, VELSegmentedControl::Touch::DragOutside);
    bar.touch(1, VELSegmentedControl::Touch::DragInside);
    bar.touch(1, VELSegmentedControl::Touch::UpInside);
    QCOMPARE(selection(bar), (QList<bool>{ false, true, false }));
    QCOMPARE(delegate.ups, QList<int>{ 1 });
    QCOMPARE(delegate.downs.size() + delegate.ups.size(), 2);

    // A refused switch stays refused for the rest of the gesture: the release does not select
    // the touched segment over the delegate's choice.
    delegate.refused = 2;
    bar.touch(2, VELSegmentedControl::Touch::Down);
    // The delegate refused segment 2, so the first segment is selected, and the release below
    // keeps it that way.
    QCOMPARE(selection(bar), (QList<bool>{ true, false, false }));
    bar.touch(2, VELSegmentedControl::Touch::UpInside);
    QCOMPARE(selection(bar), (QList<bool>{ true, false, false }));
    // The delegate is still told about the release of the refused segment.
    QCOMPARE(delegate.ups, (QList<int>{ 1, 2 }));
}

QTEST_GUILESS_MAIN(tst_ListCells)
#include "tst_listcells.moc"
