#pragma once

#include "SharingRequestResponse.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// A status as Sina Weibo answers it.
class SinaweiboPost : public SharingRequestResponse
{
public:
    explicit SinaweiboPost(const QJsonObject &status);

    QString postid() const { return m_postid; }
    QString text() const { return m_text; }
    // Weibo's date text is not read: nothing needs it.
    QDateTime creationDate() const { return m_creationDate; }

private:
    QString m_postid;
    QString m_text;
    QDateTime m_creationDate;
};
