#pragma once

class VELView;

// Told when a touch target was tapped.
class VELTouchDelegate
{
public:
    virtual ~VELTouchDelegate() = default;
    virtual void viewDidTouch(VELView *view) = 0;
};
