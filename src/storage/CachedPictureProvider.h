#pragma once

#include <QQuickAsyncImageProvider>

// "image://picture/<width>/<percent-encoded URL>" in QML: a picture from the service's own
// picture hosts through the picture loader and its cache, scaled down (never up) to at most
// that many pixels wide on a worker thread. Rich text names its pictures this way, so that the
// QML engine never fetches one itself; any other host gets no picture and no request.
class CachedPictureProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr QLatin1StringView kName{ "picture" };

    QQuickImageResponse *requestImageResponse(const QString &id,
                                              const QSize &requestedSize) override;

    // The source for a picture shown at most `width` wide; an empty URL when the picture's
    // host is not one of the service's.
    static QUrl source(const QUrl &picture, int width);
};
