// Scroll commands shared by the controls that scroll their content.
#pragma once

#include "platform/dui/core/UIDefs.h"

namespace DuiLib {

// The scroll commands of a control that scrolls its content: a line, a page,
// or to either end, vertically and horizontally. Each one moves the position
// from GetScrollPos by the control's line or page size (or to 0 or the
// GetScrollRange end) and hands it to SetScrollPos.
class CScrollCommandsUI {
public:
    virtual ~CScrollCommandsUI() = default;
    virtual SIZE GetScrollPos() const = 0;
    virtual SIZE GetScrollRange() const = 0;
    virtual void SetScrollPos(SIZE pos, bool msg = true) = 0;

    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void HomeUp();
    virtual void EndDown();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void PageLeft();
    virtual void PageRight();
    virtual void HomeLeft();
    virtual void EndRight();

protected:
    // One line and one page: cx horizontally, cy vertically.
    virtual SIZE GetScrollLineSize() const = 0;
    virtual SIZE GetScrollPageSize() const = 0;

private:
    void ScrollBy(int dx, int dy);
};

} // namespace DuiLib
