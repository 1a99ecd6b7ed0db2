/*
 * Maps a language code to a fixed phrase for the current location, using the first system UI
 * language when asked for the current one.
 */
#include "LocalizedCurrentLocation.h"

#include <QHash>
#include <QLocale>

QString LocalizedCurrentLocation::currentLocationStringForLanguage(const QString &code)
{
    // Built once, on first use. Keys match whole codes only, and region forms exist just for
    // en-GB, pt-PT, zh-CN, zh-TW, zh-Hans and zh-Hant, so en-US or fr-CA is not a key.
    static const QHash<QString, QString> phrases{
        { "nl", u"Huidige locatie"_qs },
        { "hr", u"Trenutna lokacija"_qs },
        { "en", u"Current Location"_qs },
        { "hu", u"Jelenlegi helyszín"_qs },
        { "fr", u"Lieu actuel"_qs },
        { "id", u"Lokasi Sekarang"_qs },
        { "de", u"Aktueller Ort"_qs },
        { "ko", u"현재 위치"_qs },
        { "it", u"Posizione attuale"_qs },
        { "ms", u"Lokasi Semasa"_qs },
        { "ja", u"現在地"_qs },
        { "no", u"Nåværende plassering"_qs },
        { "es", u"Ubicación actual"_qs },
        { "pl", u"Bieżące położenie"_qs },
        { "ar", u"الموقع الحالي"_qs },
        { "pt", u"Localização Atual"_qs },
        { "ca", u"Ubicació actual"_qs },
        { "pt-PT", u"Localização actual"_qs },
        { "cs", u"Současná poloha"_qs },
        { "ro", u"Loc actual"_qs },
        { "da", u"Aktuel lokalitet"_qs },
        { "ru", u"Текущее размещение"_qs },
        { "el", u"Τρέχουσα τοποθεσία"_qs },
        { "sk", u"Aktuálna poloha"_qs },
        { "en-GB", u"Current Location"_qs },
        { "sv", u"Nuvarande plats"_qs },
        { "fi", u"Nykyinen sijainti"_qs },
        { "th", u"ที่ตั้งปัจจุบัน"_qs },
        { "he", u"מיקום נוכחי"_qs },
        { "tr", u"Şu Anki Yer"_qs },
        { "zh-CN", u"当前位置"_qs },
        { "uk", u"Поточне місце"_qs },
        { "zh-TW", u"目前位置"_qs },
        { "vi", u"Vị trí Hiện tại"_qs },
        { "zh-Hans", u"当前位置"_qs },
        { "zh-Hant", u"目前位置"_qs },
    };
    // An unknown code gets the zh-Hans entry: en-US returns 当前位置, not the en phrase.
    return phrases.value(code, phrases.value(QStringLiteral("zh-Hans")));
}

QString LocalizedCurrentLocation::currentLocationStringForCurrentLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    // An empty language list gives an empty code, which also falls back to the zh-Hans phrase.
    return currentLocationStringForLanguage(languages.value(0));
}
