/*
 * A composer for text messages whose Send builds an "sms:" URL from the current recipient and body
 * through the static smsUrl().
 */
#include "SMSComposerController.h"

SMSComposerController::SMSComposerController(QObject *parent)
    : ComposerController(QUrl(QStringLiteral("qrc:/Velari/Shell/SMSComposerView.qml")),
                         "lsComposeSMSTitle", parent)
{ }

QUrl SMSComposerController::smsUrl(const QString &recipient, const QString &body)
{
    // A number keeps its "+" and its separators; everything else is escaped.
    QByteArray url = "sms:" + QUrl::toPercentEncoding(recipient, "+,");
    if (!body.isEmpty())
        url += "?body=" + QUrl::toPercentEncoding(body);
    // For example, recipient "+1 555" and body "hi there" give "sms:+1%20555?body=hi%20there",
    // since the space is escaped and the "+" is not.
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QUrl SMSComposerController::messageUrl() const
{
    return smsUrl(recipient(), body());
}
