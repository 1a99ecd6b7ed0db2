/*
 * Tests the record types built from service JSON. Text is parsed into typed records through
 * VELObject::objectWithString or the per-type factories, and the tests check how accessors coerce
 * and range-limit raw values and how times are read in a fixed zone. They also check how list
 * pages pick out their rows, and how shared nested and row records write changes back into the
 * parent's dictionary and emit changed. init gives every test a new TestHome and pins Clock's
 * zone, and cleanup drops the home. Each `_data` function feeds rows through QFETCH to the test
 * function of the same name.
 */
#include "TestHome.h"
#include "api/VELAtomEntry.h"
#include "api/VELEventArray.h"
#include "api/VELLoc.h"
#include "api/VELLocArray.h"
#include "api/VELPhotoArray.h"
#include "api/VELTicketArray.h"
#include "platform/Clock.h"

#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

// Qt Test runs each private slot as a test in declaration order, except init and cleanup, which it
// calls around every test wherever they are declared.
class tst_Records : public QObject
{
    Q_OBJECT

private slots:
    void factoriesMakeTheirOwnType();
    void atomEntryHoldsAnyText_data();
    void atomEntryHoldsAnyText();
    // The zone is pinned before every test so that times parsed from replies and the expected
    // QDateTime values in times_data share one zone; times() relies on the +8 h offset this gives.
    void init()
    {
        // Replaced for every test and released in cleanup, so its lifetime spans exactly one test
        // function.
        m_home = std::make_unique<TestHome>();
        Clock::setTimeZone(QTimeZone("Asia/Shanghai"));
    }
    void cleanup() { m_home.reset(); }

    void unreadableTextGivesNoRecord_data();
    void unreadableTextGivesNoRecord();
    void setStringKeepsOldDictionaryOnBadText();
    void conversions();
    void countsAreRangeChecked_data();
    void countsAreRangeChecked();
    void outOfRangeNumbersAreNotIntegers_data();
    void outOfRangeNumbersAreNotIntegers();
    void coordinates_data();
    void coordinates();
    void categoryNames_data();
    void categoryNames();
    void times_data();
    void times();
    void listSkipsNonObjectsAndKeepsOrder();
    void sharedRecordAnnouncesChanges();
    void nestedRecordsAreSharedAndWriteBack();
    void listRowsAreSharedAndWriteBack();
    void citiesEqualByIdentifier();
    void photoSizesAndTicketEvent();
    void expiryHelpers();

private:
    // Owned by the fixture; null between cleanup and the next init.
    std::unique_ptr<TestHome> m_home;
};

// Each row is text that must yield no record at all: empty, a null QString, non-JSON markup, JSON
// cut off mid-object, and valid JSON whose top level is an array rather than an object.
void tst_Records::unreadableTextGivesNoRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString("");
    QTest::newRow("null") << QString();
    QTest::newRow("not json") << QString("<html>oops</html>");
    QTest::newRow("truncated") << QString(R"({"events":[{"id":"1"})");
    QTest::newRow("array, not object") << QString("[1,2]");
}

void tst_Records::unreadableTextGivesNoRecord()
{
    QFETCH(QString, text);
    // The factory reports unreadable text as a null pointer, not as an empty record.
    QVERIFY(!VELObject::objectWithString<VELEventArray>(text));
}

void tst_Records::setStringKeepsOldDictionaryOnBadText()
{
    auto event = VELObject::objectWithString<VELEvent>(R"({"id":"1","title":"A"})");
    QVERIFY(event);
    // Unparsable text is ignored, so the record keeps its previous dictionary and its title still
    // reads "A".
    event->setString("not json");
    QCOMPARE(event->title(), QStringLiteral("A"));
    // Valid text replaces the dictionary wholesale rather than merging it: the old title is gone,
    // not carried over.
    event->setString(R"({"id":"2"})");
    QCOMPARE(event->identifier(), QStringLiteral("2"));
    QCOMPARE(event->title(), QString());
    // string() serialises the current dictionary, so parsing it again gives back the same
    // identifier.
    QCOMPARE(VELObject::objectWithString<VELEvent>(event->string())->identifier(), "2");
}

void tst_Records::conversions()
{
    // Each key checks one coercion: a numeric id read as text, a count sent as a string, a whole
    // double read as an integer, an explicit null, a nested object and an array.
    auto event = VELObject::objectWithString<VELEvent>(
            R"({"id":123,"participant_count":"17","wisher_count":4.0,"title":null,
                "owner":{"id":"9","name":"主办方"},"photos":["a.jpg","b.jpg"]})");
    QVERIFY(event);
    QCOMPARE(event->identifier(), QStringLiteral("123"));
    QCOMPARE(event->participantCount(), 17);
    QCOMPARE(event->wisherCount(), 4);
    // A JSON null and an absent key (address) both read as a null QString.
    QVERIFY(event->title().isNull());
    QVERIFY(event->address().isNull());
    QCOMPARE(event->owner()->name(), QStringLiteral("主办方"));
    QCOMPARE(event->photos().size(), 2);
    // With no begin_time key the accessor yields an invalid QDateTime instead of some default
    // time.
    QVERIFY(!event->beginTime().isValid());

    auto loc = VELObject::objectWithString<VELLoc>(R"({"habitable":true})");
    QVERIFY(loc->isHabitable());
    loc->setIsHabitable(false);
    QVERIFY(!loc->isHabitable());
    // The setter stores the flag as a JSON number, not a JSON bool, while the getter accepts both
    // forms.
    QVERIFY(loc->dictionary().value("habitable").isDouble()); // stored as a number
    // A number other than 1, such as 2, still reads as true.
    auto numeric = VELObject::objectWithString<VELLoc>(R"({"habitable":2})");
    QVERIFY(numeric->isHabitable());
}

// A count from a reply as the screens show it: never negative, never past the cap, and never a
// double forced into an integer it does not fit.
void tst_Records::countsAreRangeChecked_data()
{
    QTest::addColumn<QString>("json"); // the value as the reply writes it
    QTest::addColumn<qint64>("count");

    // The cap's exact value is not fixed here; the rows only need 42 to fall below it and 99999999
    // to reach it.
    const qint64 cap = VELObject::kMaxCount;
    QTest::newRow("plain") << "42" << qint64(42);
    // Huge doubles clamp to the cap or to zero rather than going through an undefined
    // double-to-integer conversion.
    QTest::newRow("1e308") << "1e308" << cap;
    QTest::newRow("-1e308") << "-1e308" << qint64(0);
    QTest::newRow("just past int64") << "9.3e18" << cap;
    QTest::newRow("past the cap") << "100000000" << cap;
    QTest::newRow("at the cap") << "99999999" << cap;
    QTest::newRow("negative") << "-5" << qint64(0);
    QTest::newRow("text") << "\"12\"" << qint64(12);
    QTest::newRow("negative text") << "\"-12\"" << qint64(0);
    // Fractions truncate toward zero: 3.7 reads as 3.
    QTest::newRow("fraction") << "3.7" << qint64(3);
    // Text that parses as NaN or infinity reads as zero, as do null and a nested object.
    QTest::newRow("NaN text") << "\"NaN\"" << qint64(0);
    QTest::newRow("inf text") << "\"inf\"" << qint64(0);
    QTest::newRow("-Infinity text") << "\"-Infinity\"" << qint64(0);
    // Digit text too long for any integer clamps to the cap, just as an oversized number does.
    QTest::newRow("overlong digits") << "\"99999999999999999999999\"" << cap;
    QTest::newRow("null") << "null" << qint64(0);
    QTest::newRow("object") << "{}" << qint64(0);
}

void tst_Records::countsAreRangeChecked()
{
    QFETCH(QString, json);
    QFETCH(qint64, count);

    // The same raw value goes under every count key read by the four record types, so one row
    // checks each count accessor.
    QString text = QStringLiteral("{\"participant_count\":%1,\"wisher_count\":%1,\"recs_count\":%1,"
                                  "\"liked_count\":%1,\"comments_count\":%1,\"num\":%1,"
                                  "\"start\":%1,\"count\":%1,\"total\":%1}")
                           .arg(json);
    auto event = VELObject::objectWithString<VELEvent>(text);
    QVERIFY2(event, qPrintable(text));
    QCOMPARE(event->participantCount(), count);
    QCOMPARE(event->wisherCount(), count);
    auto photo = VELObject::objectWithString<VELPhoto>(text);
    QCOMPARE(photo->recsCount(), count);
    QCOMPARE(photo->likedCount(), count);
    QCOMPARE(photo->commentsCount(), count);
    QCOMPARE(VELObject::objectWithString<VELTicket>(text)->num(), count);
    auto page = VELObject::objectWithString<VELEventArray>(text);
    QCOMPARE(page->start(), count);
    QCOMPARE(page->count(), count);
    QCOMPARE(page->total(), count);
}

// Numbers that are not counts (a status code, a position) keep their sign, and one too large for
// an integer reads as none rather than as whatever the conversion happens to make of it.
void tst_Records::outOfRangeNumbersAreNotIntegers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("value");
    // Unlike a count, a negative status or position keeps its sign, and a fraction still truncates
    // toward zero: -3.7 reads as -3.
    QTest::newRow("negative") << "-3" << qint64(-3);
    QTest::newRow("fraction") << "-3.7" << qint64(-3);
    // Values that do not fit in qint64 read as 0 instead of being clamped, which is where these
    // accessors differ from the counts.
    QTest::newRow("1e308") << "1e308" << qint64(0);
    QTest::newRow("-1e308") << "-1e308" << qint64(0);
    // 2^63 - 1024 is a double that is exactly representable and fits, so it must come back
    // unchanged; the next double up, 2^63 itself, is one past qint64's maximum and reads as 0.
    QTest::newRow("largest double below 2^63")
            << "9223372036854774784" << qint64(9223372036854774784LL);
    QTest::newRow("2^63") << "9223372036854775808" << qint64(0);
    QTest::newRow("overlong text") << "\"-99999999999999999999\"" << qint64(0);
}

void tst_Records::outOfRangeNumbersAreNotIntegers()
{
    QFETCH(QString, json);
    QFETCH(qint64, value);
    const QString text = QStringLiteral("{\"status\":%1,\"position\":%1}").arg(json);
    QCOMPARE(VELObject::objectWithString<VELTicket>(text)->status(), value);
    QCOMPARE(VELObject::objectWithString<VELPhoto>(text)->position(), value);
}

void tst_Records::coordinates_data()
{
    QTest::addColumn<QString>("geo");
    // The columns are float, so the comparisons below are exact against float literals.
    QTest::addColumn<float>("lat");
    QTest::addColumn<float>("lng");
    // geo holds latitude and longitude separated by exactly one space. A single number, a doubled
    // space or a missing key all give 0 for both coordinates.
    QTest::newRow("latitude blank longitude") << "39.9 116.4" << 39.9f << 116.4f;
    QTest::newRow("only one number") << "39.9" << 0.0f << 0.0f;
    QTest::newRow("two blanks") << "39.9  116.4" << 0.0f << 0.0f;
    QTest::newRow("absent") << QString() << 0.0f << 0.0f;
}

void tst_Records::coordinates()
{
    QFETCH(QString, geo);
    QFETCH(float, lat);
    QFETCH(float, lng);
    QJsonObject object;
    if (!geo.isNull())
        object.insert("geo", geo);
    // Built directly from a QJsonObject instead of from text, so the geo value can be left out
    // altogether.
    VELEvent event(object);
    QCOMPARE(event.lat(), lat);
    QCOMPARE(event.lng(), lng);
}

void tst_Records::categoryNames_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");
    QTest::newRow("music") << "music" << QStringLiteral("音乐/演出");
    QTest::newRow("salon") << "salon" << QStringLiteral("讲座/沙龙");
    // The lookup is case-sensitive: "Music" matches no category and falls back to the same default
    // label as an absent category.
    QTest::newRow("case matters") << "Music" << QStringLiteral("类型");
    QTest::newRow("others") << "others" << QStringLiteral("其他");
    QTest::newRow("absent") << QString() << QStringLiteral("类型");
}

void tst_Records::categoryNames()
{
    QFETCH(QString, category);
    QFETCH(QString, name);
    QJsonObject object;
    if (!category.isNull())
        object.insert("category", category);
    QCOMPARE(VELEvent(object).categoryName(), name);
}

void tst_Records::times_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QTimeZone shanghai("Asia/Shanghai");
    // Only the exact layout of date, single space, then hours, minutes and seconds is accepted.
    // The result carries the pinned zone.
    QTest::newRow("full") << "2013-05-01 19:30:45"
                          << QDateTime(QDate(2013, 5, 1), QTime(19, 30, 45), shanghai);
    QTest::newRow("date only") << "2013-05-01" << QDateTime();
    QTest::newRow("other layout") << "2013/05/01 19:30:45" << QDateTime();
    QTest::newRow("midnight") << "2013-12-31 00:00:00"
                              << QDateTime(QDate(2013, 12, 31), QTime(0, 0), shanghai);
    // A leap day parses in a leap year, while the same day in a non-leap year, hour 24 and minute
    // 60 are all rejected.
    QTest::newRow("leap day") << "2016-02-29 08:00:00"
                              << QDateTime(QDate(2016, 2, 29), QTime(8, 0), shanghai);
    QTest::newRow("no such day") << "2013-02-29 19:30:45" << QDateTime();
    QTest::newRow("no such hour") << "2013-05-01 24:00:00" << QDateTime();
    QTest::newRow("no such minute") << "2013-05-01 19:60:00" << QDateTime();
    // Near misses such as a T separator, no seconds, a trailing space, a sign or full-width digits
    // all yield an invalid QDateTime.
    QTest::newRow("T between") << "2013-05-01T19:30:45" << QDateTime();
    QTest::newRow("no seconds") << "2013-05-01 19:30" << QDateTime();
    QTest::newRow("trailing space") << "2013-05-01 19:30:45 " << QDateTime();
    QTest::newRow("sign in a field") << "2013-+5-01 19:30:45" << QDateTime();
    QTest::newRow("full-width digits") << QStringLiteral("２０１３-05-01 19:30:45") << QDateTime();
}

void tst_Records::times()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    // begin_time is the key beginTime() reads; the brace form builds a one-key object.
    VELEvent event(QJsonObject{ { "begin_time", text } });
    QCOMPARE(event.beginTime(), expected);
    // The service's wall-clock time in the device's zone, eight hours ahead of UTC.
    if (expected.isValid()) {
        // QDateTime equality already compares instants; these extra checks also pin the offset
        // itself at 28800 seconds.
        QCOMPARE(event.beginTime().toUTC(), expected.toUTC());
        QCOMPARE(event.beginTime().offsetFromUtc(), 8 * 3600);
    }
}

void tst_Records::listSkipsNonObjectsAndKeepsOrder()
{
    auto list = VELObject::objectWithString<VELEventArray>(
            R"({"start":0,"count":3,"total":"75","events":[{"id":"a"},7,{"id":"b"},"x",{"id":"c"}]})");
    QVERIFY(list);
    QCOMPARE(list->start(), 0);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->total(), 75);
    const QList<VELEventPtr> events = list->objectArray();
    // Only the three objects become rows, still in their original order; the 7 and the "x" are
    // skipped.
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(0)->identifier(), QStringLiteral("a"));
    QCOMPARE(events.at(2)->identifier(), QStringLiteral("c"));
    // objectArray hands back the same row pointers on every call, so changes made through one copy
    // are seen through the other.
    QCOMPARE(list->objectArray().first(), events.first()); // the same rows on every call
    // A page with no events key gives an empty list, not a null one.
    QCOMPARE(VELObject::objectWithString<VELLocArray>(R"({"total":0})")->objectArray().size(), 0);
    // objectName gives the dictionary key that holds each array type's rows.
    QCOMPARE(VELTicketArray::objectName(), QStringLiteral("orders"));
    QCOMPARE(VELPhotoArray::objectName(), QStringLiteral("photos"));
}

void tst_Records::sharedRecordAnnouncesChanges()
{
    VELEventPtr event = VELObject::objectWithString<VELEvent>(R"({"id":"1"})");
    VELEventPtr seenElsewhere = event; // another screen holding the same row
    // The spy counts changed emissions from the one shared object, whichever pointer is used to
    // reach it.
    QSignalSpy changed(event.get(), &VELObject::changed);
    event->setStatus(QStringLiteral("wish"));
    event->setParticipateDateStr(QStringLiteral("2013-05-02"));
    // Each setter emits changed once, so two setters give two signals.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(seenElsewhere->status(), QStringLiteral("wish"));
    // A date-only string is read as midnight in the pinned zone.
    QCOMPARE(seenElsewhere->participateDate(),
             QDateTime(QDate(2013, 5, 2), QTime(0, 0), QTimeZone("Asia/Shanghai")));
    // Setting a null status removes the key from the dictionary instead of storing an empty
    // string.
    event->setStatus(QString());
    QVERIFY(!event->dictionary().contains("status"));
}

void tst_Records::citiesEqualByIdentifier()
{
    VELLoc first(QJsonObject{ { "id", "108288" }, { "name", QStringLiteral("北京") } });
    VELLoc second(QJsonObject{ { "id", "108288" }, { "name", "Beijing" } });
    VELLoc other(QJsonObject{ { "id", "108296" }, { "name", QStringLiteral("北京") } });
    // Equality and qHash use the identifier alone: different names with the same id are equal, and
    // the same name with different ids is not.
    QVERIFY(first == second);
    QVERIFY(!(first == other));
    QCOMPARE(qHash(first), qHash(second));
}

void tst_Records::nestedRecordsAreSharedAndWriteBack()
{
    auto ticket = VELObject::objectWithString<VELTicket>(
            R"({"id":"o1","event":{"id":"e1","status":"wish"}})");
    const VELEventPtr event = ticket->event();
    // The nested record is built once and then returned as the same pointer on every call.
    QCOMPARE(ticket->event(), event);
    QSignalSpy parentChanged(ticket.get(), &VELObject::changed);
    event->setStatus(QStringLiteral("participate"));
    // A change made through the nested record emits changed on the parent exactly once.
    QCOMPARE(parentChanged.size(), 1);
    QCOMPARE(ticket->event()->status(), QStringLiteral("participate"));
    // What is written out (a snapshot) carries the change too.
    const auto reread = VELTicket::objectWithString(ticket->string());
    QCOMPARE(reread->event()->status(), QStringLiteral("participate"));

    // A new dictionary starts new nested records; the old one no longer writes into it.
    ticket->setString(R"({"id":"o1","event":{"id":"e1","status":"wish"}})");
    // setString drops the old nested record, so the event fetched afterwards is a different
    // object.
    QVERIFY(ticket->event() != event);
    event->setStatus(QStringLiteral("over"));
    // The detached record no longer writes into the parent, so the status read through the ticket
    // stays as parsed.
    QCOMPARE(ticket->event()->status(), QStringLiteral("wish"));

    // The nested record outlives a parent that is gone, without writing anywhere.
    VELEventPtr survivor = ticket->event();
    ticket.reset();
    survivor->setStatus(QStringLiteral("participate"));
    QCOMPARE(survivor->status(), QStringLiteral("participate"));
}

void tst_Records::listRowsAreSharedAndWriteBack()
{
    auto list = VELObject::objectWithString<VELEventArray>(
            R"({"total":3,"events":[{"id":"a"},7,{"id":"b","title":"t"}]})");
    const QList<VELEventPtr> rows = list->objectArray();
    // The 7 is skipped, so row 1 corresponds to element 2 of the underlying JSON array.
    QCOMPARE(rows.size(), 2);
    rows.at(1)->setStatus(QStringLiteral("wish"));
    // Written at its own place in the array, past the element that is not a record.
    const QJsonArray array = list->dictionary().value("events").toArray();
    QCOMPARE(array.at(1), QJsonValue(7));
    // The write-back touches only the changed key and keeps the row's other fields, such as its
    // title.
    QCOMPARE(array.at(2).toObject().value("status").toString(), QStringLiteral("wish"));
    QCOMPARE(array.at(2).toObject().value("title").toString(), QStringLiteral("t"));
    QCOMPARE(list->objectArray().at(1)->status(), QStringLiteral("wish"));
}

void tst_Records::photoSizesAndTicketEvent()
{
    // Each size is an array of width then height, and either entry may be a number or numeric
    // text.
    VELPhoto photo(QJsonObject{ { "sizes",
                                  QJsonObject{ { "image", QJsonArray{ 640, "480" } },
                                               { "thumb", QJsonArray{ 100 } } } } });
    QCOMPARE(photo.imageSize(), QSizeF(640, 480));
    // A missing height reads as 0 and a missing size key as (0, 0), as on a default-constructed
    // photo.
    QCOMPARE(photo.thumbSize(), QSizeF(100, 0));
    QCOMPARE(photo.coverSize(), QSizeF(0, 0));
    QCOMPARE(VELPhoto().iconSize(), QSizeF(0, 0));

    auto ticket = VELObject::objectWithString<VELTicket>(
            R"({"id":"o1","price":"88.5","num":2,"event":{"id":"e1","title":"话剧"}})");
    // The price arrives as text and is read as a float; 88.5 is exact in float, so the comparison
    // is exact.
    QCOMPARE(ticket->price(), 88.5f);
    QCOMPARE(ticket->num(), 2);
    QCOMPARE(ticket->event()->title(), QStringLiteral("话剧"));
    // A ticket with no event key gives a null pointer rather than an empty event.
    QVERIFY(!VELTicket().event());
}

void tst_Records::expiryHelpers()
{
    const QDateTime now(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC);
    // Pins Clock's notion of now, so the expiry computed from a relative lifetime can be compared
    // exactly.
    Clock::setNow(now);
    // A relative lifetime in seconds keeps its fraction to the millisecond: 3600.5 s is now plus
    // 3,600,500 ms.
    QCOMPARE(VELObject::dateFromExpiresin(3600.5).toMSecsSinceEpoch(),
             now.addMSecs(3600500).toMSecsSinceEpoch());
    // An absolute timestamp counts seconds from the Unix epoch, so 86400 is exactly one day after
    // it.
    QCOMPARE(VELObject::dateFromExpiresTimestamp(86400).toUTC(),
             QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC));
    // The inverse conversion returns seconds with their fraction: 1500 ms gives 1.5.
    QCOMPARE(VELObject::expiresTimestamp(QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC)), 1.5);
}

void tst_Records::factoriesMakeTheirOwnType()
{
    // Checked at compile time: each type's own factory returns a shared_ptr of that type, not of
    // the base class.
    static_assert(std::is_same_v<decltype(VELEventArray::objectWithString(QString())),
                                 std::shared_ptr<VELEventArray>>);
    static_assert(std::is_same_v<decltype(VELLoc::objectWithDictionary(QJsonObject())),
                                 std::shared_ptr<VELLoc>>);
    const auto page
            = VELEventArray::objectWithString(R"({"start":0,"total":1,"events":[{"id":"7"}]})");
    QVERIFY(page);
    QCOMPARE(page->total(), 1);
    QCOMPARE(page->objectArray().first()->identifier(), "7");
    // The per-type factories also return null on unreadable text.
    QVERIFY(!VELPhotoArray::objectWithString("not json"));
}

void tst_Records::atomEntryHoldsAnyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    // Markup characters must come back exactly as typed once a reader has unescaped them.
    QTest::newRow("markup") << "<b>&amp;</b> \"前排\""
                            << "<b>&amp;</b> \"前排\"";
    // Control characters other than tab, LF and CR are dropped (here \x01 and \x1b), while \x7f is
    // kept.
    QTest::newRow("control characters")
            << QString::fromUtf8("第一排\x01\x1b\x7f") << QString::fromUtf8("第一排\x7f");
    QTest::newRow("tab and line ends") << "a\tb\nc\rd"
                                       << "a\tb\nc\rd";
    // NUL is dropped, since XML 1.0 cannot carry it.
    QTest::newRow("nul") << QString("ab") + QChar(0) + "cd"
                         << "abcd";
    // The non-characters U+FFFE and U+FFFF and an unpaired low surrogate are dropped, while a
    // properly paired emoji survives.
    QTest::newRow("non-characters and a lone surrogate") << QString("x") + QChar(0xFFFE)
                    + QChar(0xFFFF) + QChar(0xDC00) + "😀" << QString::fromUtf8("x😀");
}

// What a user types into a photo's description always makes an entry the service can read.
void tst_Records::atomEntryHoldsAnyText()
{
    QFETCH(QString, text);
    VELAtomEntry entry;
    // The same text goes into both the content and the desc field, so each place must be cleaned.
    entry.setContent(text);
    entry.addAttribute("desc", text);
    const QByteArray xml = entry.toXml();
    // The bytes are printed as the failure message, so a bad entry shows up in the test log.
    QVERIFY2(VELAtomEntry::isXmlElement(xml), xml.constData());
    QFETCH(QString, sent);
    QXmlStreamReader reader(xml);
    QStringList texts;
    // Steps into the root element, then collects the text of each child element in turn.
    QVERIFY(reader.readNextStartElement());
    while (reader.readNextStartElement())
        texts << reader.readElementText();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // Exactly two child elements are expected, each holding the cleaned text.
    QCOMPARE(texts, (QStringList{ sent, sent }));
}

// Creates a QCoreApplication without a GUI; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Records)
#include "tst_records.moc"
