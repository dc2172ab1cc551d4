// CControlUI: the base of every control. Position and size rules (fixed,
// min/max, padding, float with "pos"), visibility and enabled state, colours,
// border, background image, user data and tag, the attribute parser shared by
// skins and SetAttribute, painting in layers and event handling.
#pragma once

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/UIDefs.h"

#include <map>

namespace DuiLib {

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual CDuiString GetName() const;
    virtual void SetName(LPCTSTR name);
    virtual LPCTSTR GetClass() const;
    virtual LPVOID GetInterface(LPCTSTR name);
    virtual UINT GetControlFlags() const;

    virtual bool Activate();
    virtual CPaintManagerUI* GetManager() const;
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
    virtual CControlUI* GetParent() const;

    // Text. A text given to a control (skin "text" or SetText) is also its
    // text id: the text query interface (CResourceManager) is asked for it,
    // and what it answers is shown; without an answer the text itself is
    // shown. ReloadText asks again (after a language change).
    virtual CDuiString GetText() const;
    virtual void SetText(LPCTSTR text);
    virtual void ReloadText();
    CDuiString GetTextId() const { return m_sTextId; }

    // Colours (0xAARRGGBB) and images.
    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD color);
    DWORD GetBkColor2() const { return m_dwBackColor2; }
    void SetBkColor2(DWORD color);
    CDuiString GetBkImage() const { return m_sBkImage; }
    void SetBkImage(LPCTSTR image);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD color);
    DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
    void SetFocusBorderColor(DWORD color);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int size);
    SIZE GetBorderRound() const { return m_cxyBorderRound; }
    void SetBorderRound(SIZE round);
    bool DrawImage(HDC hDC, LPCTSTR image, LPCTSTR modify = nullptr);

    // Position.
    virtual const RECT& GetPos() const;
    virtual RECT GetRelativePos() const;
    virtual RECT GetClientPos() const;
    virtual void SetPos(RECT rc, bool needInvalidate = true);
    // Takes `rc` as its place but leaves its content where it was: the
    // control counts as needing an update (IsUpdateNeeded) until SetPos
    // lays it out. A list places its rows outside its view so.
    void PlaceOnly(RECT rc);
    virtual void Move(SIZE offset, bool needInvalidate = true);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetX() const;
    virtual int GetY() const;
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT padding);
    virtual SIZE GetFixedXY() const;
    virtual void SetFixedXY(SIZE xy);
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int cx);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int cy);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int cx);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int cx);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int cy);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int cy);
    // The size the control wants inside the available size; 0 means "as
    // much as the layout gives".
    virtual SIZE EstimateSize(SIZE available);

    // Tooltip, cursor, shortcut, user data.
    virtual CDuiString GetToolTip() const;
    virtual void SetToolTip(LPCTSTR text);
    virtual void SetToolTipWidth(int width) { m_nTooltipWidth = width; }
    virtual int GetToolTipWidth() const { return m_nTooltipWidth; }
    virtual int GetCursor() const { return m_nCursor; }
    virtual void SetCursor(int cursor) { m_nCursor = cursor; }
    virtual wchar_t GetShortcut() const { return m_chShortcut; }
    virtual void SetShortcut(wchar_t ch) { m_chShortcut = ch; }
    virtual const CDuiString& GetUserData() const { return m_sUserData; }
    virtual void SetUserData(LPCTSTR text) { m_sUserData = text; }
    virtual UINT_PTR GetTag() const { return m_pTag; }
    virtual void SetTag(UINT_PTR tag) { m_pTag = tag; }
    virtual CDuiString GetVirtualWnd() const;
    virtual void SetVirtualWnd(LPCTSTR name) { m_sVirtualWnd = name; }

    // State.
    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible = true);
    virtual void SetInternVisible(bool visible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enable = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool enable = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool enable = true);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool isFloat = true);
    // Where a float control sits in its parent. By default "pos" holds its
    // offset from the parent's top-left. "floatalign" ("center", "right",
    // "vcenter", "bottom", comma separated) measures the offset from the
    // parent's centre or right/bottom edge instead. "float" given as four
    // fractions ("0,0,1,0") places each edge at that fraction of the
    // parent's width or height plus the matching "pos" value, so the
    // control follows the parent's size.
    UINT GetFloatAlign() const { return m_uFloatAlign; }
    void SetFloatAlign(UINT align);
    bool HasFloatPercent() const { return m_bFloatPercent; }
    const TPercentInfo& GetFloatPercent() const { return m_floatPercent; }
    void SetFloatPercent(const TPercentInfo& percent);
    // The "pos" rectangle as given.
    RECT GetFloatPos() const { return m_rcFloatPos; }

    virtual CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags);

    void Invalidate();
    bool IsUpdateNeeded() const;
    void NeedUpdate();
    void NeedParentUpdate();
    DWORD GetAdjustColor(DWORD color) const { return color; }

    virtual void Init();
    virtual void DoInit();
    virtual void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);

    virtual void SetAttribute(LPCTSTR name, LPCTSTR value);
    CControlUI* ApplyAttributeList(LPCTSTR list);
    // Custom attributes that the control does not know are kept here.
    CDuiString GetCustomAttribute(LPCTSTR name) const;

    // Painting in layers: background colour, background image, state images,
    // text, border.
    virtual bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl = nullptr);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);

    virtual void DoPostPaint(HDC hDC, const RECT& rcPaint) {
        (void)hDC;
        (void)rcPaint;
    }

protected:
    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CDuiString m_sName;
    CDuiString m_sVirtualWnd;
    bool m_bUpdateNeeded = true;
    bool m_bInited = false;
    bool m_bMenuUsed = false;
    RECT m_rcItem{};
    RECT m_rcPadding{};
    SIZE m_cXY{};
    SIZE m_cxyFixed{};
    SIZE m_cxyMin{};
    SIZE m_cxyMax{9999, 9999};
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bSetPos = false;
    UINT m_uFloatAlign = 0;
    bool m_bFloatPercent = false;
    TPercentInfo m_floatPercent{};
    RECT m_rcFloatPos{};
    CDuiString m_sText;
    CDuiString m_sTextId;
    CDuiString m_sToolTip;
    int m_nTooltipWidth = 300;
    wchar_t m_chShortcut = 0;
    CDuiString m_sUserData;
    UINT_PTR m_pTag = 0;
    int m_nCursor = 0;

    DWORD m_dwBackColor = 0;
    DWORD m_dwBackColor2 = 0;
    DWORD m_dwBackColor3 = 0;
    CDuiString m_sBkImage;
    CDuiString m_sForeImage;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    bool m_bColorHSL = false;
    int m_nBorderSize = 0;
    int m_nBorderStyle = 0;
    SIZE m_cxyBorderRound{};
    RECT m_rcPaint{};
    RECT m_rcBorderSize{};
    std::map<CDuiString, CDuiString> m_mCustomAttrs;
};

} // namespace DuiLib
