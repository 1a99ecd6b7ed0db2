#pragma once

#include <QString>
#include <QVariant>

// The application's information entries, compiled in at build time.
class ApplicationInfo
{
public:
    static QVariant infoValue(const QString &key);

    static QString bundleIdentifier();
    static QString shortVersion();
    static QString publishChannel();
    // The signing team prefix that the keychain puts in front of default access groups.
    static QString appIdentifierPrefix();
    // The application's WeChat application id, which is also the URL scheme WeChat answers on.
    static QString weixinAppId();
    // File name of the running executable.
    static QString executableName();
};
