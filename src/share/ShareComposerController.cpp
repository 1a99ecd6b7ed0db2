/*
 * Holds what both share composers share, with the posting rules left to subclasses. The
 * constructor wires the strip's delegate to this controller and the navbar buttons to dismiss and
 * the subclass's post. Every user edit goes through textEdited, which strips line breaks and
 * recomputes the counter and the post button from the subclass's length rules; setText only
 * replaces the text. Friends go out to the picker in its context and come back through the
 * notification observed in viewDidLoad. Closing runs the subclass's cancelPosting before the pop.
 */
#include "ShareComposerController.h"

#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "shell/TabBarController.h"
#include "theme/VELSkinKeys.h"

ShareComposerController::ShareComposerController(const QUrl &viewSource, QObject *parent)
    : EVBaseViewController(viewSource, parent)
{
    m_invitationFriendsView.setDelegate(this);
    addLeftButtonWithImage(kImageNavbarCancelButtonKey, [this] { dismiss(); });
    addRightButtonWithImage(kImageNavbarPostButtonKey, [this] { post(); });
}

ShareComposerController::~ShareComposerController()
{
    // The observer's lambda captures this, so it has to be removed before the controller goes.
    NotificationCenter::defaultCenter().removeObserver(this);
}

QString ShareComposerController::imageUrl() const
{
    const VELEventPtr shown = event();
    return shown ? shown->image() : QString();
}

void ShareComposerController::viewDidLoad()
{
    // The notification replaces the strip's whole list with the accounts in its user info; a
    // missing key yields an empty list and so clears the strip.
    NotificationCenter::defaultCenter().addObserver(
            this, kNotificationAddInvitedPersonsKey, [this](const Notification &notification) {
                m_invitationFriendsView.setInvitedPersons(
                        notification.userInfo.value(kUserInfoInvitedPersonsKey)
                                .value<QList<VELObjectPtr>>());
            });
}

void ShareComposerController::setText(const QString &text)
{
    // An unchanged text emits nothing, so the view is not rewritten under the user.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void ShareComposerController::textEdited(const QString &edited, int cursorPosition)
{
    // Out-of-range positions, such as the -1 default, put the cursor at the end.
    if (cursorPosition < 0 || cursorPosition > edited.size())
        cursorPosition = int(edited.size());
    QString text;
    int cursor = 0;
    // cursor counts the kept characters before the view's cursor: "ab\ncd" with cursor 3 becomes
    // "abcd" with cursor 2, just after "b".
    for (qsizetype i = 0; i < edited.size(); ++i) {
        const QChar c = edited.at(i);
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            continue;
        text += c;
        if (i < cursorPosition)
            ++cursor;
    }
    // Only removed line breaks can make the two lengths differ.
    const bool refused = text.size() != edited.size();
    if (refused)
        emit keyboardDismissRequested();
    // The view still shows what was refused, also when the kept text is the one it had before.
    if (refused || text != m_text) {
        m_text = text;
        emit textChanged();
    }
    if (refused)
        emit cursorPositionRequested(cursor);
    // With the 140 limit, 150 units give the counter text "-10", and with a rule of at most 140
    // the post button turns off.
    const int length = int(text.size());
    const bool allowed = isPostingAllowed(length);
    m_counterVisible = !isCounterHidden(length);
    m_counterText = QString::number(kMaxLength - length);
    m_counterOverLimit = !allowed;
    setRightButtonEnabled(allowed);
    emit counterChanged();
}

void ShareComposerController::dismiss()
{
    NavigationController *navigation = navigationController();
    // Nothing happens unless this screen is on top, so a late tap cannot pop a screen pushed above
    // it.
    if (!navigation || navigation->topController() != this)
        return;
    // The subclass drops its request before the loading indicator stops and the screen goes.
    cancelPosting();
    stopLoading();
    navigation->pop(NavigationController::Transition::RevealFromBottom);
}

QString ShareComposerController::leftWhole(const QString &text, qsizetype length)
{
    // A letter followed by a surrogate pair, cut at length 2, would end on the high surrogate, so
    // the cut becomes 1. A length of zero, or at or past the end, is used as it stands.
    if (length < text.size() && length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

void ShareComposerController::launchActionSheet()
{
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    // m_actionSheet stays set while a sheet is up, so a second press opens no second sheet.
    if (!tabs || m_actionSheet)
        return;
    // self guards the callback against a composer that is gone before the sheet answers.
    QPointer<ShareComposerController> self(this);
    m_actionSheet = VELAlert::actionSheet(
            QString(), LocalizedStrings::text("lsCancel"),
            LocalizedStrings::text("lsClearInvitedPerson"),
            { LocalizedStrings::text("lsAddInvitedPerson") }, [self](int index) {
                if (!self)
                    return;
                // Cleared first, whatever was chosen, so that the next press can open a sheet
                // again.
                self->m_actionSheet.clear();
                // The destructive item first, the other next, cancel last.
                if (index == 0)
                    self->m_invitationFriendsView.clearInvitedPersions();
                else if (index == 1)
                    self->goToAddInvitedPersonController();
            });
    tabs->presentAlert(m_actionSheet);
}

void ShareComposerController::goToAddInvitedPersonController()
{
    NavigationController *navigation = navigationController();
    // The picker is made only when there is a navigation to push it on.
    EVBaseViewController *picker = navigation ? makeFriendPicker() : nullptr;
    if (!picker)
        return;
    emit keyboardDismissRequested();
    QVariantMap context = picker->context();
    // The picker starts with the friends already chosen.
    context.insert(kContextInvitedPersonsKey,
                   QVariant::fromValue(m_invitationFriendsView.invitedPersons()));
    picker->setContext(context);
    picker->setHidesBottomBarWhenPushed(true);
    navigation->push(picker, NavigationController::Transition::MoveInFromTop);
}

void ShareComposerController::announceShared()
{
    NotificationCenter::defaultCenter().postNotification(kNotificationPostShareKey, {}, this);
}

void ShareComposerController::popScreen()
{
    NavigationController *navigation = navigationController();
    // Same check as in dismiss: a success that arrives while another screen is on top leaves both
    // screens in place.
    if (navigation && navigation->topController() == this)
        navigation->pop(true);
}
