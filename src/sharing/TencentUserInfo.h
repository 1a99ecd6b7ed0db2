/*
 * Holds the three account fields that TencentSharingRequest parses from a user/info answer. They
 * are fixed at construction and read through plain getters.
 */
#pragma once

#include "SharingRequestResponse.h"

#include <QJsonObject>
#include <QString>

// A Tencent Weibo account as user/info answers it.
class TencentUserInfo : public SharingRequestResponse
{
public:
    explicit TencentUserInfo(const QJsonObject &user);

    QString openid() const { return m_openid; }
    QString nickname() const { return m_nickname; }
    QString name() const { return m_name; }

private:
    QString m_openid;
    QString m_nickname;
    QString m_name;
};
