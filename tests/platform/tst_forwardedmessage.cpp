/*
 * Table-driven checks of ForwardedMessage::read. An object with a text "url" (and an optional
 * "source"), or with an object "push", is accepted; when both are present it becomes a push
 * message. Non-JSON, truncated JSON, arrays, keys of the wrong type, or an object with neither key
 * yield no message. writesWhatItReads checks that toJson output reads back as an equal message for
 * both URL and push forms.
 */
#include "platform/ForwardedMessage.h"

#include <QTest>

class tst_ForwardedMessage : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void writesWhatItReads();
};

void tst_ForwardedMessage::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("push");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("eventId");

    // Each row lists the bytes, whether they are accepted, whether the result is a push, then the
    // expected url, source and push "eid"; empty strings stand for absent values.
    QTest::newRow("url") << QByteArray(R"({"url":"velari://activated?alias=a%40b.com"})") << true
                         << false << "velari://activated?alias=a%40b.com"
                         << ""
                         << "";
    QTest::newRow("url and source") << QByteArray(R"({"url":"wx://x","source":"com.tencent.xin"})")
                                    << true << false << "wx://x"
                                    << "com.tencent.xin"
                                    << "";
    QTest::newRow("push") << QByteArray(R"({"push":{"eid":"20000001"}})") << true << true << ""
                          << ""
                          << "20000001";
    // With both keys present the message is a push and its url reads as empty.
    QTest::newRow("push before url")
            << QByteArray(R"({"push":{"eid":"7"},"url":"velari://x"})") << true << true << ""
            << ""
            << "7";
    QTest::newRow("not json") << QByteArray("velari://x") << false << false << ""
                              << ""
                              << "";
    QTest::newRow("truncated") << QByteArray(R"({"url":"velari://x)") << false << false << ""
                               << ""
                               << "";
    QTest::newRow("array") << QByteArray(R"([{"url":"velari://x"}])") << false << false << ""
                           << ""
                           << "";
    // A "push" that is not an object rejects the whole message, even though its url is valid.
    QTest::newRow("push not an object")
            << QByteArray(R"({"push":"20000001","url":"velari://x"})") << false << false << ""
            << ""
            << "";
    QTest::newRow("url not a text") << QByteArray(R"({"url":12})") << false << false << ""
                                    << ""
                                    << "";
    // A source alone is not enough; url or push must be present.
    QTest::newRow("neither") << QByteArray(R"({"source":"x"})") << false << false << ""
                             << ""
                             << "";
}

void tst_ForwardedMessage::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const std::optional<ForwardedMessage> message = ForwardedMessage::read(bytes);
    QCOMPARE(message.has_value(), valid);
    if (!message)
        return;
    // QTEST compares against the current row's column with that name; these checks run only for
    // accepted rows.
    QTEST(message->isPush(), "push");
    QTEST(message->url(), "url");
    QTEST(message->source(), "source");
    // The event id is read from the push payload's "eid". For URL messages the payload has no such
    // entry, so toString yields an empty string that matches the row's "".
    QTEST(message->pushPayload().value("eid").toString(), "eventId");
}

void tst_ForwardedMessage::writesWhatItReads()
{
    // One URL with percent-encoded text and a source, one without a source, and a push whose
    // payload holds a nested map, so both forms and the default source are covered.
    for (const ForwardedMessage &sent :
         { ForwardedMessage::openUrl("velari://activated?alias=%E5%B0%8F%E6%98%8E", "app"),
           ForwardedMessage::openUrl("velari://x"),
           ForwardedMessage::push(
                   { { "eid", "20000001" }, { "aps", QVariantMap{ { "badge", 2 } } } }) }) {
        const std::optional<ForwardedMessage> read = ForwardedMessage::read(sent.toJson());
        QVERIFY(read);
        QCOMPARE(read->isPush(), sent.isPush());
        QCOMPARE(read->url(), sent.url());
        QCOMPARE(read->source(), sent.source());
        QCOMPARE(read->pushPayload(), sent.pushPayload());
    }
}

QTEST_GUILESS_MAIN(tst_ForwardedMessage)
#include "tst_forwardedmessage.moc"
