#include "EncodedPicture.h"
#include "event/PickedPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A JPEG of the given size, left half red and right half blue, with an EXIF orientation tag when
// one is given (as a camera writes it: the pixels as the sensor saw them, the turn in the tag).
QByteArray jpeg(QSize size, quint16 orientation = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    if (orientation == 0)
        return bytes;
    // APP1 "Exif": a big-endian TIFF header and one IFD holding the orientation (0x0112, SHORT).
    QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08", 14);
    exif += QByteArray("\0\x01", 2);
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray(2, '\0');
    exif += QByteArray(4, '\0');
    QByteArray segment("\xff\xe1", 2);
    const int length = int(exif.size()) + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    return bytes.left(2) + segment + bytes.mid(2);
}

} // namespace

// The picture an upload takes: fitted into 450 × 450, upright, with its thumbnail.
class tst_PickedPicture : public QObject
{
    Q_OBJECT

private slots:
    void scaledToFit_data();
    void scaledToFit();
    void thumbnail_data();
    void thumbnail();
    void exifOrientationIsApplied();
    void unreadableFileIsRefused();
    void vectorPictureIsRefused_data();
    void vectorPictureIsRefused();
    void uploadBytesAreTheFittedPicture();

private:
    QTemporaryDir m_directory;
};

void tst_PickedPicture::scaledToFit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("wide") << QSize(3000, 2000) << QSize(450, 300);
    QTest::newRow("tall") << QSize(400, 800) << QSize(225, 450);
    QTest::newRow("small") << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("exactly the limit") << QSize(450, 450) << QSize(450, 450);
    QTest::newRow("one pixel over") << QSize(451, 100) << QSize(450, 100);
}

void tst_PickedPicture::scaledToFit()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, fitted);
    const QString path = m_directory.filePath(QStringLiteral("picture.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpeg(picture));
    file.close();
    const auto read = PickedPicture::read(path);
    QVERIFY(read);
    QCOMPARE(read->image().size(), fitted);
}

void tst_PickedPicture::thumbnail_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("portrait") << QSize(200, 300) << QSize(78, 112);
    QTest::newRow("landscape") << QSize(300, 200) << QSize(78, 59);
    QTest::newRow("square") << QSize(200, 200) << QSize(78, 59);
}

void tst_PickedPicture::thumbnail()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, thumbnail);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::green);
    QCOMPARE(PickedPicture(image).thumbnail().size(), thumbnail);
}

// A portrait photo whose sensor pixels lie on their side comes out upright: the left (red) half
// of the stored pixels is the top once turned by 90 degrees.
void tst_PickedPicture::exifOrientationIsApplied()
{
    const QString path = m_directory.filePath(QStringLiteral("camera.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpeg(QSize(800, 600), 6));
    file.close();
    const auto read = PickedPicture::read(path);
    QVERIFY(read);
    const QImage upright = read->image();
    QCOMPARE(upright.size(), QSize(338, 450));
    QVERIFY(qRed(upright.pixel(169, 40)) > 200 && qBlue(upright.pixel(169, 40)) < 60);
    QVERIFY(qBlue(upright.pixel(169, 410)) > 200 && qRed(upright.pixel(169, 410)) < 60);
    QCOMPARE(read->thumbnail().size(), QSize(78, 112));
}

void tst_PickedPicture::unreadableFileIsRefused()
{
    const QString path = m_directory.filePath(QStringLiteral("notes.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    QString error;
    QVERIFY(!PickedPicture::read(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!PickedPicture::read(m_directory.filePath(QStringLiteral("missing.jpg"))));
}

void tst_PickedPicture::vectorPictureIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("named as SVG") << "drawing.svg";
    QTest::newRow("named as a photo") << "photo.jpg";
}

// An SVG that draws another file of this machine into itself never becomes an upload.
void tst_PickedPicture::vectorPictureIsRefused()
{
    QFETCH(QString, name);
    const QString secret = m_directory.filePath(QStringLiteral("secret.png"));
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(secret));
    const QString path = m_directory.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(svgDrawing(secret));
    file.close();
    QString error;
    QVERIFY(!PickedPicture::read(path, &error));
    QVERIFY(!error.isEmpty());
}

void tst_PickedPicture::uploadBytesAreTheFittedPicture()
{
    QImage image(QSize(900, 600), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray bytes = PickedPicture(image).jpegData();
    QVERIFY(bytes.startsWith("\xff\xd8"));
    QCOMPARE(QImage::fromData(bytes, "JPEG").size(), QSize(450, 300));
}

QTEST_MAIN(tst_PickedPicture)
#include "tst_pickedpicture.moc"
