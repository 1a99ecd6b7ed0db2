/*
 * Holds the app-wide user, location and city state, restoring it at construction from the OAuth
 * store, the preferences and the file cache. Cities are resolved through fallback chains. The
 * chosen city is written back to the cache whenever a non-null one is set, while the current city
 * is cached only when it is set from text.
 */
#include "AppContext.h"

#include "VELFileCache.h"

#include "api/VELOAuthStore.h"
#include "api/VELUser.h"
#include "platform/LocalizedStrings.h"
#include "platform/Preferences.h"
#include "platform/SharedInstances.h"

namespace {

std::shared_ptr<VELLoc> cityOf(const QString &text)
{
    // An empty snapshot means no city, so the callers' fallbacks take over.
    if (text.isEmpty())
        return nullptr;
    return VELObject::objectWithString<VELLoc>(text);
}

} // namespace

AppContext &AppContext::sharedInstance()
{
    return SharedInstance<AppContext>::get();
}

AppContext::AppContext()
{
    updateContext();
    updateLocation();
}

void AppContext::updateContext()
{
    m_userId = VELOAuthStore::sharedInstance().userId();
    // Each context refresh resets the WeChat-request flag, emitting a change only if the flag was
    // set.
    setIsWeixinReqLaunch(false);
}

void AppContext::setIsWeixinReqLaunch(bool launch)
{
    if (m_isWeixinReqLaunch == launch)
        return;
    m_isWeixinReqLaunch = launch;
    emit isWeixinReqLaunchChanged();
}

void AppContext::updateLocation()
{
    const Preferences &preferences = Preferences::standard();
    m_latitude = float(preferences.real(kLatitudeKey));
    m_longitude = float(preferences.real(kLongitudeKey));

    m_currentCity = cityOf(VELFileCache::currentCityFileStr());
    // The current city falls back from the cached snapshot to the profile's located city and then
    // to the fixed default, so it is never null after this.
    if (!m_currentCity)
        m_currentCity = myLocatedCity();
    if (!m_currentCity)
        m_currentCity = defaultCity();

    m_choosedCity = cityOf(VELFileCache::choosedCityFileStr());
    // With no chosen city, the current one is adopted, and setChoosedCity saves its text to the
    // cache for the next run.
    if (!m_choosedCity)
        setChoosedCity(m_currentCity);
}

std::shared_ptr<VELLoc> AppContext::defaultCity()
{
    auto city = std::make_shared<VELLoc>();
    city->setIdentifier(QStringLiteral("108288"));
    city->setUid(QStringLiteral("beijing"));
    city->setName(LocalizedStrings::text("lsDefaultCurrentCity"));
    return city;
}

std::shared_ptr<VELLoc> AppContext::myLocatedCity()
{
    const QString profile = VELFileCache::myProfileFileStr();
    if (profile.isEmpty())
        return nullptr;
    const auto user = VELObject::objectWithString<VELUser>(profile);
    // A profile without a location id gives no city rather than an unnamed one. The city returned
    // has an id and a name but no uid.
    if (!user || user->locId().isEmpty())
        return nullptr;
    auto city = std::make_shared<VELLoc>();
    city->setIdentifier(user->locId());
    city->setName(user->locName());
    return city;
}

void AppContext::setLatitude(double latitude, double longitude)
{
    // Kept in memory as float, while the full double values go to the preferences. The float
    // setters persist nothing.
    m_latitude = float(latitude);
    m_longitude = float(longitude);
    Preferences &preferences = Preferences::standard();
    preferences.setValue(kLatitudeKey, latitude);
    preferences.setValue(kLongitudeKey, longitude);
    preferences.synchronize();
}

void AppContext::setCurrentCity(std::shared_ptr<VELLoc> city)
{
    m_currentCity = std::move(city);
    emit currentCityChanged();
}

void AppContext::setCurrentCityStr(const QString &text)
{
    if (text.isEmpty())
        return;
    // Empty text is ignored; otherwise the city is replaced and the same text is saved for the
    // next run.
    setCurrentCity(cityOf(text));
    VELFileCache::saveCurrentCityFileStr(text);
}

void AppContext::setChoosedCity(std::shared_ptr<VELLoc> city)
{
    m_choosedCity = std::move(city);
    emit choosedCityChanged();
    // A null city is cleared in memory and notified, but the cached snapshot stays, so the old
    // choice returns on the next run.
    if (m_choosedCity)
        setChoosedCityStr(m_choosedCity->string());
}

void AppContext::setChoosedCityStr(const QString &text)
{
    // A null string is not saved, but an empty non-null one is.
    if (!text.isNull())
        VELFileCache::saveChoosedCityFileStr(text);
}
