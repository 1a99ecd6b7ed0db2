#include "theme/VELSkin.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// WCAG 2 relative luminance of an opaque colour.
double luminance(const QColor &colour)
{
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF())
            + 0.0722 * linear(rgb.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class tst_Skin : public QObject
{
    Q_OBJECT

private slots:
    void sharedEntries();
    void values();
    void everyPictureIsDrawn();
    void memoryWarningDropsThePictures();
    void preparedPicturesAreTheDrawnOnes();
    void keysWithoutEntries();
    void segmentTitlesAreLegible_data();
    void segmentTitlesAreLegible();
    void pageDotsStandOut();
};

void tst_Skin::sharedEntries()
{
    VELDefaultSkin skin;
    QCOMPARE(skin.colorWithKey(kColorButtonTextKey), skin.colorWithKey(kColorSettingAuthStatusKey));
    QCOMPARE(*skin.colorWithKey(kColorButtonTextKey), QColor(Qt::white));
    QCOMPARE(skin.imageFileWithKey(kImageBGButtonSCKey), "btn_sc.png");
    QCOMPARE(skin.imageFileWithKey(kImageBGFollowButtonKey), "btn_sc.png");
    QCOMPARE(skin.imageWithKey(kImageBGButtonSCKey), skin.imageWithKey(kImageBGFollowButtonKey));
    QCOMPARE(skin.cachedImageCount(), 1);
    QCOMPARE(skin.fontWithKey(kFontLoginTextKey), skin.fontWithKey(kFontSettingsTextKey));
}

void tst_Skin::values()
{
    VELDefaultSkin skin;
    QCOMPARE(*skin.colorWithKey(kColorHighlightKey), QColor(200, 95, 75));
    QCOMPARE(skin.colorWithKey(kColorShadowKey)->alphaF(), 0.2f);
    QCOMPARE(skin.colorWithKey(kColorClearKey)->alpha(), 0);
    const QFont title = *skin.fontWithKey(kFontNavTitleKey);
    QCOMPARE(title.pixelSize(), 20);
    QVERIFY(title.bold());
    const QFont count = *skin.fontWithKey(kFontEventCellCountKey);
    QCOMPARE(count.pixelSize(), 14);
    QCOMPARE(count.stretch(), int(QFont::Condensed));
    QVERIFY(!skin.fontWithKey(kFontEventDetailTextKey)->bold());
}

void tst_Skin::everyPictureIsDrawn()
{
    VELDefaultSkin skin;
    skin.setDevicePixelRatio(2);
    const QStringList keys = skin.imageKeys();
    // The theme's 80 pictures and the launch picture.
    QCOMPARE(keys.size(), 81);
    for (const QString &key : keys) {
        const QImage image = skin.imageWithKey(key);
        QVERIFY2(!image.isNull(), qPrintable(key));
        QCOMPARE(image.devicePixelRatio(), 2.0);
        // Drawn, not empty: some pixel is not transparent.
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; y += 1)
            for (int x = 0; x < image.width() && !painted; x += 1)
                painted = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(painted, qPrintable(key));
    }
    QCOMPARE(skin.imageWithKey(kImageTabbarHotKey).size(), QSize(60, 60));
    QCOMPARE(skin.cachedImageCount(), 80); // two keys share one file
}

void tst_Skin::memoryWarningDropsThePictures()
{
    VELDefaultSkin skin;
    const QImage first = skin.imageWithKey(kImageNavbarBackButtonKey);
    QCOMPARE(skin.cachedImageCount(), 1);
    skin.didReceiveMemoryWarning();
    QCOMPARE(skin.cachedImageCount(), 0);
    const QImage again = skin.imageWithKey(kImageNavbarBackButtonKey);
    QCOMPARE(again, first);
    QVERIFY(again.cacheKey() != first.cacheKey()); // drawn anew
}

// Pictures drawn ahead on the worker pool are the ones drawn on first use, whether they are
// asked for while still being drawn or after; keys without a picture are passed over.
void tst_Skin::preparedPicturesAreTheDrawnOnes()
{
    VELDefaultSkin drawn;
    VELDefaultSkin prepared;
    drawn.setDevicePixelRatio(2);
    prepared.setDevicePixelRatio(2);
    prepared.prepareImages({ kImageBGHotEventKey, kImageTabbarHotKey, kImagePostAlbumActiviatedKey,
                             kImageBGHotEventKey });
    QCOMPARE(prepared.preparingImageCount(), 2);
    // At once: it waits for its drawing.
    QCOMPARE(prepared.imageWithKey(kImageBGHotEventKey), drawn.imageWithKey(kImageBGHotEventKey));
    QCOMPARE(prepared.preparingImageCount(), 1);
    QVERIFY(BackgroundWork::pool().waitForDone(5000));
    const QImage tab = prepared.imageWithKey(kImageTabbarHotKey);
    QCOMPARE(tab, drawn.imageWithKey(kImageTabbarHotKey));
    QCOMPARE(tab.devicePixelRatio(), 2.0);
    QCOMPARE(prepared.preparingImageCount(), 0);
    QCOMPARE(prepared.cachedImageCount(), 2);
    // Held pictures are not drawn again.
    prepared.prepareImages({ kImageTabbarHotKey });
    QCOMPARE(prepared.preparingImageCount(), 0);
    QCOMPARE(prepared.imageWithKey(kImageTabbarHotKey).cacheKey(), tab.cacheKey());
}

void tst_Skin::keysWithoutEntries()
{
    VELDefaultSkin skin;
    QVERIFY(skin.imageWithKey(kImagePostAlbumActiviatedKey).isNull());
    QVERIFY(!skin.colorWithKey("NoSuchColour"));
    QVERIFY(!skin.fontWithKey("NoSuchFont"));
}

void tst_Skin::segmentTitlesAreLegible_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<qreal>("x"); // where the hot-events bar puts the segment
    QTest::newRow("left") << kImageSegmentedButtonKey << 10.0;
    QTest::newRow("left, selected") << kImageSegmentedButtonPressKey << 10.0;
    QTest::newRow("center") << kImageSegmentedButtonCenterKey << 81.0;
    QTest::newRow("center, selected") << kImageSegmentedButtonCenterPressKey << 81.0;
    QTest::newRow("right") << kImageSegmentedButtonRightKey << 152.0;
    QTest::newRow("right, selected") << kImageSegmentedButtonRightPressKey << 152.0;
}

// The segment's white title against every pixel inside the segment as the navigation bar shows
// it (its picture over the bar's): 4.5:1 at least.
void tst_Skin::segmentTitlesAreLegible()
{
    QFETCH(QString, picture);
    QFETCH(qreal, x);

    // A sanity check of the formula: white on black is 21:1, #777 on white about 4.48:1.
    QCOMPARE(qRound(contrast(Qt::white, Qt::black)), 21);
    QCOMPARE(qRound(contrast(QColor(119, 119, 119), Qt::white) * 100), 448);

    VELDefaultSkin skin;
    const int ratio = 2;
    skin.setDevicePixelRatio(ratio);
    QImage bar = skin.imageWithKey(kImageBGNavbarKey).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(bar.size(), QSize(320, 44) * ratio);
    const QImage segment = skin.imageWithKey(picture);
    QCOMPARE(segment.size(), QSize(70, 30) * ratio);
    const QRectF frame(x, 7, 70, 30);
    {
        QPainter painter(&bar);
        painter.drawImage(frame.topLeft(), segment);
    }
    const QColor title = *skin.colorWithKey(kColorButtonTextKey);
    QCOMPARE(title, QColor(Qt::white));

    // Inside the segment's border, where the title is drawn.
    const QRect inside = QRectF(frame.x() * ratio, frame.y() * ratio, frame.width() * ratio,
                                frame.height() * ratio)
                                 .toRect()
                                 .adjusted(2 * ratio, 2 * ratio, -2 * ratio, -2 * ratio);
    double worst = 21;
    QPoint where;
    for (int py = inside.top(); py <= inside.bottom(); ++py) {
        for (int px = inside.left(); px <= inside.right(); ++px) {
            const QColor under = bar.pixelColor(px, py);
            QCOMPARE(under.alpha(), 255);
            const double ratioHere = contrast(title, under);
            if (ratioHere < worst) {
                worst = ratioHere;
                where = QPoint(px, py);
            }
        }
    }
    QVERIFY2(worst >= 4.5,
             qPrintable(QStringLiteral("%1:1 under the title at %2,%3 (%4)")
                                .arg(worst, 0, 'f', 2)
                                .arg(where.x())
                                .arg(where.y())
                                .arg(bar.pixelColor(where).name())));
}

// The carousel's page dots on the screen's background: 3:1 at least, and drawn opaque so that
// the ratio is the one the user sees.
void tst_Skin::pageDotsStandOut()
{
    VELDefaultSkin skin;
    const QColor background = *skin.colorWithKey(kColorBGDefaultViewKey);
    QCOMPARE(background.alpha(), 255);
    for (const QString &key : { kColorPageIndicatorKey, kColorCurrentPageIndicatorKey }) {
        const std::optional<QColor> dot = skin.colorWithKey(key);
        QVERIFY2(dot, qPrintable(key));
        QCOMPARE(dot->alpha(), 255);
        QVERIFY2(contrast(*dot, background) >= 3.0,
                 qPrintable(QStringLiteral("%1: %2:1").arg(key).arg(contrast(*dot, background))));
    }
    // The current page is told apart by its hue as well as by its place.
    QVERIFY(*skin.colorWithKey(kColorCurrentPageIndicatorKey)
            != *skin.colorWithKey(kColorPageIndicatorKey));
}

QTEST_MAIN(tst_Skin)
#include "tst_skin.moc"
