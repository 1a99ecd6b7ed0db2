/*
 * Runs the events-browse screen. The table's rows come from m_dataSource, filled page by page by a
 * PagedListLoader whose request lambda reads the picker's wheels and the chosen city. On load the
 * screen shows the cached unfiltered snapshot at once, then asks for page one; each page taken may
 * replace that snapshot. Districts are fetched per city and put on the district wheel, and a city
 * change abandons any events load and refetches districts. Filters are turned on the picker but
 * only take effect, with a reload, on confirm, and the filter title follows the confirmed rows.
 */
#include "EventBrowseController.h"

#include "api/VELEventArray.h"
#include "api/VELLocArray.h"
#include "api/VELService.h"
#include "api/VelariQueryCity.h"
#include "api/VelariQueryEvent.h"
#include "platform/LocalizedStrings.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "storage/AppContext.h"
#include "storage/VELFileCache.h"
#include "storage/VELSettings.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QFontMetricsF>
#include <QTimer>

namespace {

const QString kBrowsePage = QStringLiteral("EventBrowsePage");
const QString kSettingsPage = QStringLiteral("SettingsPage");

QString localized(const char *key)
{
    return LocalizedStrings::text(key);
}

// "a | b" of the two, or whichever is there.
QString joined(const QString &first, const QString &second)
{
    // Example: "East" and "Today" give "East | Today"; an empty first gives the second alone, and
    // both empty give an empty string.
    if (!first.isEmpty() && !second.isEmpty())
        return QStringLiteral("%1 | %2").arg(first, second);
    return first.isEmpty() ? second : first;
}

} // namespace

EventBrowseController::EventBrowseController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Discovery/EventBrowseView.qml")),
                           parent)
{
    setTitleViewSource(QUrl(QStringLiteral("qrc:/Velari/Discovery/BrowseFilterButton.qml")));
    m_dataSource.setHasCategoryLabel(true);
    // The same source serves as the table's data and is passed as both of setTableDelegate's
    // arguments.
    m_tableView.setDataSource(&m_dataSource);
    m_tableView.setTableDelegate(&m_dataSource, &m_dataSource);
    // The loader calls this with no start for page one and with nextStart for later pages, and
    // sends the query it returns.
    m_loader = PagedListLoader::make<VELEventArray>(
            this, &m_dataSource, [this](std::optional<qint64> start) {
                const QString city = AppContext::sharedInstance().choosedCityId();
                const PickerDataSource &picker = m_pickerDataSource;
                // The page is kept for the next start by the filters it was asked with, which
                // the wheels may have left by the time it arrives.
                m_requestHasDefaultFilters = hasDefaultFilters();
                // The nearby row queries by the device's latitude and longitude, printed with %f
                // to six decimals, instead of by a district uid.
                if (picker.districtRow() == PickerDataSource::kNearbyRow) {
                    const AppContext &context = AppContext::sharedInstance();
                    return VelariQueryEvent::queryForEventsByLocationNearby(
                            city, picker.dayType(), picker.type(),
                            QString::asprintf("%f", double(context.latitude())),
                            QString::asprintf("%f", double(context.longitude())), start);
                }
                return VelariQueryEvent::queryForEventsByLocation(
                        city, picker.dayType(), picker.type(), picker.districtUid(), start);
            });
    // Every page the loader hands on reaches pageTaken together with its raw reply text, which the
    // cache stores.
    m_loader->setPageHandler([this](const QString &text, const DataSource::PagedRecord &page,
                                    bool appended) { pageTaken(text, page, appended); });
    updateTitle();
}

EventBrowseController::~EventBrowseController()
{
    // Cancels a district fetch still out, whose reply handler captures this.
    if (m_districtRequest)
        m_districtRequest->cancel();
}

void EventBrowseController::viewDidLoad()
{
    connect(&AppContext::sharedInstance(), &AppContext::choosedCityChanged, this,
            &EventBrowseController::cityChanged);
    setTitle(localized("lsAllEvents"));
    addRightButtonWithImage(kImageNavbarSearchButtonKey, [this] { goToEventSearchController(); });

    // A cached snapshot shows at once, before the network answers; loadData then asks for fresh
    // rows.
    if (const auto snapshot
        = DataSource::PagedRecord::read<VELEventArray>(VELFileCache::eventBrowsedFileStr())) {
        m_dataSource.applyPage(*snapshot, false);
        updateUI();
    }
    loadData();
    EVBaseViewController::startLoading();
}

void EventBrowseController::viewDidAppear()
{
    // Districts are retried on each appearance until a fetch succeeds, and a reload marked by a
    // city change runs here.
    if (!m_isLoadedDistricts)
        loadDistricts();
    if (m_isNeedReload)
        loadData();
    const VELSettings &settings = VELSettings::sharedInstance();
    // After kReviewLaunchCount (21) launches with no review yet, the invite is shown 2 seconds
    // later. m_reviewPending stops repeated appearances from queuing more timers, and the review
    // flag is checked again when the timer fires in case it was set meanwhile.
    if (!settings.hasAppstoreReview() && settings.numberLaunch() >= kReviewLaunchCount
        && !m_reviewPending) {
        m_reviewPending = true;
        QTimer::singleShot(kReviewDelayMilliseconds, this, [this] {
            m_reviewPending = false;
            if (!VELSettings::sharedInstance().hasAppstoreReview())
                popAppStoreReviewInvite();
        });
    }
}

// Events

void EventBrowseController::loadData()
{
    loadDataWithStartIndex(std::nullopt);
}

void EventBrowseController::loadMorePage()
{
    // nextStart is empty before any page has been taken, in which case this asks for the first
    // page, just as loadData does.
    loadDataWithStartIndex(m_dataSource.nextStart());
}

void EventBrowseController::loadDataWithStartIndex(std::optional<qint64> start)
{
    // Nearby needs a position; the check says why there is none.
    if (m_pickerDataSource.districtRow() == PickerDataSource::kNearbyRow && !checkGPSAvailable()) {
        m_loader->finishWithoutLoading();
        return;
    }
    m_loader->loadDataWithStartIndex(start);
}

bool EventBrowseController::hasDefaultFilters() const
{
    // The default is the future time range, every category and every district.
    return m_pickerDataSource.dayType() == u"future" && m_pickerDataSource.type() == u"all"
            && m_pickerDataSource.districtUid() == u"all";
}

void EventBrowseController::pageTaken(const QString &text, const DataSource::PagedRecord &page,
                                      bool appended)
{
    // Only a first page with rows reports the total.
    if (!appended && !page.items.isEmpty())
        showLoadResultCount(int(page.total), 5);
    // Only the unfiltered list is kept for the next start, the page just loaded (a later one
    // included) in place of the one before.
    if (!page.items.isEmpty() && m_requestHasDefaultFilters)
        VELFileCache::saveEventBrowsedFileStr(text);
    // Any page taken clears the reload mark set by a city change.
    m_isNeedReload = false;
}

void EventBrowseController::updateUI()
{
    // Shows the no-data tip on an empty list, and tells QML only when the visibility actually
    // flips.
    const bool hasEvents = m_dataSource.rowCount() > 0;
    if (hasEvents)
        removeNoDataTip();
    else
        addNoDataTip();
    if (m_listVisible != hasEvents) {
        m_listVisible = hasEvents;
        emit listVisibleChanged();
    }
}

// Districts

void EventBrowseController::loadDistricts()
{
    if (m_districtRequest)
        m_districtRequest->cancel();
    // The city is recorded at request time, so cityChanged can tell a repeat choice of the same
    // city.
    m_districtsCityId = AppContext::sharedInstance().choosedCityId();
    m_districtRequest = VELService::sharedInstance().get(
            VelariQueryCity::queryForDistrictsByCityId(AppContext::sharedInstance().choosedCityId(),
                                                       std::nullopt),
            [this](VELHttpRequest &request) { districtsReplied(request); });
}

void EventBrowseController::districtsReplied(VELHttpRequest &request)
{
    // The request is done, so it is no longer cancelled by a new fetch or by the destructor.
    m_districtRequest.reset();
    const auto districts = request.velariError()
            ? nullptr
            : VELObject::objectWithString<VELLocArray>(request.responseString());
    // A failed or unreadable reply leaves the flag false, so the next appearance fetches again.
    m_isLoadedDistricts = districts != nullptr;
    if (districts)
        replaceDistricts(districts->objectArray());
}

void EventBrowseController::replaceDistricts(const QList<VELLocPtr> &districts)
{
    m_pickerDataSource.updateDistrictArray(districts);
    // A district chosen before is one of another city's, or gone: "all" again. "Nearby" stays
    // what it was.
    if (m_currentDistrictRow > PickerDataSource::kNearbyRow) {
        m_currentDistrictRow = 0;
        updateTitle();
    }
    // Puts the district wheel back on the confirmed row, which is now valid for the new list.
    m_pickerDataSource.selectRow(PickerDataSource::DistrictWheel, m_currentDistrictRow);
}

void EventBrowseController::cityChanged()
{
    // Choosing the city already shown changes nothing.
    if (m_isLoadedDistricts && AppContext::sharedInstance().choosedCityId() == m_districtsCityId)
        return;
    // The events reload waits for the next appearance, where viewDidAppear reads this mark.
    m_isNeedReload = true;
    // The old city's events on their way would land in place of the new city's.
    if (m_loader->isLoading()) {
        m_loader->abandon();
        EVBaseViewController::stopLoading();
    }
    // The old city's districts go at once, whether or not the new ones arrive.
    m_isLoadedDistricts = false;
    // Empties the district wheel and resets any chosen district to "all" until the new city's
    // districts arrive.
    replaceDistricts({});
    loadDistricts();
}

// Title

void EventBrowseController::updateTitle()
{
    const PickerDataSource &picker = m_pickerDataSource;
    // Row 0 of each wheel means no filter and adds nothing to the title. The category name is cut
    // to its first two characters.
    const QString district = m_currentDistrictRow
            ? picker.districtNameArray().value(m_currentDistrictRow)
            : QString();
    const QString time = m_currentDayTypeRow ? picker.dayTypeNameArray().value(m_currentDayTypeRow)
                                             : QString();
    const QString type
            = m_currentTypeRow ? picker.typeNameArray().value(m_currentTypeRow).left(2) : QString();
    // Example: district "East", time row 0 and category "Concert" give "East | Co"; with all three
    // at row 0 the title is the all-events text.
    const QString title = m_currentDistrictRow || m_currentDayTypeRow || m_currentTypeRow
            ? joined(district, joined(time, type))
            : localized("lsAllEvents");
    // An unchanged title emits nothing, so filterButtonWidth is not re-read either.
    if (title == m_filterTitle)
        return;
    m_filterTitle = title;
    emit filterTitleChanged();
}

qreal EventBrowseController::filterButtonWidth() const
{
    VELSkin *skin = EVBaseViewController::skin();
    // Without a skin, or without a font for the key, a default font measures the title.
    const QFont font = skin ? skin->fontWithKey(kFontNavButtonTextKey).value_or(QFont()) : QFont();
    // The text's width plus 65 is capped at kFilterButtonMaxWidth: a title 100 wide gives 165, and
    // one 150 wide gives 185, not 215.
    return std::min(QFontMetricsF(font).horizontalAdvance(m_filterTitle) + 65,
                    kFilterButtonMaxWidth);
}

// Picker

QStringList EventBrowseController::pickerButtonTitles()
{
    return { localized("lsCancel"), localized("lsConfirm") };
}

void EventBrowseController::setPickerShown(bool shown)
{
    if (m_pickerShown == shown)
        return;
    m_pickerShown = shown;
    emit pickerShownChanged();
}

void EventBrowseController::selectConfirmedRows()
{
    // All three wheels go back to the confirmed rows, dropping any turns that were not confirmed.
    m_pickerDataSource.selectRow(PickerDataSource::DistrictWheel, m_currentDistrictRow);
    m_pickerDataSource.selectRow(PickerDataSource::DayTypeWheel, m_currentDayTypeRow);
    m_pickerDataSource.selectRow(PickerDataSource::TypeWheel, m_currentTypeRow);
}

void EventBrowseController::launchPicker()
{
    // Opening starts from the confirmed filters, not from where the wheels were last left.
    selectConfirmedRows();
    setPickerShown(true);
}

void EventBrowseController::cancelPicker()
{
    // Cancel hides the picker, then resets the wheels; confirm reuses it after taking the wheels'
    // rows.
    setPickerShown(false);
    selectConfirmedRows();
}

void EventBrowseController::confirmPicker()
{
    const PickerDataSource &picker = m_pickerDataSource;
    // Nearby without a position keeps the picker open and the old filters in force.
    if (picker.districtRow() == PickerDataSource::kNearbyRow && !checkGPSAvailable())
        return;
    // Computed before the rows are copied, so only a real change reloads.
    const bool changed = picker.districtRow() != m_currentDistrictRow
            || picker.dayTypeRow() != m_currentDayTypeRow || picker.typeRow() != m_currentTypeRow;
    m_currentDistrictRow = picker.districtRow();
    m_currentDayTypeRow = picker.dayTypeRow();
    m_currentTypeRow = picker.typeRow();

    if (m_currentDistrictRow == PickerDataSource::kNearbyRow)
        VELEventLogger::event(kBrowsePage, QStringLiteral("nearby"));
    // Row 0 has an empty label and logs nothing, and a row past the list also gets an empty string
    // from value().
    static const QStringList dayTypeLabels{ QString(), QStringLiteral("weekend"),
                                            QStringLiteral("today"), QStringLiteral("tommorrow"),
                                            QStringLiteral("week") };
    if (const QString label = dayTypeLabels.value(m_currentDayTypeRow); !label.isEmpty())
        VELEventLogger::event(kBrowsePage, label);

    cancelPicker();
    updateTitle();
    // A reload starts from page one and scrolls the list back to the top.
    if (changed) {
        loadData();
        EVBaseViewController::startLoading();
        m_tableView.setContentOffset(QPointF(0, 0));
    }
}

// Search and review

void EventBrowseController::goToEventSearchController()
{
    NavigationController *navigation = navigationController();
    EVBaseViewController *search = EVControllerFactory::sharedInstance().eventSearchController();
    // A search screen that was made but cannot be pushed is deleted here.
    if (!navigation || !search) {
        delete search;
        return;
    }
    search->setHidesBottomBarWhenPushed(true);
    navigation->push(search, true);
}

void EventBrowseController::popAppStoreReviewInvite()
{
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    if (!tabs)
        return;
    // The flag is set before the alert shows, so the invite comes only once, whatever the answer.
    VELSettings::sharedInstance().setHasAppstoreReview(true);
    m_reviewAlert = VELAlert::alert(
            localized("lsAppName"), localized("lsAskAppStoreReview"), localized("lsNotAnyMore"),
            { localized("lsConfirm") }, [screen = QPointer(this)](int index) {
                if (index == 0) {
                    VELEventLogger::event(kSettingsPage, QStringLiteral("CancelAppStorReview"));
                } else {
                    // Without a software centre the user learns why nothing opens.
                    if (!EVControllerFactory::sharedInstance().appStoreReview() && screen)
                        screen->showErrorWithStatus(localized("lsNoSoftwareCentreError"));
                    VELEventLogger::event(kSettingsPage, QStringLiteral("ConfirmAppStorReview"));
                }
            });
    tabs->presentAlert(m_reviewAlert);
}
