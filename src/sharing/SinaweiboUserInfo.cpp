/*
 * Reads the users/show fields; a numeric id becomes its full digits, and a string id is kept as it
 * is.
 */
#include "SinaweiboUserInfo.h"

#include <QJsonValue>

SinaweiboUserInfo::SinaweiboUserInfo(const QJsonObject &user)
{
    const QJsonValue id = user.value(u"id");
    m_userid = id.isDouble() ? QString::number(id.toInteger()) : id.toString();
    m_screenname = user.value(u"screen_name").toString();
    m_name = user.value(u"name").toString();
}
