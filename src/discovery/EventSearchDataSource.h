#pragma once

#include "EventsDataSource.h"

// A search overlay that owns a list for a while: its results open on the screen that hosts it.
class SearchOverlayProtocol
{
public:
    virtual ~SearchOverlayProtocol() = default;
    virtual EVBaseViewController *searchContentsController() const = 0;
};

// Search results: rows open on the hosting screen also while the search overlay owns the list.
class EventSearchDataSource : public EventsDataSource
{
    Q_OBJECT

public:
    using EventsDataSource::EventsDataSource;

protected:
    EVBaseViewController *hostScreen() const override;
};
