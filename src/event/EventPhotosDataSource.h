#pragma once

#include "api/VELEvent.h"
#include "discovery/ScrollRefreshDataSource.h"

// The photo strip of an event: an add-photo item, then the event's photos in their pages.
class EventPhotosDataSource : public ScrollRefreshDataSource
{
    Q_OBJECT

public:
    enum PhotoRole { IconUrlRole = SectionRole + 1, PlaceholderRole, AddPhotoRole };

    static constexpr qreal kRowHeight = 64;

    explicit EventPhotosDataSource(ScrollViewControllerProtocol *controller,
                                   QObject *parent = nullptr);

    VELEventPtr event() const { return m_event; }
    void setEvent(const VELEventPtr &event) { m_event = event; }
    QString picURL() const { return m_picURL; }
    void setPicURL(const QString &url) { m_picURL = url; }
    qint64 totalIndex() const { return m_totalIndex; }
    void setTotalIndex(qint64 total) { m_totalIndex = total; }

    void setDataArray(const QList<VELObjectPtr> &rows) override;
    void appendObjects(const QList<VELObjectPtr> &rows) override;
    int numberOfRowsInSection(int section) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    qreal heightForRow(VELTableView *, int) override { return kRowHeight; }

private:
    VELEventPtr m_event;
    QString m_picURL;
    qint64 m_totalIndex = 0;
};
