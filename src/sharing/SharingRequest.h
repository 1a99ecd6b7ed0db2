#pragma once

#include "api/VELHttpRequest.h"
#include "foundation/VELError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QVariant>

#include <optional>

class SharingRequest;

class SharingRequestDelegate
{
public:
    virtual ~SharingRequestDelegate() = default;
    virtual void sharingRequestDidFinish(SharingRequest *request) = 0;
    virtual void sharingRequestDidFailWithError(SharingRequest *request, const VELError &error) = 0;
};

// One exchange with a social network's API: a form or raw POST, a GET or a multipart POST. Sending
// again replaces the running transfer without a word; destroying the request cancels it. Success
// is a 2xx reply whose body the network does not call an error.
class SharingRequest
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    static constexpr const char *kBoundary = "alkdjfalj";
    // A reply that is no 2xx and carries no error of the network's own: the status is the code.
    static inline const QString kHTTPStatusErrorDomain
            = QStringLiteral("SharingRequestHTTPStatusErrorDomain");

    SharingRequest() = default;
    virtual ~SharingRequest();
    SharingRequest(const SharingRequest &) = delete;
    SharingRequest &operator=(const SharingRequest &) = delete;

    SharingRequestDelegate *delegate() const { return m_delegate; }
    void setDelegate(SharingRequestDelegate *delegate) { m_delegate = delegate; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The caller's "Content-Type" wins; without a body no body and no length are sent.
    void postRequestURL(const QUrl &url, const Headers &headers,
                        const std::optional<QByteArray> &body,
                        const QString &contentType = QString());
    void getRequestURL(const QUrl &url, const Headers &headers);
    // Data is a text, bytes or an image (sent as JPEG); nothing else is added.
    void addMultipart(const QVariant &data, const QString &contentType = QString(),
                      const QString &name = QString(), const QString &filename = QString());
    // Nothing at all happens when no part was added. The parts go with this post: the next one
    // starts with none.
    void postMultipartRequestURL(const QUrl &url, const Headers &headers);
    void sendRequest();
    // Stops the transfer without telling the delegate.
    void cancelRequest();
    bool isRunning() const { return m_running != nullptr; }

    QByteArray responseData() const { return m_data; }
    QString responseString() const { return QString::fromUtf8(m_data); }
    // Undefined when the body is not JSON.
    QJsonValue responseCollection() const;
    std::optional<QJsonObject> responseDictionary() const;
    int responseStatusCode() const { return m_status; }

protected:
    // The network's error carried in a reply's body, if any.
    virtual std::optional<VELError> errorFromRequestResponse(const QJsonValue &body) const;
    // A 401 without an error of the network's own: the network no longer takes the credential.
    // A network says it in its own words and forgets its token; the base gives the status.
    virtual VELError credentialRefusedError();
    virtual void requestFinished();
    // The last answer is gone (a new transfer or a cancel): views made of it go too.
    virtual void responseCleared() { }
    virtual void requestFailedWithError(const VELError &error);

private:
    struct Part
    {
        QVariant data;
        QString contentType;
        QString name;
        QString filename;
    };

    VELHttpRequest::Ptr newRequest(const QUrl &url, const QByteArray &method,
                                   const Headers &headers);
    void finished(VELHttpRequest &reply);
    // The multipart body of the parts added so far.
    QByteArray multipartBody() const;

    SharingRequestDelegate *m_delegate = nullptr;
    int m_tag = 0;
    QList<Part> m_multiparts;
    VELHttpRequest::Ptr m_request;
    VELHttpRequest::Ptr m_running;
    QByteArray m_data;
    int m_status = 0;
};
