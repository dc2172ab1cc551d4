// CVerticalLayoutExUI: a selectable option (group, selected state and
// images) that also holds child controls like a plain container. Every
// visible, non-floating child covers the whole inner area (the control's
// rectangle less its inset), clamped to the child's minimum and maximum
// size; children are not stacked. Skins create it with the tag
// "VerticalLayoutEx" (CreateUiKitControl). It creates no scroll bars.
#pragma once

#include "platform/dui/controls/Button.h"
#include "platform/dui/core/Container.h"

class CVerticalLayoutExUI : public DuiLib::IContainerUI,
                            public DuiLib::COptionUI,
                            public DuiLib::CScrollCommandsUI {
public:
    CVerticalLayoutExUI();
    ~CVerticalLayoutExUI() override;

    // IContainerUI.
    DuiLib::CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(DuiLib::CControlUI* control) const override;
    bool SetItemIndex(DuiLib::CControlUI* control, int index) override;
    int GetCount() const override;
    bool Add(DuiLib::CControlUI* control) override;
    bool AddAt(DuiLib::CControlUI* control, int index) override;
    bool Remove(DuiLib::CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    // Container settings. Inset, child padding and step size are kept in
    // design pixels and returned scaled by the manager's DPI.
    virtual DuiLib::RECT GetInset() const;
    virtual void SetInset(DuiLib::RECT inset);
    virtual int GetChildPadding() const;
    virtual void SetChildPadding(int padding);
    virtual DuiLib::UINT GetChildAlign() const;
    virtual void SetChildAlign(DuiLib::UINT align);
    virtual DuiLib::UINT GetChildVAlign() const;
    virtual void SetChildVAlign(DuiLib::UINT align);
    virtual bool IsAutoDestroy() const;
    virtual void SetAutoDestroy(bool autoDestroy);
    virtual bool IsDelayedDestroy() const;
    virtual void SetDelayedDestroy(bool delayed);
    virtual bool IsMouseChildEnabled() const;
    virtual void SetMouseChildEnabled(bool enable = true);
    virtual int FindSelectable(int index, bool forward = true) const;

    // Scrolling (nothing moves without scroll bars; the commands come from
    // CScrollCommandsUI).
    DuiLib::SIZE GetScrollPos() const override;
    DuiLib::SIZE GetScrollRange() const override;
    void SetScrollPos(DuiLib::SIZE pos, bool msg = true) override;
    virtual void SetScrollStepSize(int size);
    virtual int GetScrollStepSize() const;
    virtual DuiLib::CScrollBarUI* GetVerticalScrollBar() const;
    virtual DuiLib::CScrollBarUI* GetHorizontalScrollBar() const;
    virtual void SetFloatPos(int index);
    virtual void ProcessScrollBar(DuiLib::RECT rc, int cxRequired, int cyRequired);

    // CControlUI.
    DuiLib::LPCTSTR GetClass() const override;
    DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR name) override;
    void SetManager(DuiLib::CPaintManagerUI* manager, DuiLib::CControlUI* parent, bool init = true) override;
    DuiLib::RECT GetClientPos() const override;
    void SetPos(DuiLib::RECT rc, bool needInvalidate = true) override;
    void Move(DuiLib::SIZE offset, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetEnabled(bool enable = true) override;
    void SetMouseEnabled(bool enable = true) override;
    DuiLib::CControlUI* FindControl(DuiLib::FINDCONTROLPROC proc, DuiLib::LPVOID data,
                                    DuiLib::UINT flags) override;
    void DoEvent(DuiLib::TEventUI& event) override;
    void SetAttribute(DuiLib::LPCTSTR name, DuiLib::LPCTSTR value) override;
    bool DoPaint(DuiLib::HDC hDC, const DuiLib::RECT& rcPaint,
                 DuiLib::CControlUI* stopControl = nullptr) override;

protected:
    // A line is the step size (vertically, without one, the default font's
    // height plus 8); a page is the inner area less a visible scroll bar.
    DuiLib::SIZE GetScrollLineSize() const override;
    DuiLib::SIZE GetScrollPageSize() const override;
    DuiLib::RECT InnerRect() const;
    int VerticalLineSize() const;
    int HorizontalLineSize() const;
    void DestroyChild(DuiLib::CControlUI* control);

    DuiLib::CStdPtrArray m_items;
    DuiLib::RECT m_rcInset{};
    int m_iChildPadding = 0;
    int m_iChildAlign = 0;  // 0 left, 1 centre, 2 right
    int m_iChildVAlign = 0; // 0 top, 4 centred, 8 bottom
    bool m_bAutoDestroy = true;
    bool m_bDelayedDestroy = true;
    bool m_bMouseChildEnabled = true;
    int m_nScrollStepSize = 0;
    DuiLib::CScrollBarUI* m_pVerticalScrollBar = nullptr;   // not owned; never created here
    DuiLib::CScrollBarUI* m_pHorizontalScrollBar = nullptr; // not owned; never created here
    DuiLib::CDuiString m_sVerticalScrollBarStyle;
    DuiLib::CDuiString m_sHorizontalScrollBarStyle;
};

// The custom controls of the UI kit by skin tag: "VerticalLayoutEx" (exact)
// gives a new CVerticalLayoutExUI; any other tag gives null. The windows'
// CreateControl callbacks call it.
DuiLib::CControlUI* CreateUiKitControl(DuiLib::LPCTSTR tag);
