#include "CachedPictureProvider.h"

#include "VELImageLoader.h"

#include "api/VELHosts.h"
#include "platform/MainThread.h"

#include <QMutex>
#include <QThreadPool>
#include <QUrl>

#include <memory>
#include <utility>

namespace {

// Taller pictures are scaled down to this: a text layout draws each as one texture.
constexpr int kMaxHeight = 4096;

// The reader thread owns the response and may drop it at any time; the loader answers on the
// main thread. What they share lives here.
struct Lookup
{
    QMutex mutex;
    QImage image;
    QQuickImageResponse *response = nullptr; // none once cancelled or gone
    VELImageLoader::Ticket ticket = 0;       // main thread
};

class PictureResponse : public QQuickImageResponse
{
public:
    PictureResponse(const QUrl &picture, int width) : m_lookup(std::make_shared<Lookup>())
    {
        m_lookup->response = this;
        MainThread::post([lookup = m_lookup, picture, width] {
            {
                QMutexLocker locker(&lookup->mutex);
                if (!lookup->response)
                    return;
            }
            if (!VELHosts::isServicePictureURL(picture)) {
                finish(*lookup, QImage());
                return;
            }
            lookup->ticket = VELImageLoader::sharedInstance().load(
                    picture.toString(QUrl::FullyEncoded),
                    [lookup, width](const QImage &image, VELImageLoader::Source) {
                        lookup->ticket = 0;
                        QThreadPool::globalInstance()->start([lookup, image, width] {
                            // A column's width, and no taller than a text layout can draw.
                            const QSize bound(width, kMaxHeight);
                            finish(*lookup,
                                   image.width() > bound.width() || image.height() > bound.height()
                                           ? image.scaled(bound, Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation)
                                           : image);
                        });
                    });
        });
    }

    // Gone without a word: the engine forgets a response only once it has finished.
    ~PictureResponse() override { drop(false); }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker locker(&m_lookup->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_lookup->image);
    }

    QString errorString() const override
    {
        QMutexLocker locker(&m_lookup->mutex);
        return m_lookup->image.isNull() ? QStringLiteral("No picture") : QString();
    }

    // A cancelled response still finishes, once, so that the engine lets it go.
    void cancel() override { drop(true); }

private:
    void drop(bool announce)
    {
        {
            QMutexLocker locker(&m_lookup->mutex);
            if (!m_lookup->response)
                return;
            m_lookup->response = nullptr;
        }
        MainThread::post([lookup = m_lookup] {
            if (lookup->ticket)
                VELImageLoader::sharedInstance().cancel(std::exchange(lookup->ticket, 0));
        });
        if (announce)
            emit finished();
    }

    // Any thread; at most once, and nothing once the response is cancelled or gone.
    static void finish(Lookup &lookup, QImage image)
    {
        QMutexLocker locker(&lookup.mutex);
        QQuickImageResponse *const response = std::exchange(lookup.response, nullptr);
        if (!response)
            return;
        lookup.image = std::move(image);
        emit response->finished();
    }

    std::shared_ptr<Lookup> m_lookup;
};

} // namespace

QQuickImageResponse *CachedPictureProvider::requestImageResponse(const QString &id,
                                                                 const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    bool numeric = false;
    int width = id.left(slash).toInt(&numeric);
    if (requestedSize.width() > 0)
        width = numeric ? std::min(width, requestedSize.width()) : requestedSize.width();
    const QUrl picture(QUrl::fromPercentEncoding(id.mid(slash + 1).toLatin1()), QUrl::StrictMode);
    return new PictureResponse(slash > 0 && width > 0 ? picture : QUrl(), std::max(width, 1));
}

QUrl CachedPictureProvider::source(const QUrl &picture, int width)
{
    if (!VELHosts::isServicePictureURL(picture) || width <= 0)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(kName);
    url.setPath(QStringLiteral("/%1/").arg(width)
                        + QString::fromLatin1(
                                QUrl::toPercentEncoding(picture.toString(QUrl::FullyEncoded))),
                QUrl::StrictMode);
    return url;
}
