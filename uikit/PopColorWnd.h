// The colour picker of the device pages (the mouse page, and the keyboard
// and pad lighting pages of Wrenfold): a modal popup with a colour
// palette, eight fixed default swatches, eight custom swatches kept per
// target in the device's Config/DpiColor.json, and a hexadecimal field with
// red, green and blue fields that follow each other. "popok" sends the
// colour shown to the parent window (WM_POPCOLOR_OK, wParam the result tag,
// lParam the colour) and saves the custom swatches.
//
// In Wrenfold the picker is the palette with "popok" and "popcancel" alone.
#pragma once

#include <array>
#include <cstdint>

#include "platform/dui/controls/Button.h"
#include "platform/dui/window/WindowImplBase.h"
#include "uikit/DpiColorFile.h"

inline constexpr int kDefaultSwatches = 8;
// The default swatches (shown with alpha FF).
inline constexpr std::array<std::uint32_t, kDefaultSwatches> kDefaultSwatchColours = {
    0xFF0000, 0x0C00FF, 0x24FF00, 0xA800FF, 0x00FCFF, 0xFFDE00, 0xFF00EA, 0xFF8400};

class CPopColorWnd : public DuiLib::WindowImplBase {
public:
    CPopColorWnd();
    ~CPopColorWnd() override;

    // Set by the opener before the window is shown.
    void SetTargetName(const DuiLib::CDuiString& name) { m_TargetName = name; }
    void SetDeviceFolder(const DuiLib::CDuiString& folder) { m_DeviceFolder = folder; }
    void SetResultTag(int tag) { m_ResultTag = tag; }
    // The colour the picker starts from: the palette, the fields and the
    // colour "popok" reports.
    void SetCurrentColour(std::uint32_t colour);

    // DpiColor.json in and out.
    void LoadCustomColors();
    void SaveCustomColors();
    // The four fields from a colour.
    void ShowColorValues(std::uint32_t colour);

    std::uint32_t GetShownColour() const { return m_ShownColour; }
    const CustomColourMap& CustomColours() const { return m_CustomColours; }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override;
    DuiLib::CDuiString GetSkinFile() override;
    void Notify(DuiLib::TNotifyUI& msg) override;
    void OnFinalMessage(DuiLib::HWND hWnd) override;
    // The picker's texts ("colour_title", "colour_ok", ...) from the
    // language in use, whatever page opened it.
    DuiLib::LPCTSTR QueryControlText(DuiLib::LPCTSTR lpstrId, DuiLib::LPCTSTR lpstrType) override;

private:
    void OnWindowInit();
    void OnSwatchClick(bool custom, int index);
    void OnPalettePick();
    void OnFieldChanged();
    void OnOk();
    SwatchColours& TargetSwatches();
    void SetPaletteColour(std::uint32_t colour);
    void SetSwatchColour(const wchar_t* prefix, int index, std::uint32_t colour);
    DuiLib::CButtonUI* Swatch(const wchar_t* prefix, int index);
    void Unmark(bool custom);
    std::filesystem::path FilePath() const;

    DuiLib::CDuiString m_TargetName;
    DuiLib::CDuiString m_DeviceFolder;
    int m_TargetKey = 0;
    int m_ResultTag = 1;
    // The normal and marked-state images of the marked custom and default
    // swatch, to undo the marking.
    DuiLib::CDuiString m_CustomNormalImage, m_CustomMarkImage;
    DuiLib::CDuiString m_DefaultNormalImage, m_DefaultMarkImage;
    std::uint32_t m_ChosenColour = 0;
    std::uint32_t m_ShownColour = 0;
    std::array<int, kDefaultSwatches> m_DefaultMarked{};
    std::array<int, kCustomSwatches> m_CustomMarked{};
    int m_MarkedCustom = -1;
    int m_MarkedDefault = -1;
    CustomColourMap m_CustomColours;
};

// Opens the colour picker modally over `parent` for the colour button named
// `buttonName`, starting from the button's background colour; the device
// folder (`deviceFolder`) holds the picker's custom swatches. The chosen
// colour comes back to `parent` as WM_POPCOLOR_OK with `resultTag` (1 the
// mouse page, 2 the keyboard, 3 the pad). `place`, in screen coordinates,
// puts the picker there; without it the picker is centred.
// Where Wrenfold's pages put the picker: 410 right of and 200 below the
// main window's top-left corner, 244 by 312, in screen coordinates.
DuiLib::RECT ColourPickerPlace(DuiLib::HWND mainWnd);
void ShowColorPopup(const DuiLib::CDuiString& deviceFolder, DuiLib::CPaintManagerUI* pm, DuiLib::HWND parent,
                    const DuiLib::CDuiString& buttonName, int resultTag = 1,
                    const DuiLib::RECT* place = nullptr);
