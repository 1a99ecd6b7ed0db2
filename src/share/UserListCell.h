#pragma once

#include "api/VELObject.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A row of an accounts list: avatar, name (with the identifier when asked), description, the
// chosen mark, and a follow button that only shows when asked for.
class UserListCell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    Q_PROPERTY(QString screenName READ screenName NOTIFY changed)
    Q_PROPERTY(QString uidText READ uidText NOTIFY changed)
    Q_PROPERTY(QString desc READ desc NOTIFY changed)
    Q_PROPERTY(bool hasCheckImage READ hasCheckImage NOTIFY changed)
    Q_PROPERTY(bool hasFollowButton READ hasFollowButton NOTIFY changed)
    Q_PROPERTY(QString followTitle READ followTitle NOTIFY changed)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)

public:
    static constexpr qreal kUserListCellHeight = 56;

    explicit UserListCell(QObject *parent = nullptr);

    VELObjectPtr record() const { return m_record; }
    void setRecord(const VELObjectPtr &record);
    void setOptions(bool hasFollowButton, bool hasUid, bool hasCheckImage);

    QString avatar() const;
    QString screenName() const;
    // "(identifier)" after the name, with the identifier option.
    QString uidText() const;
    QString desc() const;
    bool hasCheckImage() const { return m_hasCheckImage; }
    bool hasFollowButton() const { return m_hasFollowButton; }
    QString followTitle() const;
    bool isLoading() const { return m_loading; }
    void startLoading();
    void stopLoading();

signals:
    void changed();

private:
    VELObjectPtr m_record;
    bool m_hasFollowButton = false;
    bool m_hasUid = false;
    bool m_hasCheckImage = false;
    bool m_loading = false;
};
