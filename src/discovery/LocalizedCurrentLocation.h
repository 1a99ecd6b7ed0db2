#pragma once

#include <QString>

// The phrase for "the device's current location" in the user's language, as map applications
// expect it in directions.
class LocalizedCurrentLocation
{
public:
    static QString currentLocationStringForCurrentLanguage();
    // A language code missing from the table gives the simplified Chinese phrase.
    static QString currentLocationStringForLanguage(const QString &code);
};
