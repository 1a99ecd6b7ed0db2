/*
 * Builds a user from a JSON object, keeping its name and its uid as text.
 */
#include "RenrenUserInfo.h"

#include <QJsonValue>

RenrenUserInfo::RenrenUserInfo(const QJsonObject &user) : m_username(user.value(u"name").toString())
{
    const QJsonValue uid = user.value(u"uid");
    // A uid given as the JSON number 12345 gives "12345"; a uid that is neither text nor number
    // gives an empty text.
    m_userid = uid.isDouble() ? QString::number(uid.toInteger()) : uid.toString();
}
