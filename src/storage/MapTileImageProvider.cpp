#include "MapTileImageProvider.h"

#include "MapTiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickTextureFactory>

namespace {

class TileResponse : public QQuickImageResponse
{
public:
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

    void deliver(const QImage &image)
    {
        m_image = image;
        if (image.isNull())
            m_error = QStringLiteral("no tile");
        emit finished();
    }

private:
    QImage m_image;
    QString m_error;
};

} // namespace

QQuickImageResponse *MapTileImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    auto *response = new TileResponse;
    const QStringList parts = id.split(u'/');
    bool ok = parts.size() == 3;
    int numbers[3] = {};
    for (int i = 0; ok && i < 3; ++i)
        numbers[i] = parts.at(i).toInt(&ok);
    if (!ok || numbers[0] < 0 || numbers[0] > 22) {
        response->deliver(QImage());
        return response;
    }
    // The cache and its loader live on the main thread; the engine may ask from another.
    QPointer<TileResponse> alive(response);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [alive, numbers] {
        if (!alive)
            return;
        MapTiles &tiles = MapTiles::sharedInstance();
        const QString url = tiles.tileUrl(numbers[0], numbers[1], numbers[2]);
        const QImage held = tiles.cache().image(url);
        if (!held.isNull()) {
            alive->deliver(held);
            return;
        }
        tiles.loader().load(url, [alive](const QImage &image, VELImageLoader::Source) {
            if (alive)
                alive->deliver(image);
        });
    });
    return response;
}
