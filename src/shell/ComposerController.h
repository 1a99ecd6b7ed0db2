#pragma once

#include "ComposerDelegate.h"
#include "EVBaseViewController.h"

#include <QPointer>

// A message the user edits before it goes: a recipient and a body (and whatever the kind of
// message adds), Cancel and Send in the navigation bar. Send hands the message to the desktop's
// application for it as a URL.
class ComposerController : public EVBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SystemAppLauncher")
    Q_PROPERTY(QString recipient READ recipient WRITE setRecipient NOTIFY recipientChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY bodyChanged)
    Q_PROPERTY(QString recipientLabel READ recipientLabel CONSTANT)

public:
    QString recipient() const { return m_recipient; }
    void setRecipient(const QString &recipient);
    QString body() const { return m_body; }
    void setBody(const QString &body);
    QString recipientLabel() const;

    // Not owned. A delegate that is also a QObject is forgotten when it goes.
    void setDelegate(ComposerDelegate *delegate);
    ComposerDelegate *delegate() const;

    // The message as the desktop's application takes it.
    virtual QUrl messageUrl() const = 0;

    Q_INVOKABLE void send();
    Q_INVOKABLE void cancel();
    // A sent message is not sent again (a second tap on Send does nothing); the composer can
    // still be cancelled until it has been.
    bool isSent() const { return m_sent; }

signals:
    void recipientChanged();
    void bodyChanged();

protected:
    ComposerController(const QUrl &viewSource, const char *titleKey, QObject *parent);

private:
    void finish(ComposeResult result);
    // With nobody to decide, the composer closes itself when it is done.
    void dismissItself();

    QString m_recipient;
    QString m_body;
    ComposerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    bool m_sent = false;
    bool m_cancelled = false;
};
