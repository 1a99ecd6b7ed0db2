#pragma once

#include <QQmlNetworkAccessManagerFactory>

// The QML engine's network access: refused. Views show pictures through the image providers and
// the picture loader, and text from the service is plain, so a URL that reaches the engine came
// from outside data (an <img> in a title) and must not be fetched.
class LocalOnlyNetworkAccess : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
