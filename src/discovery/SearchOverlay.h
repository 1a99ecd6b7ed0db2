#pragma once

#include "EventSearchDataSource.h"
#include "ScrollViewControllerProtocol.h"

#include "shell/VELTableView.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A search bar's text and the results list that covers the screen while the search is active.
// While it owns a list's data source, it pages through the screen hosting it.
class SearchOverlay : public QObject,
                      public ScrollViewControllerProtocol,
                      public SearchOverlayProtocol
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Search overlays are made by their screens")
    Q_PROPERTY(VELTableView *resultsTable READ resultsTable CONSTANT)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool resultsShown READ resultsShown NOTIFY resultsShownChanged)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)

public:
    // contents: the screen the overlay covers, also a paging owner.
    template<typename Screen>
    explicit SearchOverlay(Screen *contents, QObject *parent = nullptr)
        : QObject(parent), m_contents(contents), m_paging(contents)
    { }

    VELTableView *resultsTable() { return &m_resultsTable; }
    static QString cancelTitle();
    EVBaseViewController *searchContentsController() const override { return m_contents; }

    bool isActive() const { return m_active; }
    // Tells willBegin / willEnd before the change shows.
    void setActive(bool active);
    QString text() const { return m_text; }
    void setText(const QString &text);
    // The results cover the screen while there is something searched for; before that the
    // screen shows dimmed.
    bool resultsShown() const { return m_active && !m_text.isEmpty(); }

    VELScrollView *listView() override { return &m_resultsTable; }
    void loadData() override { m_paging->loadData(); }
    void loadMorePage() override { m_paging->loadMorePage(); }
    void startLoading() override { m_paging->startLoading(); }
    void stopLoading() override { m_paging->stopLoading(); }

signals:
    void willBegin();
    void willEnd();
    void activeChanged();
    void textChanged();
    void resultsShownChanged();

private:
    EVBaseViewController *m_contents;
    ScrollViewControllerProtocol *m_paging;
    VELTableView m_resultsTable;
    bool m_active = false;
    QString m_text;
};
