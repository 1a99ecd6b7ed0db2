/*
 * Keeps the ordered list of friends a share mentions and turns it into the texts and data the
 * composer and its view read. setInvitedPersons replaces the whole list, and every other method
 * reads only that list; each change ends in updateUI, whose changed signal makes the view read the
 * button title and the shown persons again. A press on the button goes to the delegate, which
 * either opens the picker or shows the sheet.
 */
#include "InvitationFriendsView.h"

#include "api/UserProtocol.h"
#include "platform/LocalizedStrings.h"

#include <QVariantMap>

#include <algorithm>

InvitationFriendsView::InvitationFriendsView(QObject *parent) : QObject(parent) { }

void InvitationFriendsView::setInvitedPersons(const QList<VELObjectPtr> &persons)
{
    // The list is replaced, not merged: accounts missing from the new list are dropped.
    m_invitedPersons.clear();
    for (const VELObjectPtr &person : persons) {
        // Duplicates are checked against what is already kept, so the first of two equal accounts
        // stays and the input's order holds.
        const bool known = std::any_of(
                m_invitedPersons.cbegin(), m_invitedPersons.cend(),
                [&person](const VELObjectPtr &kept) { return UserProtocol::isSame(kept, person); });
        if (UserProtocol::of(person) && !known)
            m_invitedPersons.append(person);
    }
    updateUI();
}

void InvitationFriendsView::clearInvitedPersions()
{
    m_invitedPersons.clear();
    updateUI();
}

QString InvitationFriendsView::invitationString() const
{
    QString text;
    // UserProtocol::of is never null here, because setInvitedPersons keeps only accounts. Friends
    // with identifiers a and b give "@a @b ", which ends in a space.
    for (const VELObjectPtr &person : m_invitedPersons)
        text += QStringLiteral("@%1 ").arg(UserProtocol::of(person)->identifier());
    return text;
}

QString InvitationFriendsView::invitationSinaString() const
{
    QString text;
    for (const VELObjectPtr &person : m_invitedPersons)
        text += QStringLiteral("@%1 ").arg(UserProtocol::of(person)->screenName());
    return text;
}

QString InvitationFriendsView::buttonTitle() const
{
    if (m_invitedPersons.isEmpty())
        return LocalizedStrings::text("lsInvitePerson");
    return QStringLiteral("邀请了 %1 位朋友").arg(m_invitedPersons.size());
}

QVariantList InvitationFriendsView::shownPersons() const
{
    QVariantList shown;
    // mid copes with short lists: two friends give two entries, and none gives an empty list.
    for (const VELObjectPtr &person : m_invitedPersons.mid(0, kShownPersons)) {
        const UserProtocol *user = UserProtocol::of(person);
        shown.append(QVariantMap{ { QStringLiteral("avatar"), user->avatar() },
                                  { QStringLiteral("screenName"), user->screenName() } });
    }
    return shown;
}

void InvitationFriendsView::clickAddInvitedPersonButton()
{
    if (!m_delegate)
        return;
    // With nobody chosen yet the picker opens at once; otherwise the sheet offers clearing or
    // adding.
    if (m_invitedPersons.isEmpty())
        m_delegate->goToAddInvitedPersonController();
    else
        m_delegate->launchActionSheet();
}
