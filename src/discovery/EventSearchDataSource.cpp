/*
 * Opens rows on the overlay's contents screen while a search overlay owns the list.
 */
#include "EventSearchDataSource.h"

EVBaseViewController *EventSearchDataSource::hostScreen() const
{
    if (const auto *overlay = dynamic_cast<const SearchOverlayProtocol *>(controller()))
        return overlay->searchContentsController();
    return EventsDataSource::hostScreen();
}
