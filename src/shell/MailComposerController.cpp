#include "MailComposerController.h"

#include "platform/LocalizedStrings.h"

MailComposerController::MailComposerController(QObject *parent)
    : ComposerController(QUrl(QStringLiteral("qrc:/Velari/Shell/MailComposerView.qml")),
                         "lsComposeMailTitle", parent)
{ }

QUrl MailComposerController::mailUrl(const QString &recipient, const QString &subject,
                                     const QString &body)
{
    // The address keeps its "@"; everything that could end a part of the URL is escaped.
    const QByteArray url = "mailto:" + QUrl::toPercentEncoding(recipient, "@") + "?subject="
            + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

void MailComposerController::setSubject(const QString &subject)
{
    if (subject == m_subject)
        return;
    m_subject = subject;
    emit subjectChanged();
}

QString MailComposerController::subjectLabel() const
{
    return LocalizedStrings::text("lsComposeSubject");
}

QUrl MailComposerController::messageUrl() const
{
    return mailUrl(recipient(), m_subject, body());
}
