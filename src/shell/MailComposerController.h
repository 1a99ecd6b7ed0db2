#pragma once

#include "ComposerController.h"

// A mail with its recipient, subject and plain-text body, all editable; Send hands a "mailto:"
// URL to the desktop's mail application.
class MailComposerController : public ComposerController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SystemAppLauncher")
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString subjectLabel READ subjectLabel CONSTANT)

public:
    explicit MailComposerController(QObject *parent = nullptr);

    // "mailto:<recipient>?subject=<subject>&body=<body>", each percent-escaped as UTF-8.
    static QUrl mailUrl(const QString &recipient, const QString &subject, const QString &body);

    QString subject() const { return m_subject; }
    void setSubject(const QString &subject);
    QString subjectLabel() const;

    QUrl messageUrl() const override;

signals:
    void subjectChanged();

private:
    QString m_subject;
};
