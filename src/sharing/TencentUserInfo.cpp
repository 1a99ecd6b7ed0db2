/*
 * Reads nickname, name and openid from a user object; a missing field gives an empty string.
 */
#include "TencentUserInfo.h"

#include <QJsonValue>

TencentUserInfo::TencentUserInfo(const QJsonObject &user)
    : m_nickname(user.value(u"nickname").toString()), m_name(user.value(u"name").toString())
{
    const QJsonValue openid = user.value(u"openid");
    // A numeric openid becomes its integer text, so 123 gives "123".
    m_openid = openid.isDouble() ? QString::number(openid.toInteger()) : openid.toString();
}
