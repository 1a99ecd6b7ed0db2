/*
 * Checks, through table-driven QtTest cases, the free functions of the Sharing namespace: building
 * and parsing form-encoded queries, pulling a host or a query out of a URL string, turning an
 * OAuth 2 redirect's parameters into an error, and converting expires-in values and stored
 * timestamps to dates. Each *_data slot fills a table, and the matching slot reads each row with
 * QFETCH and compares it against one function call. The expiry test pins the injectable clock, and
 * cleanup returns it to real time after every test.
 */
#include "TestHome.h"
#include "platform/Clock.h"
#include "sharing/SharingUtilities.h"

#include <QTest>

using namespace Sharing;

// The URL and OAuth 2 helpers the social-network clients share.
class tst_SharingUtilities : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function. Passing an invalid QDateTime is how Clock goes back to real
    // time after expiryDates pinned it.
    void cleanup() { Clock::setNow(QDateTime()); }

    void queryStrings_data();
    void queryStrings();
    void decodedParameters();
    void urlsWithParameters();
    void queryOfAUrl_data();
    void queryOfAUrl();
    void hosts_data();
    void hosts();
    void redirectErrors_data();
    void redirectErrors();
    void expiryDates();
};

// Each row pairs an ordered parameter list with the exact query expected. A space becomes '+', a
// tilde stays literal, and reserved characters and non-ASCII text become percent-encoded UTF-8
// bytes. A null value yields a bare key with no '=', a list repeats its key once per element, and
// no parameters give an empty string.
void tst_SharingUtilities::queryStrings_data()
{
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<QString>("query");
    QTest::newRow("space and tilde") << Parameters{ { "q", "a b~c" } } << "q=a+b~c";
    QTest::newRow("reserved and UTF-8")
            << Parameters{ { "s", "活动&=/?" } } << "s=%E6%B4%BB%E5%8A%A8%26%3D%2F%3F";
    // Insertion order is kept rather than sorted, so z comes before a. The null QString for a
    // writes just "a", and the double 2.5 is written in plain decimal.
    QTest::newRow("order kept, number, empty")
            << Parameters{ { "z", 1 }, { "a", QString() }, { "m", 2.5 } } << "z=1&a&m=2.5";
    QTest::newRow("list") << Parameters{ { "id", QVariantList{ 3, "x y" } } } << "id=3&id=x+y";
    // Keys are encoded by the same rule as values, so the space in "a b" becomes '+'.
    QTest::newRow("encoded key") << Parameters{ { "a b", "1" } } << "a+b=1";
    QTest::newRow("none") << Parameters{} << "";
}

void tst_SharingUtilities::queryStrings()
{
    QFETCH(Parameters, parameters);
    QFETCH(QString, query);
    QCOMPARE(queryString(parameters), query);
}

void tst_SharingUtilities::decodedParameters()
{
    // A repeated key keeps every value, and a key without '=' is present with a null value.
    const DecodedParameters repeated = decodedUrlencodedParameters("a=1&b&a=2");
    QStringList values = repeated.values("a");
    // values() gives no promised order, so sorting first makes the comparison independent of it.
    values.sort();
    QCOMPARE(values, QStringList({ "1", "2" }));
    QVERIFY(repeated.contains("b"));
    QCOMPARE(repeated.value("b"), QString());
    // Only the first '=' splits key from value and the text after a second '=' is dropped, so
    // "t=x=y" yields "x", not "x=y".
    QCOMPARE(decodedUrlencodedParameters("t=x=y").value("t"), "x");
    // On decoding, '+' becomes a space and percent escapes are read as UTF-8.
    QCOMPARE(decodedUrlencodedParameters("s=a+b%E6%B4%BB").value("s"), "a b活");
    // The round trip returns the input unchanged, so urlencodedString must escape the literal '+';
    // otherwise decoding would turn it into a space.
    QCOMPARE(urldecodedString(urlencodedString("a b+c~活")), "a b+c~活");
}

void tst_SharingUtilities::urlsWithParameters()
{
    // The separator depends on the base: '?' when it has no query and '&' when it already has one.
    // An empty list appends nothing, not even '?'.
    QCOMPARE(URLStringByAddingParameters("https://h/p", { { "a", "1" } }), "https://h/p?a=1");
    QCOMPARE(URLStringByAddingParameters("https://h/p?x=0", { { "a", "1" } }),
             "https://h/p?x=0&a=1");
    QCOMPARE(URLStringByAddingParameters("https://h/p", {}), "https://h/p");
}

void tst_SharingUtilities::queryOfAUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // queryParameters reads only what lies between '?' and '#'. A code in the fragment is ignored,
    // and a URL with only a fragment gives a null value for the key.
    QTest::newRow("query") << "http://h/p?code=abc&state=1"
                           << "code"
                           << "abc";
    QTest::newRow("fragment left out") << "http://h/p?code=abc#code=zzz"
                                       << "code"
                                       << "abc";
    QTest::newRow("no query") << "http://h/p#code=zzz"
                              << "code" << QString();
}

void tst_SharingUtilities::queryOfAUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(queryParameters(url).value(key), value);
}

void tst_SharingUtilities::hosts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    // hostOfURLString drops the port and any query and keeps the host's letter case as written.
    // Text without a scheme gives a null string.
    QTest::newRow("port") << "https://api.weibo.com:443/x"
                          << "api.weibo.com";
    QTest::newRow("query") << "http://www.velari.com?x=1"
                           << "www.velari.com";
    QTest::newRow("bare") << "http://Www.Velari.com"
                          << "Www.Velari.com";
    QTest::newRow("no scheme") << "www.velari.com/x" << QString();
}

void tst_SharingUtilities::hosts()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QCOMPARE(hostOfURLString(url), host);
}

// code is the expected VELError code, and -1 means no error at all. invalid_request maps to 0,
// access_denied to 4, temporarily_unavailable to 8, and an unlisted error name to 9.
void tst_SharingUtilities::redirectErrors_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("code");
    QTest::newRow("none") << "code=1" << -1;
    QTest::newRow("invalid_request") << "error=invalid_request" << 0;
    QTest::newRow("access_denied") << "error=access_denied&error_description=no" << 4;
    QTest::newRow("temporarily_unavailable") << "error=temporarily_unavailable" << 8;
    QTest::newRow("another") << "error=bad_luck" << 9;
}

void tst_SharingUtilities::redirectErrors()
{
    QFETCH(QString, query);
    QFETCH(int, code);
    const std::optional<VELError> error
            = errorByCheckingOAuthv2RedirectURIParameters(decodedUrlencodedParameters(query));
    // A query without an error key gives std::nullopt. Only then does the test stop early.
    QCOMPARE(error.has_value(), code >= 0);
    if (!error)
        return;
    QCOMPARE(error->code, code);
    QCOMPARE(error->domain, kOAuth2ErrorDomain);
    // Every error also carries a non-empty localized description in details.
    QVERIFY(!error->details.value("NSLocalizedDescription").toString().isEmpty());
    // Every redirect parameter comes along.
    const DecodedParameters parameters = decodedUrlencodedParameters(query);
    // Each decoded redirect parameter, such as error_description, must be copied into details
    // under its own key with the same string.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        QCOMPARE(error->details.value(it.key()).toString(), it.value());
}

void tst_SharingUtilities::expiryDates()
{
    // A fixed instant keeps the comparisons exact. Clock::setNow makes the expiry helpers read it
    // as the current time.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1797000000, Qt::UTC);
    Clock::setNow(now);
    // expires-in is accepted as a numeric string or an int and added to now as seconds. An empty
    // QVariant adds nothing and yields now itself.
    QCOMPARE(dateFromExpiresin("3600"), now.addSecs(3600));
    QCOMPARE(dateFromExpiresin(7200), now.addSecs(7200));
    QCOMPARE(dateFromExpiresin(QVariant()), now);
    // Writing a timestamp and reading it back keeps the milliseconds: a date 500 ms past now
    // survives the trip.
    QCOMPARE(dateFromExpiresTimestamp(expiresTimestamp(now.addMSecs(500))), now.addMSecs(500));
}

QTEST_MAIN(tst_SharingUtilities)
#include "tst_sharingutilities.moc"
