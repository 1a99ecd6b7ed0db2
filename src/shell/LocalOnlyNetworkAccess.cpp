#include "LocalOnlyNetworkAccess.h"

#include <QNetworkAccessManager>

namespace {

class RefusingNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &, QIODevice *) override
    {
        // An empty URL fails at once with "protocol unknown", without touching any host.
        return QNetworkAccessManager::createRequest(GetOperation, QNetworkRequest(QUrl()), nullptr);
    }
};

} // namespace

QNetworkAccessManager *LocalOnlyNetworkAccess::create(QObject *parent)
{
    return new RefusingNetworkAccessManager(parent);
}
