/*
 * Holds the id, screen name and name that SinaweiboSharingRequest::responseObject builds from a
 * GetUserInfo reply.
 */
#pragma once

#include "SharingRequestResponse.h"

#include <QJsonObject>
#include <QString>

// A Sina Weibo account as users/show answers it.
class SinaweiboUserInfo : public SharingRequestResponse
{
public:
    explicit SinaweiboUserInfo(const QJsonObject &user);

    QString userid() const { return m_userid; }
    QString screenname() const { return m_screenname; }
    QString name() const { return m_name; }

private:
    // Always text, whether Weibo sent a number or a string.
    QString m_userid;
    QString m_screenname;
    QString m_name;
};
