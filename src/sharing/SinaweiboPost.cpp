/*
 * Takes a status's numeric id as its full digits, plus its text; a string id leaves postid empty.
 */
#include "SinaweiboPost.h"

#include <QJsonValue>

SinaweiboPost::SinaweiboPost(const QJsonObject &status)
{
    const QJsonValue id = status.value(u"id");
    if (id.isDouble())
        m_postid = QString::number(id.toInteger());
    m_text = status.value(u"text").toString();
}
