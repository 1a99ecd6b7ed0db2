/*
 * Runs the composer's buttons and its end. Cancel and Send are wired at construction. Send opens
 * messageUrl() through the desktop, and finish() records the result. Then either the delegate is
 * told, or the composer handles the end itself: it shows an error on failure and closes the modal
 * otherwise.
 */
#include "ComposerController.h"

#include "EVControllerFactory.h"
#include "TabBarController.h"

#include "platform/LocalizedStrings.h"
#include "platform/SystemHandoff.h"
#include "theme/VELSkinKeys.h"

ComposerController::ComposerController(const QUrl &viewSource, const char *titleKey,
                                       QObject *parent)
    : EVBaseViewController(viewSource, parent)
{
    setTitle(LocalizedStrings::text(titleKey));
    addLeftButtonWithImage(kImageNavbarCancelButtonKey, [this] { cancel(); });
    addRightButtonWithTitle(LocalizedStrings::text("lsComposeSend"), [this] { send(); });
}

void ComposerController::setRecipient(const QString &recipient)
{
    if (recipient == m_recipient)
        return;
    m_recipient = recipient;
    emit recipientChanged();
}

void ComposerController::setBody(const QString &body)
{
    if (body == m_body)
        return;
    m_body = body;
    emit bodyChanged();
}

QString ComposerController::recipientLabel() const
{
    return LocalizedStrings::text("lsComposeRecipient");
}

void ComposerController::setDelegate(ComposerDelegate *delegate)
{
    m_delegate = delegate;
    // dynamic_cast tells whether the delegate is also a QObject; if so, the QPointer turns null
    // when that object is destroyed.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    // Kept apart because a null QPointer cannot tell a destroyed object from a delegate that never
    // was a QObject.
    m_delegateIsObject = m_delegateObject != nullptr;
}

ComposerDelegate *ComposerController::delegate() const
{
    // A presenter that has gone since must not be called.
    return m_delegateIsObject && m_delegateObject.isNull() ? nullptr : m_delegate;
}

void ComposerController::send()
{
    // After a send or a cancel, Send does nothing. A failed send leaves both flags false, so Send
    // can be tried again.
    if (m_sent || m_cancelled)
        return;
    finish(SystemHandoff::openUrl(messageUrl()) ? ComposeResult::Sent : ComposeResult::Failed);
}

void ComposerController::cancel()
{
    if (m_cancelled)
        return;
    finish(ComposeResult::Cancelled);
}

void ComposerController::finish(ComposeResult result)
{
    // m_sent stays true once set, so a cancel after a send keeps isSent() true.
    m_sent = m_sent || result == ComposeResult::Sent;
    m_cancelled = result == ComposeResult::Cancelled;
    // A delegate takes over the whole end, dismissal included; no error is shown and nothing
    // closes here.
    if (ComposerDelegate *presenter = delegate()) {
        presenter->composerDidFinish(this, result);
        return;
    }
    if (result == ComposeResult::Failed)
        showErrorWithStatus(LocalizedStrings::text("lsSentFail"));
    else
        dismissItself();
}

void ComposerController::dismissItself()
{
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    NavigationController *modal = tabs ? tabs->modalController() : nullptr;
    // Dismisses only when this composer is the root of the tab bar's modal stack; otherwise
    // nothing closes.
    if (modal && modal->rootController() == this)
        tabs->dismissModal();
}
