// CVerticalLayoutExUI: a selectable option (group, selected state and
// images) that also holds child controls, with the library's container
// behaviour (items, inset, child padding and alignment, clipping, hit
// testing, float children, scroll operations). Every visible, non-floating
// child covers the whole inner area (the control's rectangle less its
// inset), clamped to the child's minimum and maximum size; children are not
// stacked. Skins create it with the tag "VerticalLayoutEx"
// (CreateUiKitControl). It creates no scroll bars.
#pragma once

#include "platform/dui/controls/Button.h"
#include "platform/dui/core/Container.h"

class CVerticalLayoutExUI : public DuiLib::TContainerUI<DuiLib::COptionUI> {
public:
    // "ContainerUI".
    DuiLib::LPCTSTR GetClass() const override;
    // "IContainer": the container interface; "COptionUI",
    // "CVerticalLayoutExUI" and "Option": the option; other names go to
    // the plain control.
    DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR name) override;
    // Every child gets the same enabled state.
    void SetEnabled(bool enable = true) override;
    // "mousechild" is true only for "true"; "vscrollbar" and "hscrollbar"
    // are accepted and change nothing.
    void SetAttribute(DuiLib::LPCTSTR name, DuiLib::LPCTSTR value) override;

protected:
    DuiLib::RECT PlaceChild(DuiLib::CControlUI* child, const DuiLib::RECT& area) override;
};

// The custom controls of the UI kit by skin tag: "VerticalLayoutEx" (exact)
// gives a new CVerticalLayoutExUI; any other tag gives null. The windows'
// CreateControl callbacks call it.
DuiLib::CControlUI* CreateUiKitControl(DuiLib::LPCTSTR tag);
