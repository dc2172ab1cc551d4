// The header of a list: a row of column titles above the rows that does not
// scroll with them. CListHeaderUI is the row (a horizontal layout, 24 high
// unless it has a height); CListHeaderItemUI a title, which sends
// "headerclick" when clicked and, with a separator ("sepwidth"), is resized
// by dragging its right edge (where the pointer shows the resize shape).
#pragma once

#include "platform/dui/controls/Label.h"
#include "platform/dui/core/Layout.h"

#define DUI_MSGTYPE_HEADERCLICK L"headerclick"

namespace DuiLib {

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    SIZE EstimateSize(SIZE available) override;
};

class CListHeaderItemUI : public CLabelUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    int GetSepWidth() const { return m_iSepWidth; }

private:
    bool OnSeparator(POINT pt) const;

    int m_iSepWidth = 0;
    bool m_bDragging = false;
    int m_iGrabOffset = 0; // from the pointer to the edge when the drag began
};

} // namespace DuiLib
