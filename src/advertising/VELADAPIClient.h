#pragma once

#include "VELADRecord.h"
#include "VELAdvertisement.h"

#include "api/VELHttpRequest.h"
#include "foundation/VELError.h"

#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <optional>

// The advertisement endpoint: the advertisement list and the upload of records. Every request
// carries the device identifier and the client's user agent; completions run on the main thread.
class VELADAPIClient
{
public:
    using Parameters = QList<QPair<QString, QString>>;
    using Failure = std::function<void(const std::optional<VELError> &)>;
    static inline const QString kErrorDomain = QStringLiteral("VELADAPIClient");
    // The test build's application identifier.
    static inline const QString kTestApplicationIdentifier
            = QStringLiteral("com.velari.events.test");
    static inline const QString kTestHost = QStringLiteral("http://adtest.velari.com");

    static VELADAPIClient &sharedInstance();
    explicit VELADAPIClient(const QUrl &baseUrl);

    QUrl baseUrl() const { return m_baseUrl; }
    QString userAgent() const { return m_userAgent; }
    // Puts another application identifier into the user agent.
    void updateUAInfo(const QString &identifier);

    // "key=value" pairs, the device identifier first; values escaped, "[" and "]" kept.
    static QByteArray encodeParameters(const Parameters &parameters);
    VELHttpRequest::Ptr requestWithPath(const QString &path, const QByteArray &method,
                                        const Parameters &parameters) const;

    void fetchAdsSuccess(std::function<void(const QList<VELAdvertisementPtr> &)> success,
                         Failure failure);
    void uploadAdsRecords(const QList<VELADRecord> &records, std::function<void()> success,
                          Failure failure);

private:
    void send(const VELHttpRequest::Ptr &request, std::function<void(const QByteArray &)> success,
              Failure failure);

    QUrl m_baseUrl;
    QString m_bundleIdentifier;
    QString m_userAgent;
};
