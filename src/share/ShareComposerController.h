#pragma once

#include "InvitationFriendsView.h"

#include "api/VELEvent.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELAlert.h"

#include <QPointer>

// What both share composers have: the text with its counter and the post button's state, the
// strip of mentioned friends with its sheet and picker, and closing.
class ShareComposerController : public EVBaseViewController, public InvitationFriendsViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Composers are made by the screen factory")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool counterVisible READ isCounterVisible NOTIFY counterChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY counterChanged)
    Q_PROPERTY(bool counterOverLimit READ isCounterOverLimit NOTIFY counterChanged)
    Q_PROPERTY(InvitationFriendsView *invitationFriendsView READ invitationFriendsView CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)

public:
    static constexpr int kMaxLength = 140;
    static inline const QString kPage = QStringLiteral("EventSharePage");

    ~ShareComposerController() override;

    VELEventPtr event() const { return contextRecord<VELEvent>(kContextEventKey); }
    QString imageUrl() const;

    QString text() const { return m_text; }
    // A text put in by the screen: the counter and the post button stay as they are.
    void setText(const QString &text);
    // The user changed the text; the cursor is where the view has it (-1: at the end). A line
    // break is not taken: the keyboard goes instead, and the view is given back the kept text
    // with the cursor where it was.
    Q_INVOKABLE void textEdited(const QString &text, int cursorPosition = -1);
    bool isCounterVisible() const { return m_counterVisible; }
    QString counterText() const { return m_counterText; }
    // Shown in red: posting is not allowed.
    bool isCounterOverLimit() const { return m_counterOverLimit; }

    InvitationFriendsView *invitationFriendsView() { return &m_invitationFriendsView; }

    Q_INVOKABLE virtual void post() = 0;
    // Closes the screen; what it was sending is dropped.
    Q_INVOKABLE void dismiss();

    // The first `length` UTF-16 units, one less when the last would split a character.
    static QString leftWhole(const QString &text, qsizetype length);

    void launchActionSheet() override;
    void goToAddInvitedPersonController() override;
    VELAlert *actionSheet() const { return m_actionSheet; }

signals:
    void textChanged();
    void counterChanged();
    // The view gives up the keyboard.
    void keyboardDismissRequested();
    // After an edit that was not taken whole: where the view puts its cursor in the kept text.
    void cursorPositionRequested(int position);

protected:
    explicit ShareComposerController(const QUrl &viewSource, QObject *parent = nullptr);

    // Lengths are in UTF-16 code units, as Weibo and the service count them.
    virtual bool isCounterHidden(int length) const = 0;
    virtual bool isPostingAllowed(int length) const = 0;
    virtual EVBaseViewController *makeFriendPicker() const = 0;
    virtual void cancelPosting() { }

    void viewDidLoad() override;
    // After a success: the detail screen shows it.
    void announceShared();
    // Back with the standard animation, when this screen is on top (not what it opened).
    void popScreen();

private:
    QString m_text;
    bool m_counterVisible = false;
    QString m_counterText = QString::number(kMaxLength);
    bool m_counterOverLimit = false;
    InvitationFriendsView m_invitationFriendsView;
    QPointer<VELAlert> m_actionSheet;
};
