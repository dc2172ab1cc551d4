// The DPI notification: a small topmost tool window that slides in at the
// bottom-right corner of the work area, shows the new DPI level and value,
// the device and the profile, and slides out after 2000 ms without the
// pointer over it. It never takes the focus. Closing it is refused; it
// lives as long as its owner keeps it and deletes itself when destroyed.
#pragma once

#include "platform/dui/window/WindowImplBase.h"

class AnimLayout;

struct DpiPushInfo {
    int nLevel = 0;              // shown as "%d"
    DuiLib::CDuiString strValue; // DPI value text
    DuiLib::CDuiString strDevName;
    int nSliderValue = 0;
    int nSliderMax = 0;
};

class CPopPush : public DuiLib::WindowImplBase {
public:
    // The countdown timer and its time.
    static constexpr DuiLib::UINT_PTR kHideTimer = 1;
    static constexpr DuiLib::UINT kHideDelayMs = 2000;
    // Effects of the slide (effect number, direction).
    static constexpr int kSlideInEffect = 7;
    static constexpr int kSlideOutEffect = 8;

    CPopPush();
    ~CPopPush() override;

    // Creates the window (no parent, no title, pop-up tool window, zero
    // size) and makes it topmost; null when the skin does not load.
    static CPopPush* CreatePush();

    void ShowDpiChange(const DpiPushInfo& info);
    void HidePush();

    // Texts the owner sets before each show.
    void SetDpiCaption(const DuiLib::CDuiString& text) { m_strDpiCaption = text; }
    void SetProfileCaption(const DuiLib::CDuiString& text) { m_strProfileCaption = text; }

    bool IsShown() const { return m_bShown; }
    bool IsPlaced() const { return m_bPlaced; }
    AnimLayout* GetAnimLayout() const { return m_pAnimLayout; }

    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::CDuiString GetSkinFile() override;
    void InitWindow() override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;

private:
    void PlaceAtCorner();
    void StartSlide(int effect, bool direction);
    void RestartTimer();
    void SetTexts(const DpiPushInfo& info, bool withSliderMax);
    void Raise();

    DuiLib::CDuiString m_strDpiCaption;
    DuiLib::CDuiString m_strProfileCaption;
    DuiLib::RECT m_rcWindow{};
    AnimLayout* m_pAnimLayout = nullptr;
    bool m_bShown = false;
    bool m_bPlaced = false;
    bool m_bHovered = false; // the pointer rests over the window: the countdown waits
};

// Keeps the owner's popup and makes a new one when the window is gone.
class PopPushSlot {
public:
    // The popup, created when there is none or its window no longer exists.
    CPopPush* Get();
    // The popup when its window exists, else null (nothing created).
    CPopPush* Peek() const;

private:
    CPopPush* m_pPush = nullptr;
    DuiLib::HWND m_hWnd = nullptr;
};
