#pragma once

// The module area's scroller. Panels report vertical drags here; it scrolls
// only while `active` (the drawer is open).
class ViewPortListener
{
public:
    virtual ~ViewPortListener() = default;
    virtual void viewPortMoved (int deltaY) = 0;

    bool active = false;
    bool dragging = false;
    int dragStartY = 0;
};
