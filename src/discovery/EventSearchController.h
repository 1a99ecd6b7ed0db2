#pragma once

#include "EventSearchDataSource.h"
#include "PagedListLoader.h"
#include "ScrollViewControllerProtocol.h"
#include "SearchOverlay.h"

#include "shell/EVBaseViewController.h"
#include "shell/VELTableView.h"

// Events of the chosen city by keyword. The screen opens on the stored browse events and goes
// into search mode at once; nothing is sent while typing, only the search button, a pull to
// refresh or load more ask the service. One data source feeds the screen's list and the overlay's
// results, owned by whichever shows. The bar's text and the overlay's state live here, so they are
// as they were when the screen shows again.
class EventSearchController : public EVBaseViewController, public ScrollViewControllerProtocol
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(VELTableView *tableView READ tableView CONSTANT)
    Q_PROPERTY(SearchOverlay *searchController READ searchController CONSTANT)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder CONSTANT)

public:
    static constexpr int kSearchModeDelayMilliseconds = 650;
    static constexpr int kSearchBarHeight = 44;

    explicit EventSearchController(QObject *parent = nullptr);
    ~EventSearchController() override;

    VELTableView *tableView() { return &m_tableView; }
    EventSearchDataSource *dataSource() { return &m_dataSource; }
    SearchOverlay *searchController() { return &m_searchController; }
    static QString searchPlaceholder();
    VELHttpRequest::Ptr currentRequest() const { return m_loader->currentRequest(); }

    // The keyword of the rows shown (the latest first page that arrived); the next pages are of
    // the same keyword.
    QString savedSearchTerm() const { return m_savedSearchTerm; }

    VELScrollView *listView() override { return &m_tableView; }
    void loadData() override;
    void loadMorePage() override;
    void loadDataWithStartIndex(std::optional<qint64> start);
    void updateUI() override;

    // The overlay active and the keyboard on the search bar.
    void searchMode();
    Q_INVOKABLE void searchButtonClicked();
    Q_INVOKABLE void cancelSearch();

signals:
    // The view gives the search bar the keyboard focus.
    void searchFocusRequested();

protected:
    void viewDidLoad() override;

private:
    qreal searchBarTop() const;

    VELTableView m_tableView;
    EventSearchDataSource m_dataSource{ this };
    SearchOverlay m_searchController{ this };
    std::unique_ptr<PagedListLoader> m_loader;
    QString m_savedSearchTerm;
    QString m_requestedTerm;
};
