/*
 * Gathers the application and device blocks sent with each statistics upload as string-keyed
 * variant maps, and turns a hardware machine identifier into a readable model name. deviceInfo
 * reads the locale, time zone, kernel, the screen size cached by VELStatScreen and the device
 * identifiers. platform asks uname for the machine name and falls back to the CPU architecture.
 */
#include "VELStatInfo.h"

#include "VELMobileStatDefaultValues.h"
#include "VELStatScreen.h"

#include "foundation/VELSharedUDID.h"
#include "platform/ApplicationInfo.h"

#include <QLocale>
#include <QSysInfo>
#include <QTimeZone>

#include <sys/utsname.h>

QVariantMap VELStatInfo::appInfo(const QString &networkName)
{
    QVariantMap info{ { "net", networkName },
                      { "vc", ApplicationInfo::shortVersion() },
                      { "apn", ApplicationInfo::infoValue("CFBundleDisplayName").toString() },
                      { "sv", VELMobileStatDefaultValues::kSdkVersion } };
    return info;
}

QVariantMap VELStatInfo::deviceInfo()
{
    const QLocale locale = QLocale::system();
    QString country = QLocale::territoryToCode(locale.territory());
    // A locale with no territory gives an empty code, which is sent as "unknown".
    if (country.isEmpty())
        country = QStringLiteral("unknown");
    QVariantMap info{ { "cn", country },
                      { "cr", QString() },
                      { "rt", VELStatScreen::resolution() },
                      { "tz", QString::fromUtf8(QTimeZone::systemTimeZoneId()) },
                      { "lu", QLocale::languageToCode(locale.language()) },
                      { "os", QSysInfo::kernelType() },
                      { "dv", platform() },
                      { "did", VELSharedUDID::sharedUDID() },
                      { "osv", QSysInfo::kernelVersion() } };
    const QString vendor = VELSharedUDID::identifierForVendor();
    // ifv is added only when the vendor identifier is non-empty, so readers of the block must
    // treat it as optional.
    if (!vendor.isEmpty())
        info.insert("ifv", vendor);
    return info;
}

QString VELStatInfo::platform()
{
    struct utsname names
    { };
    // uname returns 0 on success; on failure the CPU architecture name is reported in place of the
    // machine field.
    if (uname(&names) != 0)
        return QSysInfo::currentCpuArchitecture();
    return QString::fromLatin1(names.machine);
}

QString VELStatInfo::platformString(const QString &machine, int screenWidth)
{
    // Exact identifiers are checked first, so that "iPhone1,2" gets its own name before the
    // generic "iPhone" prefix can catch it.
    static const std::pair<const char *, const char *> exact[]
            = { { "iFPGA", "iFPGA" }, { "iPhone1,1", "iPhone 1G" }, { "iPhone1,2", "iPhone 3G" } };
    for (const auto &[id, name] : exact) {
        if (machine == QLatin1String(id))
            return QLatin1String(name);
    }
    // Prefixes are tried top to bottom and the first match wins, so the generic family names come
    // last: "iPhone3,1" matches "iPhone3", while "iPhone9,1" falls through to "Unknown iPhone".
    static const std::pair<const char *, const char *> prefixes[] = {
        { "iPhone2", "iPhone 3GS" },    { "iPhone3", "iPhone 4" },
        { "iPhone4", "iPhone 4S" },     { "iPhone5", "iPhone 5" },
        { "iPod1", "iPod touch 1G" },   { "iPod2", "iPod touch 2G" },
        { "iPod3", "iPod touch 3G" },   { "iPod4", "iPod touch 4G" },
        { "iPad1", "iPad 1G" },         { "iPad2", "iPad 2G" },
        { "iPad3", "iPad 3G" },         { "iPad4", "iPad 4G" },
        { "AppleTV2", "Apple TV 2G" },  { "AppleTV3", "Apple TV 3G" },
        { "iPhone", "Unknown iPhone" }, { "iPod", "Unknown iPod" },
        { "iPad", "Unknown iPad" },     { "AppleTV", "Unknown Apple TV" },
    };
    for (const auto &[prefix, name] : prefixes) {
        if (machine.startsWith(QLatin1String(prefix)))
            return QLatin1String(name);
    }
    // "x86_64" ends in "64", so it needs its own check. Simulators are split by screen width: 767
    // gives the iPhone name, 768 or more the iPad one.
    if (machine.endsWith(QLatin1String("86")) || machine == QLatin1String("x86_64"))
        return screenWidth < 768 ? QStringLiteral("iPhone Simulator")
                                 : QStringLiteral("iPad Simulator");
    return QStringLiteral("Unknown iOS device");
}
