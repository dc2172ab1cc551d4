// The two popups that define one macro step for the macro page:
// CPopMacroSetWnd (key, mouse button, mouse move; it can capture a key) and
// PopMacroSetDelayWnd (delay steps). The page creates one over the main
// window, fills it with the step and the mode (0 insert before, 1 insert
// after, 255 edit) and runs it modally; the result goes to the main window
// as WM_MACSET_CLOSE (wParam mode, lParam the popup's step, valid during
// the send) or WM_MACSET_CANCEL.
//
// Steps the popup does not describe (wheel, DPI, lighting, media and device
// records) keep their code, text, state and values: only their delay can
// be changed.
#pragma once

#include <cstdint>

#include "macro/MacroRecords.h"
#include "platform/dui/UIlib.h"
#include "uikit/Language.h"

class MacroStore;

// The window names the page gives the popups (the key capture finds the
// step popup by it).
inline constexpr wchar_t kMacroStepPopupName[] = L"MacroMotifyWnd";
inline constexpr wchar_t kMacroDelayPopupName[] = L"MacroMotifyDelayWnd";

// Upper bounds of the popups' edits. A move travels in a signed 16-bit
// field of the device's report, so its amounts stop at 32767.
inline constexpr int kMacroStepDelayHigh = 10000;
inline constexpr int kMacroMoveAmountHigh = 32767;

// The text of a control id for a popup of the macro page (the step popups,
// the password window): its own texts ([MacroPopUI]) first, then the main
// window's, so the controls behind the popup keep their words.
DuiLib::LPCTSTR MacroPopupText(const TextTable& popupTexts, DuiLib::LPCTSTR id);

// True for the codes whose values the popups cannot show (247 to 252).
bool IsOpaqueStepCode(int code);

// What both popups share: texts, the step, the mode, the delay edit and
// the cancel button.
class MacroStepPopupBase : public DuiLib::WindowImplBase {
public:
    const MacroStepView& Step() const { return m_Step; }
    int Mode() const { return m_Mode; }

protected:
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    void InitWindow() override;
    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;

    // Title and delay edit; then the popup answers the text queries.
    void FillCommon(const TextTable& texts, const MacroStepView& step, MacroStore* store, int mode);
    // "textchanged" of the delay edit, "return" from it, the cancel button;
    // true when the notification was one of these.
    bool NotifyCommon(DuiLib::TNotifyUI& msg);
    // Sends the step to the parent and closes the window.
    void Finish();
    void ReloadTexts();
    void HoldNumber(DuiLib::CControlUI* edit, int high) const;
    DuiLib::CControlUI* Find(const wchar_t* name) { return m_pm.FindControl(name); }

    TextTable m_PopupTexts;
    MacroStepView m_Step;
    MacroStore* m_pStore = nullptr;
    int m_Mode = -1;
    bool m_bFinished = false;
};

class PopMacroSetDelayWnd : public MacroStepPopupBase {
public:
    void Fill(const TextTable& texts, const MacroStepView& step, MacroStore* store, int mode);

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"PopMacroSetDelayWnd"; }
    DuiLib::CDuiString GetSkinFile() override { return L"popmacrosetdelay.xml"; }
    void Notify(DuiLib::TNotifyUI& msg) override;
};

class CPopMacroSetWnd : public MacroStepPopupBase {
public:
    ~CPopMacroSetWnd() override;
    void Fill(const TextTable& texts, const MacroStepView& step, MacroStore* store, int mode);
    bool IsCapturing() const { return m_bCapture != 0; }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"CPopMacroSetWnd"; }
    DuiLib::CDuiString GetSkinFile() override { return L"popmacroset.xml"; }
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;

private:
    void ShowKind(int kind);
    void SetDirection(int state);
    void StartCapture();
    void StopCapture();
    void Capture(std::uint32_t scanCode);
    void Apply();
    int ComboItem(const wchar_t* name);

    std::uint32_t m_LastScanCode = 30;
    std::uint8_t m_bCapture = 0;
    std::uint8_t m_bLanguageSwitch = 0;
    bool m_bOpaque = false; // a step whose values the popup cannot show
};
