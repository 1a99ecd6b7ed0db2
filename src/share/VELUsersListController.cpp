/*
 * Shows the accounts a user follows. The table reads its rows from the embedded data source. A
 * PagedListLoader fills that source through two callbacks: one builds the query for a page, the
 * other parses the reply text into a page.
 */
#include "VELUsersListController.h"

#include "api/VelariQueryPeople.h"
#include "platform/LocalizedStrings.h"

VELUsersListController::VELUsersListController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Share/VELUsersListView.qml")), parent)
{
    m_tableView.setDataSource(&m_dataSource);
    m_tableView.setTableDelegate(&m_dataSource, &m_dataSource);
    m_loader = std::make_unique<PagedListLoader>(
            this, &m_dataSource,
            [this](std::optional<qint64> page) {
                // The page asked for is kept here because the parser receives only the reply text
                // and still has to number the page it reads.
                m_requestedPage = page;
                return VelariQueryPeople::queryForFollowingByUid(userId(), page);
            },
            [this](const QString &text) {
                return VELUsersDataSource::readPage(text, m_requestedPage);
            });
}

VELUsersListController::~VELUsersListController() = default;

QString VELUsersListController::userId() const
{
    const QString id = context().value(kContextUserIdKey).toString();
    // Without a user id in the screen's context, the list is the one for "~me".
    return id.isEmpty() ? QStringLiteral("~me") : id;
}

void VELUsersListController::viewDidLoad()
{
    setTitle(LocalizedStrings::text("lsFollow"));
    // The loading state is shown before the first request goes out.
    EVBaseViewController::startLoading();
    loadData();
}

void VELUsersListController::loadData()
{
    m_loader->loadData();
}

void VELUsersListController::loadMorePage()
{
    m_loader->loadMorePage();
}

void VELUsersListController::updateUI()
{
    // The no-data tip follows the row count after each update.
    if (m_dataSource.rowCount() > 0)
        removeNoDataTip();
    else
        addNoDataTip();
}
