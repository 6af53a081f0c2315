// A small menu of one-line items, drawn by the toolkit over the window until the next click.
#pragma once

#include <string>
#include <vector>

#include "gui/CControl.h"

// The frame's background menu: a right-click on the background shows it there, as the frame's
// modal view; a click on an item reports that item's index as the value, and any click hides it.
class CPopupMenu : public CControl {
public:
    static constexpr int32_t kItemHeight = 18;
    static constexpr int32_t kWidth = 72;

    CPopupMenu(CControlListener* listener, int32_t tag, std::vector<std::string> items);
    ~CPopupMenu() override;

    // The item drawn as the current one; -1 for none.
    void setMarked(int32_t index);
    int32_t getMarked() const { return marked; }
    int32_t itemCount() const { return static_cast<int32_t>(items.size()); }

    // Shows the menu with its top-left corner at the point, moved inside the frame where it would
    // stick out. Does nothing without a frame.
    void popUp(double x, double y);
    bool isShown() const;

    bool wantsMouse() const override { return true; }
    // Hidden: any press (the frame sends the background's right-clicks) shows it at the pointer.
    // Shown: a press on an item chooses it; anywhere else only hides the menu.
    void onMouseDown(const CMouseEvent& event) override;
    void draw(CDrawContext* context) override;

    // The item under a point of the window, or -1.
    int32_t itemAt(double x, double y) const;

private:
    void hide();

    std::vector<std::string> items;
    int32_t marked = -1;
};
