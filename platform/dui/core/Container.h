// Containers: IContainerUI (the item interface), TContainerUI (the container
// behaviour over a control class: children over the inner area, inset, child
// padding and alignment, float children placed by "pos", clipping, hit
// testing, scroll bars and scrolling), CContainerUI (that behaviour over a
// plain control) and CScrollBarUI. A control of another class that also holds
// children (an option holding labels) takes TContainerUI over its own class;
// the member definitions are in ContainerImpl.h, instantiated once per class.
#pragma once

#include "platform/dui/core/Control.h"
#include "platform/dui/core/ScrollCommands.h"

#include <span>
#include <vector>

namespace DuiLib {

class IContainerUI {
public:
    virtual ~IContainerUI() = default;
    virtual CControlUI* GetItemAt(int index) const = 0;
    virtual int GetItemIndex(CControlUI* control) const = 0;
    virtual bool SetItemIndex(CControlUI* control, int index) = 0;
    virtual int GetCount() const = 0;
    virtual bool Add(CControlUI* control) = 0;
    virtual bool AddAt(CControlUI* control, int index) = 0;
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false) = 0;
    virtual bool RemoveAt(int index, bool doNotDestroy = false) = 0;
    virtual void RemoveAll() = 0;
};

// A scroll bar of a container: drawn as a track and a thumb; dragging the
// thumb or pressing the track scrolls its owner.
class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    CScrollCommandsUI* GetOwner() const { return m_pOwner; }
    void SetOwner(CScrollCommandsUI* owner) { m_pOwner = owner; }
    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetScrollRange() const { return m_nRange; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return m_nScrollPos; }
    void SetScrollPos(int pos);
    int GetLineSize() const { return m_nLineSize; }
    void SetLineSize(int size) { m_nLineSize = size; }
    int GetThickness() const { return m_nThickness; }
    RECT GetThumbRect() const;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;

private:
    CScrollCommandsUI* m_pOwner = nullptr;
    bool m_bHorizontal = false;
    int m_nRange = 100;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    int m_nThickness = 12;
    DWORD m_dwTrackColor = 0x20000000;
    DWORD m_dwThumbColor = 0x80000000;
    CDuiString m_sThumbImage;
    bool m_bDragging = false;
    POINT m_ptLast{};
    int m_nLastPos = 0;
};

template <class TBase> class TContainerUI : public TBase, public IContainerUI, public CScrollCommandsUI {
public:
    TContainerUI() = default;
    ~TContainerUI() override;
    TContainerUI(const TContainerUI&) = delete;
    TContainerUI& operator=(const TContainerUI&) = delete;

    // "IContainer": the item interface.
    LPVOID GetInterface(LPCTSTR name) override;

    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int index) override;
    int GetCount() const override;
    // A child added while the container is hidden is hidden with it.
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    // The controls in their order at `index`, as AddAt would add each, but
    // the container is updated once.
    bool AddRangeAt(std::span<CControlUI* const> controls, int index);
    // Removed children are deleted when the auto-destroy flag is set
    // (through the manager's delayed clean-up with the delayed-destroy flag).
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    void DoEvent(TEventUI& event) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetMouseEnabled(bool enable = true) override;

    // Inset, child padding and the scroll step are kept in design pixels and
    // returned scaled by the manager's DPI.
    virtual RECT GetInset() const;
    virtual void SetInset(RECT inset);
    virtual int GetChildPadding() const;
    virtual void SetChildPadding(int padding);
    virtual UINT GetChildAlign() const { return m_iChildAlign; }
    virtual void SetChildAlign(UINT align);
    virtual UINT GetChildVAlign() const { return m_iChildVAlign; }
    virtual void SetChildVAlign(UINT align);
    virtual bool IsAutoDestroy() const { return m_bAutoDestroy; }
    virtual void SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }
    virtual bool IsDelayedDestroy() const { return m_bDelayedDestroy; }
    virtual void SetDelayedDestroy(bool delayed) { m_bDelayedDestroy = delayed; }
    virtual bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
    virtual void SetMouseChildEnabled(bool enable = true) { m_bMouseChildEnabled = enable; }

    // The nearest index from `index` (clamped into range) whose child is a
    // visible, enabled list item, searching downward when forward, else
    // upward (then downward from 0); -1 when none.
    virtual int FindSelectable(int index, bool forward = true) const;

    RECT GetClientPos() const override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void Move(SIZE offset, bool needInvalidate = true) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;

    bool SetSubControlText(LPCTSTR name, LPCTSTR text);
    CControlUI* FindSubControl(LPCTSTR name);

    // Scrolling (the commands come from CScrollCommandsUI). SetScrollPos moves
    // the children that are not floating and sends "scroll" (wParam: the
    // line, counted from 1) when a vertical scroll bar exists.
    SIZE GetScrollPos() const override;
    SIZE GetScrollRange() const override;
    void SetScrollPos(SIZE pos, bool msg = true) override;
    // Values of 0 or less are ignored. With a step, a wheel notch scrolls
    // one step; without one (0, the default) it scrolls three lines.
    virtual void SetScrollStepSize(int size);
    virtual int GetScrollStepSize() const;
    virtual void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
    virtual CScrollBarUI* GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
    virtual CScrollBarUI* GetHorizontalScrollBar() const { return m_pHorizontalScrollBar; }

protected:
    // Lines a wheel notch scrolls when the skin names no scroll step.
    static constexpr int kWheelLines = 3;
    // A line is the step size; without one a line of the default font plus
    // 8 vertically (8 without a manager) and 8 horizontally. A page is the
    // inner area.
    SIZE GetScrollLineSize() const override;
    SIZE GetScrollPageSize() const override;
    // Places one child in the area by its fixed, min and max size, padding
    // and the container's child alignment.
    virtual RECT PlaceChild(CControlUI* child, const RECT& area);
    virtual void SetFloatPos(int index);
    // Shows, hides and sizes the scroll bars for content of the given size
    // in the inner rectangle of rc.
    virtual void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);
    // rc less the inset and the visible scroll bars.
    RECT InnerRect(RECT rc) const;
    // A removed child, deleted as the destroy flags say.
    void DestroyChild(CControlUI* control);

    using TBase::m_pManager;
    using TBase::m_rcItem;

    std::vector<CControlUI*> m_items;
    RECT m_rcInset{};
    int m_iChildPadding = 0;
    UINT m_iChildAlign = DT_LEFT;
    UINT m_iChildVAlign = DT_TOP;
    bool m_bAutoDestroy = true;
    bool m_bDelayedDestroy = true;
    bool m_bMouseChildEnabled = true;
    int m_nScrollStepSize = 0;
    CScrollBarUI* m_pVerticalScrollBar = nullptr;
    CScrollBarUI* m_pHorizontalScrollBar = nullptr;
    CDuiString m_sVerticalScrollBarStyle;
    CDuiString m_sHorizontalScrollBarStyle;
};

extern template class TContainerUI<CControlUI>;

class CContainerUI : public TContainerUI<CControlUI> {
public:
    LPCTSTR GetClass() const override;
    // "Container" besides the item interface.
    LPVOID GetInterface(LPCTSTR name) override;
};

} // namespace DuiLib
