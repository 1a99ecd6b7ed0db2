#pragma once

#include "ComposerDelegate.h"

#include <QString>

class MailComposerController;
class SMSComposerController;

// Mail and text messages: our own composers, pre-filled, for the caller to present modally, or the
// desktop's own applications opened with the message as a URL.
class SystemAppLauncher
{
public:
    static MailComposerController *launchMailComposerWithReceiver(const QString &receiver,
                                                                  const QString &subject,
                                                                  const QString &body,
                                                                  ComposerDelegate *delegate);
    // Whether the desktop's mail application took the message.
    static bool launchMailAppWithReceiver(const QString &receiver, const QString &subject,
                                          const QString &body);
    static SMSComposerController *launchSMSComposerWithBody(const QString &body,
                                                            ComposerDelegate *delegate);
    static bool launchSMSApp();

    // Whether the desktop has an application that takes mail / text messages.
    static bool canSendMail();
    static bool canSendText();
};
