#pragma once

#include "CityDataSource.h"
#include "PagedListLoader.h"
#include "ScrollViewControllerProtocol.h"

#include "shell/EVBaseViewController.h"
#include "shell/VELTableView.h"

#include <memory>

// The city chooser: the cities (from the stored list when there is one), a search bar whose
// results show over the list, and the choice of the city whose events the application shows.
class ChooseCityController : public EVBaseViewController, public ScrollViewControllerProtocol
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(VELTableView *table READ table CONSTANT)
    Q_PROPERTY(VELTableView *searchTable READ searchTable CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(bool searchActive READ isSearchActive WRITE setSearchActive NOTIFY searchChanged)
    Q_PROPERTY(bool resultsVisible READ resultsVisible NOTIFY searchChanged)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder CONSTANT)
    Q_PROPERTY(QString searchCancelTitle READ searchCancelTitle CONSTANT)

public:
    explicit ChooseCityController(QObject *parent = nullptr);
    ~ChooseCityController() override;

    using EVBaseViewController::startLoading;
    using EVBaseViewController::stopLoading;

    VELTableView *table() { return &m_table; }
    VELTableView *searchTable() { return &m_searchTable; }
    CityDataSource *dataSource() { return &m_dataSource; }
    PagedListLoader *loader() { return m_loader.get(); }

    VELScrollView *listView() override { return &m_table; }
    void loadData() override;
    void loadMorePage() override;
    void updateUI() override;

    QString searchText() const { return m_searchText; }
    // Every change of the text searches again.
    void setSearchText(const QString &text);
    bool isSearchActive() const { return m_searchActive; }
    // The results cover the city list only while there is something searched for.
    bool resultsVisible() const { return m_searchActive && !m_searchText.isEmpty(); }
    void setSearchActive(bool active);
    QString searchPlaceholder() const;
    static QString searchCancelTitle();
    // The bar's cancel button: no text, no overlay, the main list again.
    Q_INVOKABLE void cancelSearch();
    void loadSearchDataForTable(VELTableView *table);

signals:
    void searchChanged();

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    VELTableView m_table;
    VELTableView m_searchTable;
    CityDataSource m_dataSource{ this };
    std::unique_ptr<PagedListLoader> m_loader;
    VELHttpRequest::Ptr m_searchRequest;
    QString m_searchText;
    bool m_searchActive = false;
    // The search as it was when the screen was last hidden.
    std::optional<QString> m_savedSearchTerm;
    bool m_searchWasActive = false;
};
