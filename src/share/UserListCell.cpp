/*
 * Backs one row of an accounts list for QML. Each displayed text is read from the record's user
 * view only when QML asks for it. Every setter just stores its input and emits the single changed
 * signal, so QML re-reads all properties together.
 */
#include "UserListCell.h"

#include "api/UserProtocol.h"
#include "platform/LocalizedStrings.h"

UserListCell::UserListCell(QObject *parent) : QObject(parent) { }

void UserListCell::setRecord(const VELObjectPtr &record)
{
    // The texts are not cached, so the next property read already reflects the new record.
    m_record = record;
    emit changed();
}

void UserListCell::setOptions(bool hasFollowButton, bool hasUid, bool hasCheckImage)
{
    m_hasFollowButton = hasFollowButton;
    m_hasUid = hasUid;
    m_hasCheckImage = hasCheckImage;
    emit changed();
}

QString UserListCell::avatar() const
{
    // A record that UserProtocol::of cannot view as a user gives an empty avatar, name and
    // description.
    const UserProtocol *user = UserProtocol::of(m_record);
    return user ? user->avatar() : QString();
}

QString UserListCell::screenName() const
{
    const UserProtocol *user = UserProtocol::of(m_record);
    return user ? user->screenName() : QString();
}

QString UserListCell::uidText() const
{
    const UserProtocol *user = UserProtocol::of(m_record);
    // The text is empty when the identifier option is off or there is no user. With identifier 42
    // and the option on, it reads "(42)".
    return user && m_hasUid ? QStringLiteral("(%1)").arg(user->identifier()) : QString();
}

QString UserListCell::desc() const
{
    const UserProtocol *user = UserProtocol::of(m_record);
    return user ? user->desc() : QString();
}

QString UserListCell::followTitle() const
{
    const UserProtocol *user = UserProtocol::of(m_record);
    // With no user, the row counts as not followed, so the button offers to follow.
    return LocalizedStrings::text(user && user->isFollowing() ? "lsUnfollow" : "lsFollow");
}

// Only the loading flag changes, but the shared changed signal makes QML re-read every property of
// the row.
void UserListCell::startLoading()
{
    m_loading = true;
    emit changed();
}

void UserListCell::stopLoading()
{
    m_loading = false;
    emit changed();
}
