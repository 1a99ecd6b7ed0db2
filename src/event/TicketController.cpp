/*
 * Shows one ticket order, read from the screen's context, as three sections of rows that the QML
 * view reads through sections(), and acts on taps. table() rebuilds every row on each call from
 * the ticket and two flags: whether this device can keep passes, and whether this ticket's pass is
 * already held. updateUI() refreshes the second flag and emits tableChanged; it runs on load, on
 * every pass library change and when a pass sheet finishes. Tapping the wallet row either
 * downloads the pass and presents it for adding, or offers to open the held one. Tapping the
 * event's title pushes the event's screen.
 */
#include "TicketController.h"

#include "PassViewController.h"

#include "api/VELService.h"
#include "api/VelariQueryPeople.h"
#include "discovery/VELDateUtils.h"
#include "platform/Clock.h"
#include "platform/LocalizedStrings.h"
#include "platform/PassLibrary.h"
#include "platform/PassPackage.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "theme/VELSkinKeys.h"

#include <QLocale>

namespace {

const QString kPage = QStringLiteral("TicketDetailPage");

// Shorthand for the localized text of a key.
QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

} // namespace

// The table is redrawn on any pass library change, so the wallet row follows passes added or
// removed outside this screen.
TicketController::TicketController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Event/TicketView.qml")), parent)
{
    connect(&PassLibrary::sharedInstance(), &PassLibrary::changed, this,
            &TicketController::updateUI);
}

// A pass request still running is cancelled, since its reply callback captures this screen.
TicketController::~TicketController()
{
    if (m_request)
        m_request->cancel();
}

// An invalid time gives an empty string. For a scene on a Wednesday at 19:30 of this year,
// dayOfWeek is 3 and picks weekdays[2], giving "MM-dd 周三 19:30" with the month and day filled in.
QString TicketController::ticketTimeOfDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // Indexed by Qt's dayOfWeek minus one, which runs from 1 for Monday to 7 for Sunday.
    static const QString weekdays[]
            = { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                QStringLiteral("日") };
    // Days and hours of the device's zone.
    const QDateTime local = dateTime.toTimeZone(Clock::timeZone());
    const QString day = weekdays[local.date().dayOfWeek() - 1];
    // The current year is taken in the same zone, so a scene near the turn of the year is judged
    // by the device's calendar.
    const bool thisYear
            = local.date().year() == Clock::now().toTimeZone(Clock::timeZone()).date().year();
    // The C locale keeps the digits and the pattern's separators the same whatever the user's
    // locale.
    const QLocale c = QLocale::c();
    return c.toString(local, thisYear ? QStringLiteral("MM-dd") : QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral(" 周") + day + c.toString(local, QStringLiteral(" HH:mm"));
}

// Pass support is read once here; only whether this ticket's pass is held is checked again on each
// update.
void TicketController::viewDidLoad()
{
    setTitle(ls("lsTicketTitle"));
    m_passbookEnable = PassLibrary::sharedInstance().isPassLibraryAvailable();
    updateUI();
}

// Without a ticket the held flag is false.
void TicketController::updateUI()
{
    const VELTicketPtr order = ticket();
    m_passbookAdded = order
            && PassLibrary::sharedInstance().containsPass(kPassTypeIdentifier, order->identifier());
    emit tableChanged();
}

// Returns no sections while the context holds no ticket. The wallet row has three states: no pass
// support (not selectable, inactive colour), held (selectable, inactive colour), and addable
// (selectable, active colour). All three are centred, with an empty caption.
QList<QList<TicketController::Row>> TicketController::table() const
{
    const VELTicketPtr order = ticket();
    if (!order)
        return {};
    const VELEventPtr event = order->event();
    Row wallet{ QString(), ls("lsNoSupportPassbook"), kColorDesactiveTicketButtonKey, false, false,
                true };
    if (m_passbookEnable && m_passbookAdded)
        wallet = {
            QString(), ls("lsAllreadyAddToPassbook"), kColorDesactiveTicketButtonKey, true, false,
            true
        };
    else if (m_passbookEnable)
        wallet = { QString(), ls("lsAddToPassbook"), kColorTicketButtonKey, true, false, true };
    // Sections appear in the order of the Section enum, which selectRow relies on. Only the event
    // title row is selectable and shows a disclosure. Event rows are empty when the order has no
    // event. The price prints with two decimals, so 38 reads "38.00 元".
    return {
        { { ls("lsTicketType"),
            QStringLiteral("%1 %2 张").arg(order->kindName()).arg(order->num()) },
          { ls("lsScene"), ticketTimeOfDateTime(order->beginTime()) },
          { ls("lsPrice"),
            QStringLiteral("%1 元").arg(QString::asprintf("%.2f", double(order->price()))) },
          { ls("lsPhone"), order->phone() },
          { ls("lsCode"), order->code() } },
        { wallet },
        { { ls("lsTitle"), event ? event->title() : QString(), QString(), true, true },
          { ls("lsTime"),
            event ? VELDateUtils::timeDisplayStringWithBeginTime(event->beginTime(),
                                                                 event->endTime())
                  : QString() },
          { ls("lsAddress"), event ? event->address() : QString() } },
    };
}

// Each Row becomes a map keyed by its field names for the QML view, one inner list per section.
QVariantList TicketController::sections() const
{
    QVariantList sections;
    for (const QList<Row> &rows : table()) {
        QVariantList section;
        for (const Row &row : rows)
            section.append(QVariantMap{ { "caption", row.caption },
                                        { "value", row.value },
                                        { "colorKey", row.colorKey },
                                        { "selectable", row.selectable },
                                        { "disclosure", row.disclosure },
                                        { "centred", row.centred } });
        sections.append(QVariant(section));
    }
    return sections;
}

// Out-of-range indexes and rows not marked selectable are ignored, so order rows, the other event
// rows and the wallet row without pass support do nothing. The table is built afresh, so the check
// uses the current wallet state.
void TicketController::selectRow(int section, int row)
{
    const QList<QList<Row>> rows = table();
    if (section < 0 || section >= rows.size() || row < 0 || row >= rows.at(section).size()
        || !rows.at(section).at(row).selectable)
        return;
    // The held flag decides between opening the pass and downloading it to add.
    if (section == WalletSection) {
        if (m_passbookAdded) {
            openPassbook();
        } else {
            addToPassbook();
            VELEventLogger::event(kPage, QStringLiteral("AddPassbook"));
        }
    } else if (section == EventSection && row == 0) {
        // Nothing is pushed without a navigation stack, an order, its event, or a screen the
        // factory makes for it.
        NavigationController *navigation = navigationController();
        const VELTicketPtr order = ticket();
        EVBaseViewController *detail = navigation && order && order->event()
                ? EVControllerFactory::sharedInstance().eventControllerWithEvent(order->event())
                : nullptr;
        if (detail) {
            detail->setHidesBottomBarWhenPushed(true);
            navigation->push(detail, true);
        }
    }
}

// The wallet

void TicketController::openPassbook()
{
    // The sheet is presented from the tab bar; without one nothing is shown or logged.
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    if (!tabs)
        return;
    VELEventLogger::event(kPage, QStringLiteral("OpenPassbook"));
    // The callback runs later, so it checks through a guarded pointer that the screen and the
    // sheet still exist, and it ignores the cancel button.
    m_passbookSheet = VELAlert::actionSheet(
            QString(), ls("lsCancel"), QString(), { ls("lsOpenPassbook") },
            [this, screen = QPointer(this)](int index) {
                if (!screen || !m_passbookSheet || index == m_passbookSheet->cancelButtonIndex())
                    return;
                // The pass is looked up again at the tap, since it may have left the library after
                // the sheet opened. When it is gone, the table is refreshed instead, so the row
                // offers to add again.
                const VELTicketPtr order = ticket();
                const std::optional<PassPackage> held = order
                        ? PassLibrary::sharedInstance().passWithTypeIdentifier(kPassTypeIdentifier,
                                                                               order->identifier())
                        : std::nullopt;
                if (held)
                    presentPass(new PassViewController(*held, PassViewController::Mode::Show));
                else
                    updateUI();
            });
    tabs->presentAlert(m_passbookSheet);
}

// Does nothing without a ticket or while a request runs, so repeated taps start only one download.
// The loading state lasts until passReplied.
void TicketController::addToPassbook()
{
    const VELTicketPtr order = ticket();
    if (!order || m_request)
        return;
    startLoading();
    m_request = VELService::sharedInstance().get(
            VelariQueryPeople::queryForPasskBookWithOrderId(order->identifier()),
            [this](VELHttpRequest &request) { passReplied(request); });
}

void TicketController::passReplied(VELHttpRequest &request)
{
    // The request is cleared first and loading stops on every path, so a later tap can try again
    // whatever the outcome.
    m_request.reset();
    stopLoading();
    if (const std::optional<VELError> error = request.velariError())
        return handleError(error);
    QString reason;
    const std::optional<PassPackage> pass = PassPackage::read(request.responseData(), &reason);
    // A well-signed pass of another ticket would be added in this one's name.
    if (pass
        && (pass->passTypeIdentifier() != kPassTypeIdentifier
            || pass->serialNumber() != ticket()->identifier()))
        reason = QStringLiteral("the pass is not this ticket's");
    // An unreadable pass keeps the reason PassPackage::read gave, and a mismatched one gets its
    // own reason. Both are reported under kPassErrorDomain with code 1.
    if (!pass || !reason.isEmpty()) {
        return handleError(
                VELError{ kPassErrorDomain, 1, { { QStringLiteral("reason"), reason } } });
    }
    presentPass(new PassViewController(*pass, PassViewController::Mode::Add));
}

// Takes the sheet: it is deleted at once when no tab bar can present it. Otherwise it is
// presented, and its finish refreshes the table, so an added pass turns the row to the held state.
void TicketController::presentPass(PassViewController *sheet)
{
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    if (!tabs) {
        delete sheet;
        return;
    }
    m_passView = sheet;
    connect(sheet, &PassViewController::finished, this, &TicketController::updateUI);
    tabs->presentModal(sheet);
}
