#pragma once

#include <QQuickImageProvider>

// "image://advertisement/<ad id>" in QML: the advertisement's stored picture.
class AdvertisementImageProvider : public QQuickImageProvider
{
public:
    AdvertisementImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
