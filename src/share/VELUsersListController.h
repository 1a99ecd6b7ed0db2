/*
 * Declares the followed-accounts screen. It owns the table view, the data source that feeds it,
 * and the loader that fills the data source, and it exposes the table to QML as a constant
 * property. Member order matters: the loader, declared last, is destroyed first, before the data
 * source and table it points to.
 */
#pragma once

#include "VELUsersDataSource.h"

#include "discovery/PagedListLoader.h"
#include "discovery/ScrollViewControllerProtocol.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELTableView.h"

// The accounts a user follows on the service's microblog, page by page.
class VELUsersListController : public EVBaseViewController, public ScrollViewControllerProtocol
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(VELTableView *tableView READ tableView CONSTANT)

public:
    explicit VELUsersListController(QObject *parent = nullptr);
    ~VELUsersListController() override;

    QString userId() const;
    VELTableView *tableView() { return &m_tableView; }
    VELUsersDataSource *dataSource() { return &m_dataSource; }
    PagedListLoader *loader() const { return m_loader.get(); }

    VELScrollView *listView() override { return &m_tableView; }
    void loadData() override;
    void loadMorePage() override;
    void updateUI() override;

protected:
    void viewDidLoad() override;

private:
    VELTableView m_tableView;
    // Built with this screen as its owner; it is also the table's data source and delegate.
    VELUsersDataSource m_dataSource{ this };
    // Made in the constructor body, once the table and data source above it exist.
    std::unique_ptr<PagedListLoader> m_loader;
    // The page of the latest query, read back when its reply is parsed; none means the first page.
    std::optional<qint64> m_requestedPage;
};
