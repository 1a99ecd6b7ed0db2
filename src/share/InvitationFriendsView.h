#pragma once

#include "api/VELObject.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Who owns the strip: told when its button is pressed.
class InvitationFriendsViewDelegate
{
public:
    virtual ~InvitationFriendsViewDelegate() = default;
    // Clear the friends or add more.
    virtual void launchActionSheet() = 0;
    virtual void goToAddInvitedPersonController() = 0;
};

// The friends a share mentions: a button that opens the picker (its title says how many) and a
// panel with the first four of them.
class InvitationFriendsView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The strip belongs to its composer")
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(QVariantList shownPersons READ shownPersons NOTIFY changed)

public:
    static constexpr int kShownPersons = 4;
    static constexpr qreal kHeight = 120;
    static constexpr qreal kPersonSpacing = 70;

    explicit InvitationFriendsView(QObject *parent = nullptr);

    void setDelegate(InvitationFriendsViewDelegate *delegate) { m_delegate = delegate; }

    QList<VELObjectPtr> invitedPersons() const { return m_invitedPersons; }
    // In order, each account once; records that are not accounts are skipped.
    void setInvitedPersons(const QList<VELObjectPtr> &persons);
    void clearInvitedPersions();

    // "@name " for each friend: the identifier for our microblog, the screen name for Weibo.
    QString invitationString() const;
    QString invitationSinaString() const;

    QString buttonTitle() const;
    // The drawn friends: {avatar, screenName} of the first four.
    QVariantList shownPersons() const;

    Q_INVOKABLE void clickAddInvitedPersonButton();
    void updateUI() { emit changed(); }

signals:
    void changed();

private:
    QList<VELObjectPtr> m_invitedPersons;
    InvitationFriendsViewDelegate *m_delegate = nullptr;
};
