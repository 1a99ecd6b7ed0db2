/*
 * Checks that MultipartBody::parse splits a multipart body into part bodies using the boundary
 * given in the content type, and refuses bodies it cannot read. A data-driven Qt test: parts_data
 * supplies a content type, a raw body, whether parsing should succeed, and the expected bodies in
 * order. parts compares the parsed bodies with them and checks one form-data disposition
 * parameter.
 */
#include "MultipartBody.h"

#include <QTest>

class tst_MultipartBody : public QObject
{
    Q_OBJECT

private slots:
    void parts_data();
    void parts();
};

void tst_MultipartBody::parts_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QList<QByteArray>>("bodies");

    // Binary part content that contains a CR LF and a dash line whose boundary differs from the
    // real one. The parser must keep that line inside the part. The length is passed explicitly so
    // the array holds exactly these 27 bytes.
    const QByteArray jpeg("\xff\xd8\r\n--not-the-boundary\r\n\xff\xd9", 27);
    // The boundary parameter comes after another parameter. Each part's body ends before the CR LF
    // that starts the next delimiter, so neither body keeps a trailing line end.
    QTest::newRow("form data with CR LF")
            << QByteArray("multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY-1")
            << "--0xKhTmLbOuNdArY-1\r\nContent-Disposition: form-data; name=\"desc\"\r\n\r\n"
               "第一排\r\n--0xKhTmLbOuNdArY-1\r\nContent-Disposition: form-data; name=\"image\"; "
               "filename=\"image.jpeg\"\r\nContent-Type: image/jpeg\r\n\r\n"
                    + jpeg + "\r\n--0xKhTmLbOuNdArY-1--\r\n"
            << true << QList<QByteArray>{ "第一排", jpeg };
    // The boundary is quoted in the header and lines end in bare LF. The first part's content runs
    // straight into the delimiter with no line end, and the closing delimiter has no trailing line
    // end.
    QTest::newRow("related parts with bare LF and a quoted boundary")
            << QByteArray("multipart/related; boundary=\"b-2\"")
            << QByteArray("--b-2\nContent-Type: application/atom+xml\n\n<entry/>--b-2\n"
                          "Content-Type: image/jpeg\n\nAAEC\n--b-2--")
            << true << QList<QByteArray>{ "<entry/>", "AAEC" };
    // A multipart type with no boundary parameter gives no result, even though the body looks like
    // one part.
    QTest::newRow("no boundary") << QByteArray("multipart/form-data") << QByteArray("--x\r\n\r\n")
                                 << false << QList<QByteArray>();
    // The closing delimiter never arrives, so the whole body is refused rather than returning the
    // partial part.
    QTest::newRow("truncated before the closing delimiter")
            << QByteArray("multipart/form-data; boundary=x")
            << QByteArray("--x\r\nContent-Disposition: form-data; name=\"desc\"\r\n\r\nhalf")
            << false << QList<QByteArray>();
}

void tst_MultipartBody::parts()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(QList<QByteArray>, bodies);

    // An empty result means the body was unreadable, so the test stops after checking that this
    // was expected.
    const auto parts = MultipartBody::parse(contentType, body);
    QCOMPARE(bool(parts), readable);
    if (!parts)
        return;
    QList<QByteArray> found;
    // Collects only the bodies, in order, so headers and dispositions do not enter the comparison.
    for (const auto &part : *parts)
        found << part.body;
    QCOMPARE(found, bodies);
    // Only the first row is a readable form-data body, and its second part is the one that carries
    // a filename parameter.
    if (contentType.startsWith("multipart/form-data"))
        QCOMPARE(parts->at(1).dispositionParameter("filename"), QByteArray("image.jpeg"));
}

QTEST_APPLESS_MAIN(tst_MultipartBody)
#include "tst_multipartbody.moc"
