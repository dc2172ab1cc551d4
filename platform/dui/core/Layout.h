// Stacking layouts: vertical (children top to bottom), horizontal (left to
// right) and tab (one child shown at a time).
#pragma once

#include "platform/dui/core/Container.h"

namespace DuiLib {

class CVerticalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;

protected:
    // Whether children that lie wholly outside the view only take their
    // place (CControlUI::PlaceOnly): a list lays out the rows it shows.
    virtual bool LaysOutShownChildrenOnly() const { return false; }
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CTabLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_iCurSel; }
    // Shows item index and sends "tabselect" (wParam new, lParam old).
    virtual bool SelectItem(int index, bool triggerEvent = true);
    virtual bool SelectItem(CControlUI* control, bool triggerEvent = true);
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

protected:
    int m_iCurSel = -1;
    int m_iInitSel = -1; // "selectedid" given before the items
};

// Lays out one direction of a stacking layout; shared by the vertical and
// horizontal layouts (and the list, whose rows stack vertically).
// Returns the content length needed along the direction. With
// `shownOnly`, a child that lies wholly outside `inner` only takes its
// place (CControlUI::PlaceOnly).
int StackChildren(CContainerUI* owner, const std::vector<CControlUI*>& items, RECT inner, bool vertical,
                  int childPadding, UINT align, UINT valign, SIZE scroll, bool shownOnly = false);

} // namespace DuiLib
