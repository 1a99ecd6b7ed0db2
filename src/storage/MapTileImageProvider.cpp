/*
 * Answers QML's asynchronous image requests for map tiles. A TileResponse is returned at once, and
 * the tile is looked up on the main thread: first in the shared MapTiles memory cache, then
 * through its loader. A shared Delivery links the two sides. The response registers in it, and
 * either a delivery or the engine cancelling or destroying the response clears it under its mutex.
 * A lookup that finishes late therefore finds no response and touches nothing.
 */
#include "MapTileImageProvider.h"

#include "MapTiles.h"

#include <QCoreApplication>
#include <QMutex>
#include <QQuickTextureFactory>

#include <memory>
#include <utility>

namespace {

class TileResponse;

// Where the main thread's lookup delivers: emptied when the engine cancels or drops the response,
// on whatever thread it does that.
struct Delivery
{
    QMutex mutex;
    TileResponse *response = nullptr;
};

class TileResponse : public QQuickImageResponse
{
public:
    explicit TileResponse(std::shared_ptr<Delivery> delivery) : m_delivery(std::move(delivery))
    {
        m_delivery->response = this;
    }
    ~TileResponse() override { forget(); }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override
    {
        forget();
        emit finished();
    }

    // Takes the pointer out while holding the lock, so only the first delivery reaches the
    // response, and the response cannot be destroyed meanwhile.
    static void deliver(const std::shared_ptr<Delivery> &delivery, const QImage &image)
    {
        QMutexLocker locker(&delivery->mutex);
        TileResponse *response = std::exchange(delivery->response, nullptr);
        if (!response)
            return;
        response->m_image = image;
        if (image.isNull())
            response->m_error = QStringLiteral("no tile");
        emit response->finished();
    }

private:
    void forget()
    {
        QMutexLocker locker(&m_delivery->mutex);
        m_delivery->response = nullptr;
    }

    std::shared_ptr<Delivery> m_delivery;
    QImage m_image;
    QString m_error;
};

} // namespace

QQuickImageResponse *MapTileImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    auto delivery = std::make_shared<Delivery>();
    auto *response = new TileResponse(delivery);
    const QStringList parts = id.split(u'/');
    bool ok = parts.size() == 3;
    int numbers[3] = {};
    for (int i = 0; ok && i < 3; ++i)
        numbers[i] = parts.at(i).toInt(&ok);
    // Malformed ids, such as "3/4" or a zoom of 23, finish the response before it is even
    // returned.
    if (!ok || numbers[0] < 0 || numbers[0] > 22) {
        TileResponse::deliver(delivery, QImage());
        return response;
    }
    // The cache and its loader live on the main thread; the engine may ask from another.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [delivery, numbers] {
        {
            // Skips the lookup when the response went away while this task was queued. The lock is
            // released before the cache work, and deliver takes it again.
            QMutexLocker locker(&delivery->mutex);
            if (!delivery->response)
                return;
        }
        MapTiles &tiles = MapTiles::sharedInstance();
        const QString url = tiles.tileUrl(numbers[0], numbers[1], numbers[2]);
        const QImage held = tiles.cache().image(url);
        if (!held.isNull()) {
            TileResponse::deliver(delivery, held);
            return;
        }
        // The loader's callback delivers whatever image it gets; a null one fails the response
        // with "no tile".
        tiles.loader().load(url, [delivery](const QImage &image, VELImageLoader::Source) {
            TileResponse::deliver(delivery, image);
        });
    });
    return response;
}
