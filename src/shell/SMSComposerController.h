#pragma once

#include "ComposerController.h"

// A text message with its recipient and body, both editable; Send hands an "sms:" URL to the
// desktop's messaging application.
class SMSComposerController : public ComposerController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SystemAppLauncher")

public:
    explicit SMSComposerController(QObject *parent = nullptr);

    // "sms:<recipient>?body=<body>", each percent-escaped as UTF-8; without a body, just the
    // recipient.
    static QUrl smsUrl(const QString &recipient, const QString &body);

    QUrl messageUrl() const override;
};
