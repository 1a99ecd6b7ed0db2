/*
 * Offers two paths for each kind of message. One is a pre-filled composer object returned to the
 * caller; the other is a URL handed to the desktop through SystemHandoff. canSendMail() and
 * canSendText() ask whether the desktop has a handler for the "mailto" or "sms" scheme.
 */
#include "SystemAppLauncher.h"

#include "MailComposerController.h"
#include "SMSComposerController.h"

#include "platform/DesktopHandlers.h"
#include "platform/SystemHandoff.h"

MailComposerController *
SystemAppLauncher::launchMailComposerWithReceiver(const QString &receiver, const QString &subject,
                                                  const QString &body, ComposerDelegate *delegate)
{
    // Nothing is shown here: the caller presents the returned composer, and the delegate passed in
    // is set on it.
    auto *composer = new MailComposerController;
    composer->setRecipient(receiver);
    composer->setSubject(subject);
    composer->setBody(body);
    composer->setDelegate(delegate);
    return composer;
}

bool SystemAppLauncher::launchMailAppWithReceiver(const QString &receiver, const QString &subject,
                                                  const QString &body)
{
    return SystemHandoff::openUrl(MailComposerController::mailUrl(receiver, subject, body));
}

SMSComposerController *SystemAppLauncher::launchSMSComposerWithBody(const QString &body,
                                                                    ComposerDelegate *delegate)
{
    auto *composer = new SMSComposerController;
    composer->setBody(body);
    composer->setDelegate(delegate);
    return composer;
}

bool SystemAppLauncher::launchSMSApp()
{
    // A bare "sms:" opens the messaging application with nothing filled in.
    return SystemHandoff::openUrl(QUrl(QStringLiteral("sms:")));
}

bool SystemAppLauncher::canSendMail()
{
    return DesktopHandlers::hasSchemeHandler(QStringLiteral("mailto"));
}

bool SystemAppLauncher::canSendText()
{
    return DesktopHandlers::hasSchemeHandler(QStringLiteral("sms"));
}
