/*
 * Holds a user's id and name as texts, set once from a JSON object at construction and read back
 * through two getters.
 */
#pragma once

#include "SharingRequestResponse.h"

#include <QJsonObject>
#include <QString>

// A Renren account as users.getInfo answers it.
class RenrenUserInfo : public SharingRequestResponse
{
public:
    explicit RenrenUserInfo(const QJsonObject &user);

    QString userid() const { return m_userid; }
    QString username() const { return m_username; }

private:
    QString m_userid;
    QString m_username;
};
