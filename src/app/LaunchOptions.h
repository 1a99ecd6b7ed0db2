#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

// The application's command line: its options, and the URL or push payload a start hands to the
// running instance.
class LaunchOptions
{
public:
    LaunchOptions();

    // For process(): help, version and errors end the program there.
    QCommandLineParser &parser() { return m_parser; }
    // False when an option is unknown or lacks its value (errorText() says which).
    bool parse(const QStringList &arguments) { return m_parser.parse(arguments); }
    QString errorText() const { return m_parser.errorText(); }

    bool isSelfTest() const { return m_parser.isSet(m_selfTest); }
    bool isScreenshot() const { return m_parser.isSet(m_screenshot); }
    QString screenshotDirectory() const { return m_parser.value(m_screenshot); }
    bool hasService() const { return m_parser.isSet(m_service); }
    QString serviceUrl() const { return m_parser.value(m_service); }
    QString serviceTlsUrl() const;
    QString serviceCa() const { return m_parser.value(m_serviceCa); }
    // The pass CA that passes must be signed under: the option, else VELARI_PASS_CA.
    QString passCa() const;
    // How long the launch picture stays: the option's milliseconds, else `fallback`.
    int launchPauseMs(int fallback) const;
    QString positionTrack() const { return m_parser.value(m_positionTrack); }
    // A standard tile server's URL template for the maps ("{z}", "{x}", "{y}") and the credit it
    // asks for: each the option, else VELARI_MAP_TILES / VELARI_MAP_ATTRIBUTION; empty: the
    // service's own tiles, and the credit known for the server.
    QString mapTiles() const;
    QString mapAttribution() const;
    // The handed-over URL; empty when none. Whatever follows "--" is the URL, even when it starts
    // with a dash: the desktop entry passes it that way, so no URL can pose as an option.
    QString url() const { return m_parser.positionalArguments().value(0); }

    // {"push": {...}} or {"url": "..."} for the running instance; empty when there is neither.
    QByteArray forwardedMessage() const;

private:
    QString optionOrEnvironment(const QCommandLineOption &option, const char *variable) const;

    QCommandLineParser m_parser;
    const QCommandLineOption m_selfTest;
    const QCommandLineOption m_screenshot;
    const QCommandLineOption m_service;
    const QCommandLineOption m_serviceTls;
    const QCommandLineOption m_serviceCa;
    const QCommandLineOption m_passCa;
    const QCommandLineOption m_push;
    const QCommandLineOption m_launchPause;
    const QCommandLineOption m_positionTrack;
    const QCommandLineOption m_mapTiles;
    const QCommandLineOption m_mapAttribution;
};
