/*
 * Implements the twelve scroll commands on the subclass's position, range and line and page sizes:
 * relative moves go through ScrollBy, while the Home and End commands set one axis to 0 or to the
 * range end and keep the other.
 */
#include "platform/dui/core/ScrollCommands.h"

namespace DuiLib {

// Adds the offsets without clamping; keeping the result within the range is left to SetScrollPos,
// called with its default msg.
void CScrollCommandsUI::ScrollBy(int dx, int dy) {
    SIZE p = GetScrollPos();
    p.cx += dx;
    p.cy += dy;
    SetScrollPos(p);
}

void CScrollCommandsUI::LineUp() {
    ScrollBy(0, -GetScrollLineSize().cy);
}
void CScrollCommandsUI::LineDown() {
    ScrollBy(0, GetScrollLineSize().cy);
}
void CScrollCommandsUI::PageUp() {
    ScrollBy(0, -GetScrollPageSize().cy);
}
void CScrollCommandsUI::PageDown() {
    ScrollBy(0, GetScrollPageSize().cy);
}
void CScrollCommandsUI::HomeUp() {
    SIZE p = GetScrollPos();
    p.cy = 0;
    SetScrollPos(p);
}
void CScrollCommandsUI::EndDown() {
    SIZE p = GetScrollPos();
    p.cy = GetScrollRange().cy;
    SetScrollPos(p);
}
void CScrollCommandsUI::LineLeft() {
    ScrollBy(-GetScrollLineSize().cx, 0);
}
void CScrollCommandsUI::LineRight() {
    ScrollBy(GetScrollLineSize().cx, 0);
}
void CScrollCommandsUI::PageLeft() {
    ScrollBy(-GetScrollPageSize().cx, 0);
}
void CScrollCommandsUI::PageRight() {
    ScrollBy(GetScrollPageSize().cx, 0);
}
void CScrollCommandsUI::HomeLeft() {
    SIZE p = GetScrollPos();
    p.cx = 0;
    SetScrollPos(p);
}
void CScrollCommandsUI::EndRight() {
    SIZE p = GetScrollPos();
    p.cx = GetScrollRange().cx;
    SetScrollPos(p);
}

} // namespace DuiLib
