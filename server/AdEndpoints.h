#pragma once

#include "ServiceReply.h"

class Router;
class ServiceDatabase;
struct ServiceRequest;

// The advertisement endpoint: the list of sample advertisements (a start-up advertisement with
// its picture, a promotion, ones outside their time window, one limited to a show a day, one for
// other channels), their pictures, the visits of their monitor URLs, and the uploaded records,
// which are kept and listed back for tests ("GET /v2/app_ads/ads_stat").
class AdEndpoints
{
public:
    explicit AdEndpoints(ServiceDatabase &database);
    void addRoutes(Router &router);

    // The advertisements as sent, their URLs written against the base URL.
    static QJsonArray sampleAdvertisements(const QString &baseUrl, const QDateTime &now);

private:
    ServiceReply list(const ServiceRequest &request);
    ServiceReply upload(const ServiceRequest &request);
    ServiceReply records(const ServiceRequest &request);
    ServiceReply picture(const ServiceRequest &request);
    ServiceReply visit(const ServiceRequest &request);

    ServiceDatabase &m_database;
};
