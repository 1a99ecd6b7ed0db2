#pragma once

#include "EventsDataSource.h"
#include "PagedListLoader.h"
#include "PickerDataSource.h"
#include "ScrollViewControllerProtocol.h"

#include "shell/EVBaseViewController.h"
#include "shell/VELAlert.h"
#include "shell/VELTableView.h"

#include <QPointer>

// The second tab: the chosen city's events, narrowed by district (or nearby), time range and
// category, chosen together on three wheels that the filter button in the navigation bar opens.
// It keeps the first pages of the unfiltered list for the next start, and invites the user to
// review the application once he has used it a while.
class EventBrowseController : public EVBaseViewController, public ScrollViewControllerProtocol
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(VELTableView *tableView READ tableView CONSTANT)
    Q_PROPERTY(PickerDataSource *pickerDataSource READ pickerDataSource CONSTANT)
    Q_PROPERTY(bool pickerShown READ isPickerShown NOTIFY pickerShownChanged)
    Q_PROPERTY(bool listVisible READ isListVisible NOTIFY listVisibleChanged)
    Q_PROPERTY(QString filterTitle READ filterTitle NOTIFY filterTitleChanged)
    Q_PROPERTY(qreal filterButtonWidth READ filterButtonWidth NOTIFY filterTitleChanged)
    Q_PROPERTY(QStringList pickerButtonTitles READ pickerButtonTitles CONSTANT)

public:
    static constexpr int kReviewLaunchCount = 21;
    static constexpr int kReviewDelayMilliseconds = 2000;
    static constexpr qreal kFilterButtonMaxWidth = 185;

    explicit EventBrowseController(QObject *parent = nullptr);
    ~EventBrowseController() override;

    VELTableView *tableView() { return &m_tableView; }
    EventsDataSource *dataSource() { return &m_dataSource; }
    PickerDataSource *pickerDataSource() { return &m_pickerDataSource; }
    VELScrollView *listView() override { return &m_tableView; }

    int currentDistrictRow() const { return m_currentDistrictRow; }
    int currentDayTypeRow() const { return m_currentDayTypeRow; }
    int currentTypeRow() const { return m_currentTypeRow; }
    bool isNeedReload() const { return m_isNeedReload; }
    bool isLoadedDistricts() const { return m_isLoadedDistricts; }
    bool isListVisible() const { return m_listVisible; }
    VELHttpRequest::Ptr currentRequest() const { return m_loader->currentRequest(); }

    void loadData() override;
    void loadMorePage() override;
    void loadDataWithStartIndex(std::optional<qint64> start);
    void loadDistricts();
    void updateUI() override;

    // The filter button's title from the confirmed filters, and its width.
    void updateTitle();
    QString filterTitle() const { return m_filterTitle; }
    qreal filterButtonWidth() const;

    bool isPickerShown() const { return m_pickerShown; }
    static QStringList pickerButtonTitles();
    Q_INVOKABLE void launchPicker();
    Q_INVOKABLE void cancelPicker();
    Q_INVOKABLE void confirmPicker();

    Q_INVOKABLE void goToEventSearchController();
    void popAppStoreReviewInvite();
    VELAlert *reviewAlert() const { return m_reviewAlert; }

signals:
    void pickerShownChanged();
    void listVisibleChanged();
    void filterTitleChanged();

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void cityChanged();
    void districtsReplied(VELHttpRequest &request);
    void replaceDistricts(const QList<VELLocPtr> &districts);
    void pageTaken(const QString &text, const DataSource::PagedRecord &page, bool appended);
    bool hasDefaultFilters() const;
    void setPickerShown(bool shown);
    // The picker's wheels back on the confirmed rows.
    void selectConfirmedRows();

    VELTableView m_tableView;
    EventsDataSource m_dataSource{ this };
    PickerDataSource m_pickerDataSource;
    std::unique_ptr<PagedListLoader> m_loader;
    VELHttpRequest::Ptr m_districtRequest;
    int m_currentDistrictRow = 0;
    int m_currentDayTypeRow = 0;
    int m_currentTypeRow = 0;
    bool m_isNeedReload = false;
    bool m_isLoadedDistricts = false;
    QString m_districtsCityId;
    bool m_requestHasDefaultFilters = true;
    bool m_pickerShown = false;
    bool m_listVisible = false;
    bool m_reviewPending = false;
    QString m_filterTitle;
    QPointer<VELAlert> m_reviewAlert;
};
