#pragma once

#include "shell/EVBaseViewController.h"

class VELScrollView;

// What a list's data source asks of the screen that owns it: the list it serves, and loading
// the first page or the next one. The loading indicator defaults to the screen's own.
class ScrollViewControllerProtocol
{
public:
    virtual ~ScrollViewControllerProtocol() = default;

    virtual VELScrollView *listView() = 0;
    virtual void loadData() = 0;
    virtual void loadMorePage() { }
    virtual void startLoading()
    {
        if (auto *screen = dynamic_cast<EVBaseViewController *>(this))
            screen->startLoading();
    }
    virtual void stopLoading()
    {
        if (auto *screen = dynamic_cast<EVBaseViewController *>(this))
            screen->stopLoading();
    }
};
