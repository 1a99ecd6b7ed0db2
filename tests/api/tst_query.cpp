/*
 * Checks how VELQuery builds request URLs, which path and parameters each named query factory
 * produces, and how VELService parses a query string. requestURL sets a base and compares both the
 * built text and the URL object's encoding. catalogue reads back subPath and parameters as plain
 * text and expects the factories to leave the base unset. parseQueryString checks percent-decoding
 * and the handling of malformed pairs.
 */
#include "api/VELQuery.h"
#include "api/VELService.h"
#include "api/VelariQueryCity.h"
#include "api/VelariQueryEvent.h"
#include "api/VelariQueryPeople.h"
#include "api/VelariQueryPhoto.h"
#include "api/VelariQueryRecommendation.h"

#include <QTest>

using StringMap = QMap<QString, QString>;

class tst_Query : public QObject
{
    Q_OBJECT

private slots:
    void requestURL_data();
    void requestURL();
    void catalogue_data();
    void catalogue();
    void parseQueryString();
};

void tst_Query::requestURL_data()
{
    QTest::addColumn<QString>("subPath");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("expected");

    // The rows cover escaping. Non-ASCII text is UTF-8 percent-encoded once, characters that would
    // end a value (&, =, ?) are escaped, % becomes %25 and a blank becomes %20, in the path as
    // well.
    const QString base = QStringLiteral("http://api.velari.com");
    QTest::newRow("no parameters") << "/v2/event/123" << QVariantMap() << base + "/v2/event/123";
    // Integers and strings alike appear as decimal text, in key order, because QVariantMap keeps
    // its keys sorted.
    QTest::newRow("numbers as decimal")
            << "/v2/event/list" << QVariantMap{ { "count", 30 }, { "loc", "108288" } }
            << base + "/v2/event/list?count=30&loc=108288";
    QTest::newRow("chinese escaped once")
            << "/v2/event/search" << QVariantMap{ { "q", QStringLiteral("音乐") } }
            << base + "/v2/event/search?q=%E9%9F%B3%E4%B9%90";
    QTest::newRow("reserved characters stay inside the value")
            << "/v2/event/search" << QVariantMap{ { "q", "rock&roll=fun?" } }
            << base + "/v2/event/search?q=rock%26roll%3Dfun%3F";
    QTest::newRow("percent and blank") << "/v2/event/search" << QVariantMap{ { "q", "100% live" } }
                                       << base + "/v2/event/search?q=100%25%20live";
    QTest::newRow("path with a blank")
            << "/v2/event/a b" << QVariantMap() << base + "/v2/event/a%20b";
}

void tst_Query::requestURL()
{
    QFETCH(QString, subPath);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, expected);
    // The base is set after construction, so the URL reflects the base in effect when it is read.
    VELQuery query(subPath, parameters);
    query.setApiBaseUrlString(QStringLiteral("http://api.velari.com"));
    QCOMPARE(query.requestURLString(), expected);
    // The URL object sends exactly that text.
    QCOMPARE(QString::fromLatin1(query.requestURL().toEncoded()), expected);
    // parametersUrlString is empty exactly when there are no parameters, which is why the first
    // row's URL has no query part at all.
    QCOMPARE(query.parametersUrlString().isEmpty(), parameters.isEmpty());
}

void tst_Query::catalogue_data()
{
    // Using VELQuery as a column requires it to be a registered metatype.
    QTest::addColumn<VELQuery>("query");
    QTest::addColumn<QString>("path");
    QTest::addColumn<StringMap>("parameters");

    using E = VelariQueryEvent;
    using P = VelariQueryPeople;
    using C = VelariQueryCity;
    using Ph = VelariQueryPhoto;
    using R = VelariQueryRecommendation;
    // none passes an absent start index. The rows show where a default count (10, 20, 30 or 5) is
    // filled in instead and where the parameter is simply left out.
    const std::optional<qint64> none;

    QTest::newRow("event by id") << E::queryForEventById("7") << "/v2/event/7" << StringMap();
    QTest::newRow("participated") << E::queryForParticipatedEventsByPeopleUid("42", 10, "ongoing")
                                  << "/v2/event/user_participated/42"
                                  << StringMap{ { "start", "10" }, { "status", "ongoing" } };
    // Without a start, the wished query sends count 10 and status ongoing instead.
    QTest::newRow("wished, no start")
            << E::queryForWishedEventsByPeopleUid("42", none) << "/v2/event/user_wished/42"
            << StringMap{ { "count", "10" }, { "status", "ongoing" } };
    // Empty search text drops q entirely, while start 0 is still sent, so zero is not treated as
    // absent.
    QTest::newRow("search with empty text")
            << E::queryForEventsByKey("", "108288", 0) << "/v2/event/search"
            << StringMap{ { "loc", "108288" }, { "start", "0" } };
    // A null location drops loc, and the absent start drops start.
    QTest::newRow("search") << E::queryForEventsByKey("rock", QString(), none) << "/v2/event/search"
                            << StringMap{ { "q", "rock" } };
    QTest::newRow("guessed") << E::queryForGuessedEventsByLocation("108288", 30)
                             << "/v2/event/user_guessed"
                             << StringMap{ { "loc_id", "108288" },
                                           { "start", "30" },
                                           { "count", "30" } };
    QTest::newRow("hot list") << E::queryForEventsByLocation("108288", QString(), none)
                              << "/v2/event/list"
                              << StringMap{ { "loc", "108288" }, { "count", "30" } };
    // Given a start, the list query sends it alongside count 30.
    QTest::newRow("weekend list") << E::queryForEventsByLocation("108288", "weekend", 30)
                                  << "/v2/event/list"
                                  << StringMap{ { "loc", "108288" },
                                                { "day_type", "weekend" },
                                                { "start", "30" },
                                                { "count", "30" } };
    // This overload adds fixed photo parameters (image, 5) on top of the filters.
    QTest::newRow("browse by district")
            << E::queryForEventsByLocation("108288", "future", "music", "chaoyang", 0)
            << "/v2/event/list" << StringMap{ { "loc", "108288" },   { "day_type", "future" },
                                              { "type", "music" },   { "district", "chaoyang" },
                                              { "start", "0" },      { "photo_cate", "image" },
                                              { "photo_count", "5" } };
    // Coordinates passed as text are sent unchanged, and the absent start adds nothing.
    QTest::newRow("nearby") << E::queryForEventsByLocationNearby("108288", "today", "all",
                                                                 "39.900000", "116.400000", none)
                            << "/v2/event/nearby"
                            << StringMap{ { "loc", "108288" },
                                          { "day_type", "today" },
                                          { "type", "all" },
                                          { "lat", "39.900000" },
                                          { "lng", "116.400000" } };
    QTest::newRow("wish") << E::queryForWishEventById("7") << "/v2/event/7/wishers" << StringMap();
    QTest::newRow("participate") << E::queryForParticipateEventById("7")
                                 << "/v2/event/7/participants" << StringMap();
    QTest::newRow("participate on a day")
            << E::queryForParticipateEventById("7", "2026-12-12") << "/v2/event/7/participants"
            << StringMap{ { "participate_date", "2026-12-12" } };

    QTest::newRow("register") << P::queryForRegisterWithDeviceToken("abc")
                              << "/v2/velari_event_app/register" << StringMap{ { "token", "abc" } };
    QTest::newRow("unregister") << P::queryForUnregisterWithDeviceToken("abc")
                                << "/v2/velari_event_app/unregister"
                                << StringMap{ { "token", "abc" } };
    QTest::newRow("tickets") << P::queryForMyTickets() << "/v2/velari_event_app/order/list"
                             << StringMap();
    // The order id goes into the path, and the developer-sign flag is always true.
    QTest::newRow("pass") << P::queryForPasskBookWithOrderId("9")
                          << "/v2/velari_event_app/order/9/passbook"
                          << StringMap{ { "use_developer_sign", "true" } };
    QTest::newRow("reminder read") << P::queryForNotificationType()
                                   << "/v2/velari_event_app/notification_type" << StringMap();
    QTest::newRow("reminder set") << P::queryForNotificationTypeWithType("10")
                                  << "/v2/velari_event_app/notification_type"
                                  << StringMap{ { "notification_type", "10" } };
    // ~me goes into the path unchanged.
    QTest::newRow("me") << P::queryForUserById("~me") << "/v2/user/~me" << StringMap();
    // The start argument is sent as page, together with count 20.
    QTest::newRow("following page")
            << P::queryForFollowingByUid("42", 40) << "/brio/users/42/following"
            << StringMap{ { "page", "40" }, { "count", "20" } };
    QTest::newRow("followers") << P::queryForFollowersByUid("42", none)
                               << "/brio/users/42/followers" << StringMap{ { "count", "20" } };
    QTest::newRow("brief following")
            << P::queryForAllFollowingBriefInfo() << "/brio/in/followings" << StringMap();

    QTest::newRow("city search") << C::queryForSearchCitiesWithKey("bei", 0) << "/v2/loc/search"
                                 << StringMap{ { "q", "bei" }, { "start", "0" } };
    // With no start, the city list sends no parameters at all.
    QTest::newRow("cities") << C::queryForCitiesWithStartIndex(none) << "/v2/loc/list"
                            << StringMap();
    // Doubles are written with six decimals, so 39.9 becomes 39.900000.
    QTest::newRow("geo") << C::queryForCityWithLatitude(39.9, 116.4) << "/v2/loc/geo"
                         << StringMap{ { "lat", "39.900000" }, { "lng", "116.400000" } };
    QTest::newRow("districts") << C::queryForDistrictsByCityId("108288", 20)
                               << "/v2/loc/108288/districts" << StringMap{ { "start", "20" } };

    // With no start, the photos query still sends count 5.
    QTest::newRow("photos") << Ph::queryForPhotosByEventId("7", none) << "/v2/event/7/photos"
                            << StringMap{ { "count", "5" } };
    QTest::newRow("album") << Ph::queryForAlbumByAlbumId("55") << "/v2/album/55" << StringMap();
    // The trailing slash is part of the expected path.
    QTest::newRow("recommendations")
            << R::queryForRecommendations() << "/brio/statuses/" << StringMap();
    QTest::newRow("comments") << R::queryForCommentStatus("3") << "/brio/statuses/3/comments"
                              << StringMap();
}

void tst_Query::catalogue()
{
    QFETCH(VELQuery, query);
    QFETCH(QString, path);
    QFETCH(StringMap, parameters);
    QCOMPARE(query.subPath(), path);
    StringMap actual;
    const QVariantMap given = query.parameters();
    // Values are turned into text with plainText, so numbers and strings compare the same way
    // against the expected map.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        actual.insert(it.key(), VELQuery::plainText(it.value()));
    QCOMPARE(actual, parameters);
    // Factories set no base URL, so whoever sends the query must supply one.
    QVERIFY(query.apiBaseUrlString().isEmpty());
}

void tst_Query::parseQueryString()
{
    // Percent-encoded UTF-8 is decoded into text, and %40 gives @.
    const QVariantMap parsed = VELService::parseQueryString(
            QStringLiteral("alias=%E5%BC%A0%E4%B8%89%40mail.com&code=1&broken&a=b=c"));
    QCOMPARE(parsed.value("alias").toString(), QStringLiteral("张三@mail.com"));
    QCOMPARE(parsed.value("code").toString(), QStringLiteral("1"));
    // The key ends at the first "=", the value at a second one; a pair without "=" is no pair.
    QCOMPARE(parsed.value("a").toString(), QStringLiteral("b"));
    // Three entries, alias, code and a, so "broken" added nothing.
    QCOMPARE(parsed.size(), 3);
}

// Generates main, which runs every private slot of tst_Query without a GUI application.
QTEST_GUILESS_MAIN(tst_Query)
#include "tst_query.moc"
