// CEditUI: a one-line text field drawn by the library. Typing, caret keys,
// selection of everything, clipboard, password mode, read-only and maximum
// length. Notifications: "setfocus"/"killfocus" (from the manager),
// "textchanged" on every user change, "return" on Enter. SetText changes the
// text without "textchanged", so a handler that sets the text cannot loop.
#pragma once

#include "platform/dui/controls/Label.h"
#include "platform/dui/core/StateImages.h"

namespace DuiLib {

class CEditUI : public TStateImagesUI<CLabelUI> {
public:
    CEditUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;

    void SetText(LPCTSTR text) override;
    void ReloadText() override {}
    void SetEnabled(bool enable = true) override;
    SIZE EstimateSize(SIZE available) override;
    void SetMaxChar(UINT max);
    UINT GetMaxChar() const { return m_uMaxChar; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordChar(wchar_t c);
    wchar_t GetPasswordChar() const { return m_cPasswordChar; }
    void SetNumberOnly(bool numberOnly) { m_bNumberOnly = numberOnly; }
    bool IsNumberOnly() const { return m_bNumberOnly; }
    void SetSel(long start, long end);
    void SetSelAll();
    void SetReplaceSel(LPCTSTR text);
    long GetSelStart() const { return m_nSelStart; }
    long GetSelEnd() const { return m_nCaret; }
    int GetCaret() const { return m_nCaret; }

    void SetNativeEditBkColor(DWORD color) { m_dwEditBkColor = color; }
    DWORD GetNativeEditBkColor() const { return m_dwEditBkColor; }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    // The text as drawn (masked in password mode).
    CDuiString ShownText() const;
    // Where the text's first `count` characters end, in window pixels.
    int TextX(const CDuiString& shown, int count) const;
    bool DeleteSelection();
    void InsertText(std::wstring_view text);
    void Changed();
    int CaretAt(int x) const;

    UINT m_uMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    bool m_bNumberOnly = false;
    wchar_t m_cPasswordChar = L'*';
    int m_nCaret = 0;
    int m_nSelStart = 0;
    UINT m_uButtonState = 0;
    DWORD m_dwEditBkColor = 0xFFFFFFFF;
    // The ground of selected characters ("selbkcolor").
    DWORD m_dwSelBkColor = 0xFF0B5F86;
};

} // namespace DuiLib
