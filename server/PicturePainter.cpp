/*
 * Paints generated pictures: event posters, crowd-scene photos and letter avatars. Each function
 * seeds its own QRandomGenerator from the record id, and posters also from their style, so the
 * same inputs always give the same image and PictureEndpoints can cache it by path. A poster's
 * colours come from a palette chosen by category and turned by style. Style also picks one of
 * three background motifs, and a dark panel at the bottom carries the title and the date.
 */
#include "PicturePainter.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextOption>

namespace {

// Two gradient ends, plus a contrasting colour used for motifs and the top-right label.
struct Palette
{
    QColor from, to, accent;
};

// Unknown categories fall back to a default palette. Only the gradient ends are turned; the accent
// keeps its hue.
Palette paletteFor(const QString &category, int style)
{
    static const QHash<QString, Palette> palettes = {
        { "music", { QColor(0x2b1055), QColor(0x7597de), QColor(0xffd166) } },
        { "drama", { QColor(0x5c0a0a), QColor(0xc0392b), QColor(0xf5e6c8) } },
        { "exhibition", { QColor(0xf4efe6), QColor(0xc9b79c), QColor(0x1d3557) } },
        { "sports", { QColor(0x00695c), QColor(0x4db6ac), QColor(0xfff176) } },
        { "party", { QColor(0xff6f61), QColor(0xffc371), QColor(0x3d348b) } },
        { "commonweal", { QColor(0x2e7d32), QColor(0xa5d6a7), QColor(0xffffff) } },
        { "travel", { QColor(0x0d47a1), QColor(0x81d4fa), QColor(0xffe082) } },
        { "film", { QColor(0x111111), QColor(0x434343), QColor(0xe0c068) } },
        { "salon", { QColor(0x37474f), QColor(0x90a4ae), QColor(0xff8a65) } },
    };
    Palette palette
            = palettes.value(category, { QColor(0x6d4c41), QColor(0xbcaaa4), QColor(0xfff8e1) });
    // Each event shifts its hues a little, so neighbouring posters differ.
    const int shift = (style % 41) - 20;
    // Adding 360 keeps the sum non-negative before the modulo. Achromatic colours report hue -1,
    // but with zero saturation the turned colour stays the same grey.
    auto turn = [shift](const QColor &c) {
        return QColor::fromHsv((c.hsvHue() + shift + 360) % 360, c.hsvSaturation(), c.value());
    };
    return { turn(palette.from), turn(palette.to), palette.accent };
}

QFont fontOfPixels(int pixels, bool bold)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // The 6-pixel floor matters on small posters: on a 60×80 'sicon' the label asks for int(80 ×
    // 0.03) = 2 pixels.
    font.setPixelSize(std::max(6, pixels));
    font.setBold(bold);
    return font;
}

} // namespace

QImage PicturePainter::poster(qint64 eventId, int style, const QString &title,
                              const QString &category, const QString &when, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette palette = paletteFor(category, style);
    const qreal w = size.width(), h = size.height();

    // Odd styles run the gradient diagonally to the bottom-right corner; even styles run it
    // straight down.
    QLinearGradient background(0, 0, (style & 1) ? w : 0, h);
    background.setColorAt(0, palette.from);
    background.setColorAt(1, palette.to);
    painter.fillRect(image.rect(), background);

    // Seeding from the id and the style makes every redraw identical; the product is truncated to
    // 32 bits.
    QRandomGenerator random(quint32(eventId * 7919 + style));
    QColor accent = palette.accent;
    // The motif follows style % 3 and the gradient direction follows style & 1, so styles 0 to 5
    // give six different combinations.
    switch (style % 3) {
    case 0: // circles
        for (int i = 0; i < 6; ++i) {
            accent.setAlpha(40 + int(random.bounded(120)));
            painter.setBrush(accent);
            painter.setPen(Qt::NoPen);
            // Radii run from 8% to 38% of the width, and centres stay in the top 60%, above the
            // text panel that starts at 62%.
            const qreal r = w * (0.08 + random.generateDouble() * 0.3);
            painter.drawEllipse(
                    QPointF(random.generateDouble() * w, random.generateDouble() * h * 0.6), r, r);
        }
        break;
    case 1: // diagonal bands
        for (int i = 0; i < 5; ++i) {
            accent.setAlpha(50 + int(random.bounded(100)));
            painter.setPen(QPen(accent, w * (0.02 + random.generateDouble() * 0.08)));
            // Start points can lie up to a quarter width beyond either edge, so bands also cross
            // the corners.
            const qreal x = random.generateDouble() * w * 1.5 - w * 0.25;
            painter.drawLine(QPointF(x, 0), QPointF(x - w * 0.6, h * 0.7));
        }
        break;
    default: { // hills
        for (int layer = 0; layer < 3; ++layer) {
            QPainterPath hills;
            hills.moveTo(0, h);
            // Each later layer starts 12% of the height lower and is more opaque, with alpha 60,
            // 110, then 160, and it is painted over the layers before it.
            const qreal base = h * (0.35 + 0.12 * layer);
            for (int x = 0; x <= 8; ++x)
                hills.lineTo(w * x / 8.0, base + random.generateDouble() * h * 0.12);
            hills.lineTo(w, h);
            accent.setAlpha(60 + 50 * layer);
            painter.fillPath(hills, accent);
        }
    }
    }

    // The text panel at the bottom.
    const QRectF panel(0, h * 0.62, w, h * 0.38);
    // Black at alpha 110 darkens the bottom 38% under the white text while the motif still shows
    // through.
    painter.fillRect(panel, QColor(0, 0, 0, 110));
    const qreal margin = w * 0.07;
    painter.setPen(Qt::white);
    painter.setFont(fontOfPixels(int(h * 0.065), true));
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The title can wrap anywhere, even inside a word, within a box 19% of the height tall.
    painter.drawText(QRectF(margin, panel.top() + h * 0.03, w - 2 * margin, h * 0.19), title, wrap);
    painter.setFont(fontOfPixels(int(h * 0.035), false));
    painter.drawText(QRectF(margin, h - h * 0.1, w - 2 * margin, h * 0.06),
                     Qt::AlignLeft | Qt::AlignVCenter, when);
    painter.setPen(palette.accent);
    painter.setFont(fontOfPixels(int(h * 0.03), true));
    painter.drawText(QRectF(margin, h * 0.04, w - 2 * margin, h * 0.05),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("VELARI"));
    return image;
}

QImage PicturePainter::photo(qint64 photoId, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the id seeds the generator, so a photo's painted picture is the same on every draw.
    QRandomGenerator random(quint32(photoId * 2654435761u));
    const qreal w = size.width(), h = size.height();
    const int hue = int(random.bounded(360));

    // A lit stage or a sky, a crowd or a skyline, and lights.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(hue, 160, 60));
    // The bottom of the sky is 40 degrees further round the hue circle and brighter than the top.
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 120, 200));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 5; ++i) {
        QRadialGradient light(
                QPointF(random.generateDouble() * w, random.generateDouble() * h * 0.5),
                w * (0.1 + random.generateDouble() * 0.25));
        // Lights use the hue 180 degrees away from the sky and fade to transparent at their
        // radius.
        light.setColorAt(0, QColor::fromHsv((hue + 180) % 360, 80, 255, 180));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(image.rect(), light);
    }
    QPainterPath crowd;
    crowd.moveTo(0, h);
    // 41 points, each at a random height between 72% and 82% of the image, outline the crowd.
    for (int x = 0; x <= 40; ++x)
        crowd.lineTo(w * x / 40.0, h * (0.72 + random.generateDouble() * 0.1));
    crowd.lineTo(w, h);
    painter.fillPath(crowd, QColor(20, 20, 30, 230));
    return image;
}

QImage PicturePainter::avatar(qint64 userId, const QString &name, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background hue steps 47 degrees per user id; user 8 gets 376 % 360 = 16.
    painter.fillRect(image.rect(), QColor::fromHsv(int(userId * 47 % 360), 110, 210));
    painter.setPen(Qt::white);
    painter.setFont(fontOfPixels(int(size.height() * 0.5), true));
    // Only the first character of the name is drawn; an empty name leaves the plain background.
    painter.drawText(image.rect(), Qt::AlignCenter, name.left(1));
    return image;
}
