/*
 * Lets the user pick people from the accounts they follow, on the app's own service or on Weibo,
 * and sends the picks back as the invitee list. The following list loads from the file cache first
 * and then from the network into m_allFollowingArray. Searching filters it into m_matchedArray,
 * which feeds the table rows. Chosen people appear as tokens laid out ahead of a search field
 * whose text starts with kMarker, so a backspace on an empty field can reach the tokens. confirm
 * posts the whole choice in a notification and pops the screen.
 */
#include "AddUsersController.h"

#include "UserListCell.h"

#include "api/BrioBriefUser.h"
#include "api/UserProtocol.h"
#include "api/VELService.h"
#include "api/VelariQueryPeople.h"
#include "platform/LocalizedStrings.h"
#include "platform/NotificationCenter.h"
#include "sharing/SinaUser.h"
#include "sharing/SinaweiboAuthorization.h"
#include "shell/NavigationController.h"
#include "shell/NotificationNames.h"
#include "storage/VELFileCache.h"
#include "theme/VELSkinKeys.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

template<typename Records>
QList<VELObjectPtr> generic(const Records &records)
{
    // Copies the records into a list of the base pointer type, so the records of both sources
    // share one list type.
    return QList<VELObjectPtr>(records.cbegin(), records.cend());
}

std::optional<QList<VELObjectPtr>> velariFollowing(const QString &text)
{
    const auto array = BrioBriefUserArray::arrayWithString(text);
    // Text that does not parse gives nullopt, which callers treat as nothing to show.
    if (!array)
        return std::nullopt;
    const QList<VELObjectPtr> records = generic(array->objectArray());
    // Elements that are not accounts make no list.
    if (records.size() != array->array().size())
        return std::nullopt;
    return records;
}

} // namespace

AddUsersController::AddUsersController(bool isAddVELFollowing, QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Share/AddUsersView.qml")), parent),
      m_isAddVELFollowing(isAddVELFollowing)
{
    setTitle(LocalizedStrings::text("lsAddInvitedPerson"));
    // The left button goes back without posting anything; only the right one posts the choice.
    addLeftButtonWithImage(kImageNavbarCancelButtonKey, [this] { navigatationDidBack(); });
    addRightButtonWithImage(kImageNavbarPostButtonKey, [this] { confirm(); });
    m_listView.setDataSource(&m_matchedRows);
    m_listView.setTableDelegate(this, this);
    // Lays out the empty token area and the search field before the view loads.
    updateChoosedPersonView();
}

AddUsersController::~AddUsersController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_request)
        m_request->cancel();
}

void AddUsersController::viewDidLoad()
{
    // After a login the list is fetched again; the destructor removes this observer.
    NotificationCenter::defaultCenter().addObserver(this, kNotificationLoginFinishedKey,
                                                    [this](const Notification &) { reloadData(); });
    m_allFollowingArray.clear();
    m_matchedArray.clear();
    m_choosedArray.clear();
    // Invitees already chosen in the composer come from the context; entries that are not users,
    // and duplicates, are skipped.
    for (const VELObjectPtr &person :
         context().value(kContextInvitedPersonsKey).value<QList<VELObjectPtr>>()) {
        if (UserProtocol::of(person) && !isChoosed(person))
            m_choosedArray.append(person);
    }
    updateChoosedPersonView();
    // Cached friends show while the network answer is on its way.
    EVBaseViewController::startLoading();
    loadData();
    if (m_isAddVELFollowing)
        loadVelariFollowingFromCache();
    else
        loadSinaFollowingFromCache();
}

void AddUsersController::reloadData()
{
    EVBaseViewController::startLoading();
    loadData();
}

void AddUsersController::loadData()
{
    if (m_isAddVELFollowing)
        loadVelariFollowing();
    else
        loadSinaFollowingWithIndex(0);
}

void AddUsersController::loadVelariFollowing()
{
    // An older request is cancelled before a new one starts, so only one is in flight.
    if (m_request)
        m_request->cancel();
    // The reply may arrive after this controller is gone; the guarded pointer turns such a reply
    // into nothing.
    QPointer<AddUsersController> self(this);
    m_request = VELService::sharedInstance().get(
            VelariQueryPeople::queryForAllFollowingBriefInfo(), [self](VELHttpRequest &request) {
                if (!self)
                    return;
                self->m_request.reset();
                // An error or a reply that fails to parse leaves the current lists as they are,
                // and loading stops in either case.
                if (const std::optional<VELError> error = request.velariError()) {
                    self->handleError(error);
                } else if (const auto records = velariFollowing(request.responseString())) {
                    self->setLists(*records);
                    // Only a reply that parsed is written to the cache that
                    // loadVelariFollowingFromCache reads.
                    VELFileCache::saveMyVelariFollowingFileStr(request.responseString());
                }
                self->updateUI();
                self->EVBaseViewController::stopLoading();
            });
}

void AddUsersController::loadVelariFollowingFromCache()
{
    const auto records = velariFollowing(VELFileCache::myVelariFollowingFileStr());
    // An empty or unreadable cache leaves the lists as they were.
    if (records && !records->isEmpty()) {
        setLists(*records);
        updateUI();
    }
}

void AddUsersController::loadSinaFollowingWithIndex(qint64 cursor)
{
    auto credential
            = std::make_shared<SinaweiboCredential>(SinaweiboAuthorization::storedCredential());
    // Without a valid stored Weibo credential nothing is requested, and the loading started by
    // viewDidLoad or reloadData stops.
    if (!credential->isValid()) {
        EVBaseViewController::stopLoading();
        return;
    }
    // Kept so that sharingRequestDidFinish knows whether the reply is the first page or a later
    // one.
    m_requestedCursor = cursor;
    // Assigning destroys any previous request object.
    m_sinaRequest = std::make_unique<SinaweiboApiRequest>(credential);
    m_sinaRequest->setDelegate(this);
    m_sinaRequest->loadFollowingWithCusor(int(cursor));
}

void AddUsersController::loadSinaFollowingFromCache()
{
    const auto page = SinaUserArray::objectWithString(VELFileCache::mySinaFollowingFileStr());
    if (page && !page->objectArray().isEmpty()) {
        setLists(generic(page->objectArray()));
        updateUI();
    }
}

void AddUsersController::sharingRequestDidFinish(SharingRequest *request)
{
    EVBaseViewController::stopLoading();
    const auto page = SinaUserArray::objectWithString(request->responseString());
    // A reply without its list of users changes nothing.
    if (!page || !page->dictionary().value(u"users").isArray()) {
        updateUI();
        return;
    }
    const QList<VELObjectPtr> records = generic(page->objectArray());
    // Weibo's cursors: the first page replaces the list, the next ones add to it.
    if (m_requestedCursor == 0) {
        setLists(records);
    } else {
        m_matchedArray += records;
        m_allFollowingArray += records;
    }
    VELFileCache::saveMySinaFollowingFileStr(request->responseString());
    // Every page that promises more is followed, as long as the cursor moves on.
    if (page->next() > m_requestedCursor)
        loadSinaFollowingWithIndex(page->next());
    updateUI();
}

void AddUsersController::sharingRequestDidFailWithError(SharingRequest *, const VELError &error)
{
    EVBaseViewController::stopLoading();
    handleError(error);
    // When the error shows the Weibo token is gone, the screen also closes.
    if (isSinaTokenGone(error))
        navigatationDidBack();
}

void AddUsersController::setLists(const QList<VELObjectPtr> &records)
{
    // Both lists take the records, so any filter starts over from the full list.
    m_matchedArray = records;
    m_allFollowingArray = records;
}

void AddUsersController::updateUI()
{
    // Drives the no-match message in the view.
    m_noMatchVisible = m_matchedArray.isEmpty();
    m_matchedRows.setDataArray(m_matchedArray);
    emit listChanged();
}

void AddUsersController::returnInitialMatchArray()
{
    // Drops the filter without touching the search text.
    m_matchedArray = m_allFollowingArray;
    updateUI();
}

void AddUsersController::filterContentForSearchText(const QString &text)
{
    if (text.isEmpty()) {
        returnInitialMatchArray();
        return;
    }
    m_matchedArray.clear();
    for (const VELObjectPtr &account : std::as_const(m_allFollowingArray)) {
        const UserProtocol *user = UserProtocol::of(account);
        // Every account is matched on its screen name, and accounts of the app's own service also
        // on pinyin and identifier; any of them containing the text, case ignored, is a match.
        QStringList texts{ user->screenName() };
        if (const auto *brief = dynamic_cast<const BrioBriefUser *>(account.get()))
            texts << brief->pinyin() << brief->identifier();
        if (std::any_of(texts.cbegin(), texts.cend(), [&text](const QString &candidate) {
                return candidate.contains(text, Qt::CaseInsensitive);
            }))
            m_matchedArray.append(account);
    }
    updateUI();
}

void AddUsersController::setSearchText(const QString &text)
{
    m_searchText = text;
    emit searchTextChanged();
}

void AddUsersController::beginEditing()
{
    // Editing the field first deselects any selected token.
    if (m_selectedToken >= 0) {
        m_selectedToken = -1;
        updateChoosedPersonView();
    }
    setScreenHasFocus(false);
    // The field starts with kMarker, so a deletion that empties it reveals a backspace into the
    // tokens.
    setSearchText(kMarker);
}

void AddUsersController::searchTextEdited(const QString &text)
{
    // A keyboard that deletes by editing the text rather than by a key press.
    if (text.isEmpty() && m_searchText == kMarker && backspaceOnMarker()) {
        // The marker is still in m_searchText, so emitting puts it back into the field that just
        // lost it.
        emit searchTextChanged();
        return;
    }
    m_searchText = text;
    // Filtering ignores the marker: a field reading kMarker followed by "li" filters on "li".
    filterContentForSearchText(text.startsWith(kMarker) ? text.mid(kMarker.size()) : text);
}

bool AddUsersController::backspaceOnMarker()
{
    // Applies only with the field at just the marker and at least one token.
    if (m_searchText != kMarker || m_choosedArray.isEmpty())
        return false;
    // The first backspace selects the last token; when it is already selected, it is left selected
    // rather than toggled off.
    if (m_selectedToken != m_choosedArray.size() - 1)
        tapToken(int(m_choosedArray.size()) - 1);
    returnInitialMatchArray();
    return true;
}

void AddUsersController::returnPressed()
{
    // Return adds the only remaining match, and does nothing when several or none match or the
    // match is already chosen.
    if (m_matchedArray.size() == 1 && !isChoosed(m_matchedArray.first())) {
        m_choosedArray.append(m_matchedArray.first());
        updateChoosedPersonView();
        // The chosen friend is in; the whole list is back for the next one.
        returnInitialMatchArray();
        setSearchText(kMarker);
    }
}

bool AddUsersController::isChoosed(const VELObjectPtr &account) const
{
    // Identity goes by UserProtocol::isSame, not by pointer, so the same person from two loads
    // counts once.
    return std::any_of(
            m_choosedArray.cbegin(), m_choosedArray.cend(),
            [&account](const VELObjectPtr &kept) { return UserProtocol::isSame(kept, account); });
}

void AddUsersController::toggleChoosed(const VELObjectPtr &account)
{
    const auto kept = std::find_if(m_choosedArray.begin(), m_choosedArray.end(),
                                   [&account](const VELObjectPtr &chosen) {
                                       return UserProtocol::isSame(chosen, account);
                                   });
    if (kept != m_choosedArray.end())
        m_choosedArray.erase(kept);
    else
        m_choosedArray.append(account);
    // Any change to the choice clears the token selection and the focus that went with it.
    m_selectedToken = -1;
    setScreenHasFocus(false);
}

void AddUsersController::updateChoosedPersonView()
{
    QFont font;
    font.setPixelSize(kTokenFontPixels);
    const QFontMetricsF metrics(font);
    m_tokens.clear();
    qreal x = kGap;
    qreal y = kGap;
    for (qsizetype i = 0; i < m_choosedArray.size(); ++i) {
        const QString title = UserProtocol::of(m_choosedArray.at(i))->screenName();
        // Each token is as wide as its name, rounded up, plus 10 pixels.
        const qreal width = std::ceil(metrics.horizontalAdvance(title)) + 10;
        // A token that would pass the right edge starts a new line unless it is already first on
        // its line, so a name wider than the area still gets a line of its own.
        if (x > kGap && x + width > kAreaWidth - kGap) {
            x = kGap;
            y += kLineHeight;
        }
        m_tokens.append(QVariantMap{ { QStringLiteral("title"), title },
                                     { QStringLiteral("x"), x },
                                     { QStringLiteral("y"), y },
                                     { QStringLiteral("width"), width },
                                     { QStringLiteral("selected"), i == m_selectedToken } });
        x += width + kGap;
    }
    // The search field follows the last token when at least kFieldMinimumWidth remains; otherwise
    // it takes a new line.
    if (kAreaWidth - kGap - x < kFieldMinimumWidth) {
        x = kGap;
        y += kLineHeight;
    }
    m_searchFieldFrame
            = QRectF(x, y + (kTokenHeight - kFieldHeight) / 2, kAreaWidth - kGap - x, kFieldHeight);
    // Content height includes the line the field sits on.
    m_tokenContentHeight = y + kLineHeight;
    // The area grows with its lines up to a point, then scrolls.
    if (m_tokenContentHeight <= kGrowsUpTo)
        m_tokenAreaHeight = m_tokenContentHeight;
    emit tokensChanged();
}

void AddUsersController::tapToken(int index)
{
    if (index < 0 || index >= m_choosedArray.size())
        return;
    // Tapping the selected token again deselects it.
    if (m_selectedToken == index) {
        m_selectedToken = -1;
        setScreenHasFocus(false);
    } else {
        m_selectedToken = index;
        // Set before focus is asked for, because setScreenHasFocus refuses focus until it is true.
        m_canFirstResponder = true;
        setScreenHasFocus(true);
    }
    updateChoosedPersonView();
}

void AddUsersController::deleteBackward()
{
    // Without a selected token nothing is deleted.
    if (m_selectedToken < 0 || m_selectedToken >= m_choosedArray.size())
        return;
    m_choosedArray.removeAt(m_selectedToken);
    m_selectedToken = -1;
    updateChoosedPersonView();
    m_matchedRows.setDataArray(m_matchedArray); // the check marks
    setScreenHasFocus(false);
    // After the token is gone, typing goes back to the search field.
    emit searchFieldFocusRequested();
}

void AddUsersController::setScreenHasFocus(bool has)
{
    // Focus is only granted once a token has been tapped; setting the same value again emits
    // nothing.
    if (has && !m_canFirstResponder)
        return;
    if (has == m_screenHasFocus)
        return;
    m_screenHasFocus = has;
    emit focusChanged();
}

void AddUsersController::confirm()
{
    // The whole choice goes back, nobody included: it replaces the composer's invitees.
    NotificationCenter::defaultCenter().postNotification(
            kNotificationAddInvitedPersonsKey,
            { { kUserInfoInvitedPersonsKey, QVariant::fromValue(m_choosedArray) } }, this);
    // The notification is posted even without a navigation controller.
    if (NavigationController *navigation = navigationController())
        navigation->pop(true);
}

void AddUsersController::navigatationDidBack()
{
    // Cancel leaves with the reveal-from-bottom transition.
    if (NavigationController *navigation = navigationController())
        navigation->pop(NavigationController::Transition::RevealFromBottom);
}

qreal AddUsersController::heightForRow(VELTableView *, int)
{
    return UserListCell::kUserListCellHeight;
}

void AddUsersController::prepareCell(VELTableView *, int row, QObject *cell)
{
    auto *userCell = qobject_cast<UserListCell *>(cell);
    // Cells of another type and rows outside the matched list are left as they are.
    if (!userCell || row < 0 || row >= m_matchedArray.size())
        return;
    const VELObjectPtr account = m_matchedArray.at(row);
    // The check mark shows whether the account is among the chosen ones.
    userCell->setOptions(false, true, isChoosed(account));
    userCell->setRecord(account);
}

void AddUsersController::didSelectRow(VELTableView *table, int row)
{
    // Tapping a row toggles the account in or out of the choice, then clears the filter and resets
    // the field to the marker so the whole list returns.
    table->deselectRow(row);
    if (row < 0 || row >= m_matchedArray.size())
        return;
    toggleChoosed(m_matchedArray.at(row));
    updateChoosedPersonView();
    returnInitialMatchArray();
    setSearchText(kMarker);
    // The token area scrolls to show the newest line.
    emit tokensScrollToBottomRequested();
}

void AddUsersController::scrollViewWillBeginDragging(VELScrollView *)
{
    emit keyboardDismissRequested();
    // Dragging the list hides the keyboard and drops any token selection along with the focus.
    if (m_screenHasFocus) {
        m_selectedToken = -1;
        setScreenHasFocus(false);
        updateChoosedPersonView();
    }
}
