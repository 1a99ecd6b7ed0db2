#pragma once

#include <QObject>
#include <QStringList>
#include <QWebEngineCertificateError>
#include <QtQml/qqmlregistration.h>

// What a certificate error holds beyond the properties QML sees: the chain the page presented.
class WebCertificates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Leaf first, each certificate in PEM.
    Q_INVOKABLE static QStringList chain(const QWebEngineCertificateError &error);
};
