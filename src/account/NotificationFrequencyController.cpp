/*
 * Shows the reminder choices as checkable rows and keeps the notification type in VELSettings in
 * step with the service. viewDidLoad fetches the service's value; selecting a row posts a new one,
 * and both replies go through replyType and failureOf before the setting is written from the
 * reply. One request at a time sits in m_request: setRequest cancels any earlier one, and each
 * reply handler clears it before acting, emitting tableEnabledChanged at both points.
 */
#include "NotificationFrequencyController.h"

#include "api/VELService.h"
#include "api/VelariQueryPeople.h"
#include "platform/LocalizedStrings.h"
#include "platform/PushNotifications.h"
#include "shell/NavigationController.h"
#include "storage/VELSettings.h"

#include <QJsonDocument>
#include <QJsonObject>

const QList<NotificationFrequencyController::Choice> &NotificationFrequencyController::choices()
{
    // The order here is the order of the rows, so a row index is an index into this list.
    static const QList<Choice> list{
        { VELSettings::kNotificationToday, "lsNotifyToday" },
        { VELSettings::kNotificationOneDayBefore, "lsNotifyOneDayBefore" },
        { VELSettings::kNotificationTwoDaysBefore, "lsNotifyTwoDaysBefore" },
        { VELSettings::kNotificationNone, "lsNotifyNone" },
    };
    return list;
}

int NotificationFrequencyController::effectiveType(int stored)
{
    // A stored -1 is shown and checked as one day before.
    return stored == -1 ? VELSettings::kNotificationOneDayBefore : stored;
}

QString NotificationFrequencyController::textForType(int stored)
{
    const int type = effectiveType(stored);
    for (const Choice &choice : choices()) {
        if (choice.type == type)
            return LocalizedStrings::text(choice.textKey);
    }
    // A type that matches no choice reads as none.
    return LocalizedStrings::text("lsNotifyNone");
}

NotificationFrequencyController::NotificationFrequencyController(QObject *parent)
    : EVBaseViewController(
            QUrl(QStringLiteral("qrc:/Velari/Account/NotificationFrequencyView.qml")), parent)
{ }

NotificationFrequencyController::~NotificationFrequencyController()
{
    if (m_request)
        m_request->cancel();
}

void NotificationFrequencyController::viewDidLoad()
{
    setTitle(LocalizedStrings::text("lsNotificationFrequencyTitle"));
    loadData();
    // Registration for pushes is requested each time the screen loads.
    PushNotifications::instance().requestRegistration();
}

QString NotificationFrequencyController::helpText() const
{
    return LocalizedStrings::text("lsNotificationHelp");
}

int NotificationFrequencyController::checkedRow() const
{
    const int type = effectiveType(VELSettings::sharedInstance().notificationType());
    for (int row = 0; row < choices().size(); ++row) {
        if (choices().at(row).type == type)
            return row;
    }
    // -1 when the stored type matches no choice, so no row is checked.
    return -1;
}

QVariantList NotificationFrequencyController::rows() const
{
    QVariantList rows;
    const int checked = checkedRow();
    for (int row = 0; row < choices().size(); ++row) {
        // Each row is a map with "text" and "checked" for the view.
        rows.append(QVariantMap{
                { QStringLiteral("text"), LocalizedStrings::text(choices().at(row).textKey) },
                { QStringLiteral("checked"), row == checked } });
    }
    return rows;
}

void NotificationFrequencyController::setRequest(VELHttpRequest::Ptr request)
{
    // An earlier request that is still running is cancelled before it is replaced.
    if (m_request)
        m_request->cancel();
    m_request = std::move(request);
    emit tableEnabledChanged();
}

void NotificationFrequencyController::loadData()
{
    startLoading();
    setRequest(VELService::sharedInstance().get(VelariQueryPeople::queryForNotificationType(),
                                                [this](VELHttpRequest &reply) { loaded(reply); }));
}

namespace {

// The reminder value of a reply, if it carries one.
std::optional<int> replyType(const VELHttpRequest &reply)
{
    const QJsonValue value
            = QJsonDocument::fromJson(reply.responseData()).object().value(u"notification_type");
    // A missing key, or a value that is not a number, gives none.
    if (!value.isDouble())
        return std::nullopt;
    return value.toInt();
}

// A failure, or a reply that is not the value the service keeps.
std::optional<VELError> failureOf(const VELHttpRequest &reply, const std::optional<int> &type)
{
    if (std::optional<VELError> error = reply.velariError())
        return error;
    const int status = reply.responseStatusCode();
    // Only 200 or 201 with a numeric type passes; a 200 without the key, for example, becomes an
    // error carrying status 200.
    if ((status != 200 && status != 201) || !type)
        return VELError{ VELHttpRequest::kVelariErrorDomain, status, {} };
    return std::nullopt;
}

} // namespace

void NotificationFrequencyController::loaded(VELHttpRequest &reply)
{
    m_request.reset();
    emit tableEnabledChanged();
    const std::optional<int> type = replyType(reply);
    if (const std::optional<VELError> error = failureOf(reply, type)) {
        handleError(error);
    } else {
        VELSettings &settings = VELSettings::sharedInstance();
        // Written only when it differs from the stored value.
        if (settings.notificationType() != *type)
            settings.setNotificationType(*type);
        emit tableChanged();
    }
    // The indicator stops on both paths.
    stopLoading();
}

void NotificationFrequencyController::selectRow(int row)
{
    // Ignored when out of range, while any request runs (the first load included), or when the row
    // is already checked.
    if (row < 0 || row >= choices().size() || m_request || row == checkedRow())
        return;
    const int type = choices().at(row).type;
    startLoading();
    setRequest(VELService::sharedInstance().post(
            VelariQueryPeople::queryForNotificationTypeWithType(QString::number(type)), QString(),
            [this](VELHttpRequest &reply) { changed(reply); }));
}

void NotificationFrequencyController::changed(VELHttpRequest &reply)
{
    m_request.reset();
    emit tableEnabledChanged();
    // The indicator stops before the outcome is handled, unlike in loaded.
    stopLoading();
    const std::optional<int> kept = replyType(reply);
    if (const std::optional<VELError> error = failureOf(reply, kept)) {
        handleError(error);
        return;
    }
    // The service answers with the value it keeps now.
    VELSettings::sharedInstance().setNotificationType(*kept);
    emit tableChanged();
    // The overlay is the screen's below: this one goes at once.
    NavigationController *navigation = navigationController();
    // When this screen is not on top, the success message shows here instead.
    if (!navigation || navigation->topController() != this) {
        showSuccessWithStatus(LocalizedStrings::text("lsSuccessChangeNotificationType"));
        return;
    }
    navigation->pop();
    // After the pop, the success message shows on whichever screen is now on top, if there is one.
    if (EVBaseViewController *below = navigation->topController())
        below->showSuccessWithStatus(LocalizedStrings::text("lsSuccessChangeNotificationType"));
}
