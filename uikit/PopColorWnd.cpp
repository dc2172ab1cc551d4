/*
 * Implements the colour picker popup: a palette, four text fields, a row of default swatches and a
 * row of custom swatches stored per target in DpiColor.json. ShowColorPopup creates it with the
 * target button's background colour, and the "windowinit" notification then loads that target's
 * custom swatches. Clicking a swatch marks it, with only one swatch marked across both rows. While
 * a custom swatch is marked, palette picks and field edits rewrite it. OK sends the shown colour
 * to the parent with the result tag and saves the swatches, while Wrenfold skips the swatches and
 * sends the palette's colour.
 */
#include "uikit/PopColorWnd.h"

#include "core/Edition.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/ColorPalette.h"
#include "platform/dui/controls/Edit.h"
#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "uikit/BrislingMessages.h"
#include "uikit/ColourFields.h"
#include "uikit/Language.h"

#include <string>

using namespace DuiLib;

namespace {

constexpr const wchar_t* kDefaultPrefix = L"def_color";
constexpr const wchar_t* kCustomPrefix = L"cust_color";
constexpr const wchar_t* kFields[] = {L"colorHex", L"colorR", L"colorG", L"colorB"};

// The number after a swatch prefix, -1 when the name is another one.
int SwatchIndex(const CDuiString& name, const wchar_t* prefix) {
    const std::wstring& text = name.str();
    const std::wstring_view head(prefix);
    // Exactly one character must follow the prefix. "cust_color3" gives 3, while "cust_color12"
    // and any digit at or above kCustomSwatches give -1.
    if (text.size() != head.size() + 1 || text.compare(0, head.size(), head) != 0)
        return -1;
    const wchar_t digit = text.back();
    return digit >= L'0' && digit < L'0' + kCustomSwatches ? digit - L'0' : -1;
}

} // namespace

CPopColorWnd::CPopColorWnd() = default;
CPopColorWnd::~CPopColorWnd() = default;

LPCTSTR CPopColorWnd::GetWindowClassName() const {
    return L"PopColorWnd";
}

CDuiString CPopColorWnd::GetSkinFile() {
    return CDuiString(L"popcolor.xml");
}

void CPopColorWnd::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LPCTSTR CPopColorWnd::QueryControlText(LPCTSTR lpstrId, LPCTSTR) {
    if (!lpstrId)
        return nullptr;
    const LanguageTexts& texts = CurrentLanguage();
    for (const TextTable* table : {&texts.mouseUI, &texts.othersUI})
        if (const CDuiString* text = FindText(*table, lpstrId))
            return text->GetData();
    return nullptr;
}

std::filesystem::path CPopColorWnd::FilePath() const {
    // The device folder's wide text is converted to UTF-8 and extended to Config/DpiColor.json.
    return std::filesystem::path(win::WideToUtf8(m_DeviceFolder.str())) / "Config" / "DpiColor.json";
}

void CPopColorWnd::SetCurrentColour(std::uint32_t colour) {
    // The shown and chosen colours both start at the caller's colour, and the palette and fields
    // are set to match.
    m_ShownColour = colour;
    m_ChosenColour = colour;
    SetPaletteColour(colour);
    ShowColorValues(colour);
}

void CPopColorWnd::SetPaletteColour(std::uint32_t colour) {
    if (auto* palette = static_cast<CColorPaletteUI*>(m_pm.FindControl(L"Pallet")))
        palette->SetSelectColor(colour);
}

void CPopColorWnd::ShowColorValues(std::uint32_t colour) {
    // Fields that are missing from the skin are skipped.
    const ColourFieldTexts texts = ColourFieldTextsOf(colour);
    const std::wstring* values[] = {&texts.hex, &texts.red, &texts.green, &texts.blue};
    for (int i = 0; i < 4; ++i)
        if (CControlUI* field = m_pm.FindControl(kFields[i]))
            field->SetText(values[i]->c_str());
}

void CPopColorWnd::LoadCustomColors() {
    std::string error;
    // Neither failure stops the popup. A target the map lacks later gets blank swatches from
    // TargetSwatches.
    switch (ReadDpiColorFile(FilePath(), m_CustomColours, &error)) {
    case pagejson::ReadResult::Missing:
        win::MessageBox(m_hWnd, L"error", L"json is missing", 0);
        break;
    case pagejson::ReadResult::Malformed:
        std::printf("Failed to parse JSON: %s\n", error.c_str());
        break;
    case pagejson::ReadResult::Read:
        break;
    }
}

void CPopColorWnd::SaveCustomColors() {
    std::string error;
    if (!WriteDpiColorFile(FilePath(), m_CustomColours, &error))
        win::OutputDebugStringA("Failed to open DpiColor.json: " + error + "\n");
}

SwatchColours& CPopColorWnd::TargetSwatches() {
    // try_emplace adds an entry only for a new key, which then gets kBlankSwatch in every slot; an
    // existing entry keeps its colours. The returned reference writes straight into
    // m_CustomColours, which SaveCustomColors writes out.
    auto [it, added] = m_CustomColours.try_emplace(m_TargetKey);
    if (added)
        it->second.fill(kBlankSwatch);
    return it->second;
}

CButtonUI* CPopColorWnd::Swatch(const wchar_t* prefix, int index) {
    // For example, kCustomPrefix with index 2 gives "cust_color2".
    const std::wstring name = prefix + std::to_wstring(index);
    return static_cast<CButtonUI*>(m_pm.FindControl(name.c_str()));
}

void CPopColorWnd::SetSwatchColour(const wchar_t* prefix, int index, std::uint32_t colour) {
    if (CButtonUI* swatch = Swatch(prefix, index))
        swatch->SetBkColor(colour);
}

void CPopColorWnd::OnWindowInit() {
    if (IsWrenfold())
        return;
    // The target button's name gives the key its custom row is stored under in the file.
    m_TargetKey = TargetKeyOf(m_TargetName.str());
    LoadCustomColors();
    const SwatchColours& custom = TargetSwatches();
    for (int i = 0; i < kCustomSwatches; ++i) {
        SetSwatchColour(kCustomPrefix, i, custom[static_cast<std::size_t>(i)]);
        // The default row ORs kOpaque into each table colour.
        SetSwatchColour(kDefaultPrefix, i, kOpaque | kDefaultSwatchColours[static_cast<std::size_t>(i)]);
    }
}

void CPopColorWnd::Unmark(bool custom) {
    // Nothing is done when no swatch of that row is marked. Otherwise the normal image saved at
    // marking is put back and the index is cleared.
    const int index = custom ? m_MarkedCustom : m_MarkedDefault;
    if (index < 0)
        return;
    if (CButtonUI* swatch = Swatch(custom ? kCustomPrefix : kDefaultPrefix, index))
        swatch->SetNormalImage(custom ? m_CustomNormalImage : m_DefaultNormalImage);
    (custom ? m_MarkedCustom : m_MarkedDefault) = -1;
}

void CPopColorWnd::OnSwatchClick(bool custom, int index) {
    auto& marked = custom ? m_CustomMarked : m_DefaultMarked;
    // A click on the swatch that is already flagged returns at once.
    if (marked[static_cast<std::size_t>(index)])
        return;
    // Unmarking the other row keeps the mark on one swatch across both rows. The guard keeps the
    // saved normal image from being replaced by the mark image when the clicked swatch is already
    // the marked one.
    Unmark(!custom);
    if ((custom ? m_MarkedCustom : m_MarkedDefault) != index)
        Unmark(custom);
    if (CButtonUI* swatch = Swatch(custom ? kCustomPrefix : kDefaultPrefix, index)) {
        (custom ? m_CustomNormalImage : m_DefaultNormalImage) = swatch->GetNormalImage();
        // Default swatch 0 uses its pushed image as the mark and every other swatch its focused
        // image. The normal image was saved just before, so Unmark can restore it.
        const CDuiString mark = !custom && index == 0 ? swatch->GetPushedImage() : swatch->GetFocusedImage();
        (custom ? m_CustomMarkImage : m_DefaultMarkImage) = mark;
        swatch->SetNormalImage(mark);
    }
    (custom ? m_MarkedCustom : m_MarkedDefault) = index;
    // A custom swatch gives its stored colour and a default swatch its table colour made opaque.
    // The shown and chosen colours, the palette and the fields all follow.
    const std::uint32_t colour = custom ? TargetSwatches()[static_cast<std::size_t>(index)]
                                        : kOpaque | kDefaultSwatchColours[static_cast<std::size_t>(index)];
    m_ChosenColour = m_ShownColour = colour;
    SetPaletteColour(colour);
    ShowColorValues(colour);
    // All flags are cleared before the clicked one is set, so only one flag is set at a time.
    m_CustomMarked.fill(0);
    m_DefaultMarked.fill(0);
    marked[static_cast<std::size_t>(index)] = 1;
}

void CPopColorWnd::OnPalettePick() {
    auto* palette = static_cast<CColorPaletteUI*>(m_pm.FindControl(L"Pallet"));
    if (!palette)
        return;
    const std::uint32_t colour = palette->GetSelectColor();
    // Only a marked custom swatch is rewritten and makes the pick the chosen colour. Without one,
    // the pick changes only the shown colour and the fields.
    if (m_MarkedCustom >= 0) {
        TargetSwatches()[static_cast<std::size_t>(m_MarkedCustom)] = colour;
        SetSwatchColour(kCustomPrefix, m_MarkedCustom, colour);
        m_ChosenColour = colour;
    }
    m_ShownColour = colour;
    ShowColorValues(colour);
}

void CPopColorWnd::OnFieldChanged() {
    ColourFieldTexts fields;
    std::wstring* values[] = {&fields.hex, &fields.red, &fields.green, &fields.blue};
    for (int i = 0; i < 4; ++i)
        if (CControlUI* field = m_pm.FindControl(kFields[i]))
            *values[i] = field->GetText().str();
    // EditColourFields gets the four texts and the shown colour. Only fields whose resulting text
    // differs from what they hold are written back.
    const ColourFieldEdit edit = EditColourFields(fields, m_ShownColour);
    const std::wstring* results[] = {&edit.texts.hex, &edit.texts.red, &edit.texts.green, &edit.texts.blue};
    for (int i = 0; i < 4; ++i)
        if (*results[i] != *values[i])
            if (CControlUI* field = m_pm.FindControl(kFields[i]))
                field->SetText(results[i]->c_str());
    // When the edit yields no new colour, only the field texts are corrected.
    if (!edit.changed)
        return;
    m_ShownColour = edit.shown;
    SetPaletteColour(edit.shown);
    if (m_MarkedCustom >= 0) {
        TargetSwatches()[static_cast<std::size_t>(m_MarkedCustom)] = edit.shown;
        SetSwatchColour(kCustomPrefix, m_MarkedCustom, edit.shown);
        m_ChosenColour = edit.shown;
    }
}

void CPopColorWnd::OnOk() {
    const HWND parent = win::GetParent(m_hWnd);
    if (IsWrenfold()) {
        auto* palette = static_cast<CColorPaletteUI*>(m_pm.FindControl(L"Pallet"));
        // Wrenfold sends the palette's colour, or the shown colour when the skin has no palette,
        // and saves nothing. SendMessage returns only after the parent has handled the colour.
        win::SendMessage(parent, brisling::WM_POPCOLOR_OK, static_cast<WPARAM>(m_ResultTag),
                         static_cast<LPARAM>(palette ? palette->GetSelectColor() : m_ShownColour));
        Close(1);
        return;
    }
    // The colour the user sees is the colour chosen, however it was reached
    // (a swatch, the palette or the fields).
    win::SendMessage(parent, brisling::WM_POPCOLOR_OK, static_cast<WPARAM>(m_ResultTag),
                     static_cast<LPARAM>(m_ShownColour));
    // The save comes after the colour is sent. A failed save is only logged, and the popup still
    // closes with 1.
    SaveCustomColors();
    Close(1);
}

void CPopColorWnd::Notify(TNotifyUI& msg) {
    // A notification without a sender gets an empty name, which matches none of the branches
    // below.
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"windowinit") {
        OnWindowInit();
    } else if (msg.sType == L"click") {
        if (name == L"popok") {
            OnOk();
            return;
        }
        if (name == L"popcancel") {
            Close(0);
            return;
        }
        // Because a swatch name must be its prefix followed by exactly one digit, the two rows can
        // never claim the same name.
        if (const int d = SwatchIndex(name, kDefaultPrefix); d >= 0)
            OnSwatchClick(false, d);
        else if (const int c = SwatchIndex(name, kCustomPrefix); c >= 0)
            OnSwatchClick(true, c);
    } else if (msg.sType == L"colorchanged" && name == L"Pallet") {
        OnPalettePick();
    } else if (msg.sType == L"textchanged") {
        // Only the four colour fields run OnFieldChanged; text changes in any other control pass
        // straight on.
        for (const wchar_t* field : kFields)
            if (name == field)
                OnFieldChanged();
    }
    // Every notification except OK and cancel, which return after closing, also reaches the base
    // class.
    WindowImplBase::Notify(msg);
}

RECT ColourPickerPlace(HWND mainWnd) {
    // The picker is a fixed 244 by 312 box placed 410, 200 from the main window's top-left: a main
    // window at 100, 50 gives 510, 250 to 754, 562.
    constexpr int kLeft = 410, kTop = 200, kWidth = 244, kHeight = 312;
    RECT main{};
    // If the rectangle cannot be read, main stays zero and the box lands at screen 410, 200.
    win::GetWindowRect(mainWnd, &main);
    return RECT{main.left + kLeft, main.top + kTop, main.left + kLeft + kWidth, main.top + kTop + kHeight};
}

void ShowColorPopup(const CDuiString& deviceFolder, CPaintManagerUI* pm, HWND parent,
                    const CDuiString& buttonName, int resultTag, const RECT* place) {
    CControlUI* button = pm ? pm->FindControl(buttonName) : nullptr;
    // A missing button starts the picker at colour 0.
    const std::uint32_t colour = button ? button->GetBkColor() : 0;
    auto* picker = new CPopColorWnd;
    picker->SetResultTag(resultTag);
    // The 800 by 572 box at 100, 100 is only a start; it is replaced below by the given place or
    // by centring.
    if (!picker->Create(parent, L"PopColorWnd", win::WS_POPUP | win::WS_VISIBLE, win::WS_EX_TOOLWINDOW, 100,
                        100, 800, 572))
        return; // the window deleted itself
    // These setters run after Create because they reach controls made from the skin. The target
    // name and folder are read by OnWindowInit, so they must be in place before ShowModal runs the
    // window's loop.
    picker->SetCurrentColour(colour);
    picker->SetTargetName(buttonName);
    picker->SetDeviceFolder(deviceFolder);
    if (place)
        win::MoveWindow(picker->GetHWND(), place->left, place->top, place->right - place->left,
                        place->bottom - place->top, false);
    else
        picker->CenterWindow();
    // ShowModal blocks until the picker closes, and its return value is dropped. The chosen colour
    // reaches the parent only through WM_POPCOLOR_OK.
    picker->ShowModal();
}
