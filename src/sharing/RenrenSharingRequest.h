#pragma once

#include "RenrenCredential.h"
#include "RenrenUserInfo.h"
#include "SharingRequest.h"
#include "SharingUtilities.h"

#include <QMap>

#include <memory>

// Renren's calls: every API method is a signed form posted to the REST server; the token
// exchange asks the OAuth host.
class RenrenSharingRequest : public SharingRequest
{
public:
    enum RequestType {
        None = 0,
        PublishFeed = 1,
        GetAccessToken = 2,
        GetLoggedinUserid = 3,
        GetUsersInfo = 4,
    };
    static inline const QString kErrorDomain = QStringLiteral("RenrenSharingRequestErrorDomain");

    explicit RenrenSharingRequest(std::shared_ptr<RenrenCredential> credential);

    RenrenCredential *credential() const { return m_credential.get(); }
    int requestType() const { return m_requestType; }

    // A feed entry; nothing is sent without a name, a description and a URL. Empty optional
    // fields are left out.
    void sendName(const QString &name, const QString &description, const QString &url,
                  const QString &imageUrl, const QString &caption, const QString &actionName,
                  const QString &actionLink, const QString &message);
    void getAccessTokenWithCode(const QString &code, const QString &redirectUri);
    void getLoggedinUserid();
    // The fields are not sent: Renren answers its default ones.
    void getUsersInfo(const QStringList &userids, const QStringList &fields);
    void getLoggedinUserInfo();

    // users.getLoggedInUser's "userid" as text; none before such an answer.
    std::optional<QString> loggedinUserid() const;
    // One record per account of a users.getInfo answer.
    QList<RenrenUserInfo> usersInfo() const;

    // MD5 over "name=value" items in name order (a list value gives one item per element, in
    // order too), joined without separators, followed by the secret; 32 lower-case hex digits.
    static QString renrenOAuthSignatureWithSecret(const QMap<QString, QVariant> &parameters,
                                                  const QString &secret);
    // Renren's error in a reply body: an object with "error".
    static std::optional<VELError> renrenError(const QJsonValue &body);

protected:
    std::optional<VELError> errorFromRequestResponse(const QJsonValue &body) const override;
    // Renren's invalid-token error (code 2) for a call made with the token.
    VELError credentialRefusedError() override;

private:
    void callMethod(RequestType type, const QString &method, const Sharing::Parameters &own);

    std::shared_ptr<RenrenCredential> m_credential;
    int m_requestType = None;
};
