// Brisling's settings window: the user's options of res/Set.ini [Set]
// (start with the desktop, start hidden, DPI notification, overall light
// control, play option), the language list, the update button and links,
// and a grid of the connected devices from which another device can be
// chosen. Every option is written to res/Set.ini at once; start with the
// desktop also writes or removes the autostart entry. The window runs
// modally on the UI thread and talks to the main window by messages; it
// reads and sets the main window's device selection through the links the
// creator hands it (all on the UI thread).
#pragma once

#include "device/FindDev.h"
#include "platform/dui/window/WindowImplBase.h"
#include "uikit/Language.h"

#include <string>
#include <vector>

// Brisling's message that hides the phone option of the settings window.
inline constexpr DuiLib::UINT WM_SETTING_PHONE = 2070;

// The main window's device selection as the settings window sees it.
struct SettingDeviceLinks {
    int* SelDevice = nullptr;
    int* oldDevice = nullptr;
    const std::vector<int>* m_PresentDevs = nullptr;
    const std::vector<int>* m_AbsentDevs = nullptr;
    const std::vector<DevEntry>* m_QorDeive = nullptr;
};

class Setting : public DuiLib::WindowImplBase {
public:
    Setting();
    ~Setting() override;

    void SetDeviceLinks(const SettingDeviceLinks& links) { m_Links = links; }
    void SetUpdateAvailable(bool available) { m_bUpdate = available ? 1 : 0; }

    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;

    // The state the handlers keep (tests read it).
    int DpiPopEn() const { return m_DpiPopEn; }
    int AutomaticallyOpenEn() const { return m_AutomaticallyOpenEn; }
    int AutomaticallyHideEn() const { return m_AutomaticallyHideEn; }
    int OverallLightControlEn() const { return m_OverallLightControlEn; }
    int PlayEn() const { return m_PlayEn; }
    DuiLib::CPaintManagerUI& PM() { return m_pm; }

    // Rebuilds "setting_layout_device": the present devices in rows of three.
    void BuildDeviceGrid();

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"setting"; }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"setting.xml"); }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        bool& bHandled) override;

private:
    void OnWindowInit();
    void OnControlClick(const DuiLib::CDuiString& name);
    void OnLanguageSelected();
    void OnAutomaticallyOpen();
    void OnAutomaticallyHide();
    // Inverts a [Set] flag once Set.ini holds the new value; when it
    // cannot be written the flag and its option stay as stored.
    void ToggleSetFlag(const wchar_t* key, int& flag);
    // A change that was not kept: once the click is over the options show
    // what is stored again and a box says why (a text of [OthersUI] whose
    // "%s" is the cause).
    void NotKept(const wchar_t* textKey, const std::string& cause);
    void OnOptionNotKept();
    void ShowStartOptions();
    void ShowLanguage(); // the combo shows m_nLanguage
    static constexpr DuiLib::UINT kOptionNotKept = 2093;
    std::wstring m_NotKept;
    void OnDeviceButton(const DuiLib::CDuiString& name);
    void OnDeviceChosen();
    // The window's own message: a device button was clicked.
    static constexpr DuiLib::UINT kDeviceChosen = 2092;
    DuiLib::CDuiString m_ChosenButton;
    void SelectOption(const wchar_t* name, bool selected);
    void BringToFront();
    void ReadFlags();

    TextTable m_OthersUI;
    SettingDeviceLinks m_Links;
    int m_DpiPopEn = 0;
    int m_AutomaticallyOpenEn = 0;
    int m_AutomaticallyHideEn = 0;
    int m_OverallLightControlEn = 0;
    int m_PlayEn = 0;
    int m_nLanguage = 0;
    int m_bUpdate = 0;
};

// The small window shown while the main window switches to the device
// chosen in the settings window. At "windowinit" it posts WM_CLICKDEVICE
// to the main window and closes itself; no other thread touches it.
class settingDevChangeProgress : public DuiLib::WindowImplBase {
public:
    explicit settingDevChangeProgress(DuiLib::CDuiString button) : m_Button(std::move(button)) {}
    const DuiLib::CDuiString& Button() const { return m_Button; }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"settingDevChangeProgress"; }
    DuiLib::CDuiString GetSkinFile() override {
        return DuiLib::CDuiString(L"setting_devicechange_progress.xml");
    }
    void Notify(DuiLib::TNotifyUI& msg) override;

private:
    DuiLib::CDuiString m_Button;
};
