/*
 * Turns the service's account-list replies into pages for the pull-refresh list and drives the
 * rows. Each row is a fixed-height UserListCell set up without a follow button, identifier or
 * check mark. Selecting a row pushes a new users list for that account onto the host's navigation
 * stack.
 */
#include "VELUsersDataSource.h"

#include "UserListCell.h"

#include "api/BrioUser.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"

std::optional<DataSource::PagedRecord> VELUsersDataSource::readPage(const QString &text,
                                                                    std::optional<qint64> page)
{
    // A reply that does not parse as a user array gives no page at all, rather than an empty one.
    const auto array = BrioUserArray::arrayWithString(text);
    if (!array)
        return std::nullopt;
    // With no page asked for, the reply is numbered as page 1.
    const qint64 number = page.value_or(1);
    // Taken as one step of a list of pages: the next start is the next page number, and a total
    // past it while the page came full.
    PagedRecord record{ number, 1, 0, {} };
    for (const auto &user : array->objectArray())
        record.items.append(user);
    // A full page of 20 on page 3 gives total 5, which is past the next page 4, so more may
    // follow. A shorter page on page 3 gives total 4, which ends the list.
    record.total = record.items.size() >= kPageSize ? number + 2 : number + 1;
    return record;
}

qreal VELUsersDataSource::heightForRow(VELTableView *, int)
{
    return UserListCell::kUserListCellHeight;
}

void VELUsersDataSource::prepareCell(VELTableView *, int row, QObject *cell)
{
    auto *userCell = qobject_cast<UserListCell *>(cell);
    // A cell of another type, or a row outside the data, is left as it is.
    if (!userCell || row < 0 || row >= m_dataArray.size())
        return;
    // Options are reset before the record is set, so a reused cell never keeps another list's
    // button or mark.
    userCell->setOptions(false, false, false);
    userCell->setRecord(m_dataArray.at(row));
}

void VELUsersDataSource::didSelectRow(VELTableView *table, int row)
{
    // The row is deselected first, so it never stays highlighted, even when nothing opens.
    table->deselectRow(row);
    const auto user = std::dynamic_pointer_cast<BrioUser>(m_dataArray.value(row));
    auto *host = dynamic_cast<EVBaseViewController *>(controller());
    NavigationController *navigation = host ? host->navigationController() : nullptr;
    // Nothing opens for a record that is not a BrioUser, an account without an identifier, or a
    // host outside a navigation stack.
    if (!user || user->identifier().isEmpty() || !navigation)
        return;
    if (EVBaseViewController *next
        = EVControllerFactory::sharedInstance().velUsersListControllerWithUserId(
                user->identifier())) {
        // The pushed list hides the bottom bar, like this one.
        next->setHidesBottomBarWhenPushed(true);
        navigation->push(next, true);
    }
}
