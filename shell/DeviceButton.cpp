/*
 * Builds one button of the device row from a catalogue entry, loading all three pictures from the
 * program folder's icon folder. Its normal picture is set only through ShowDeviceButtonSelected,
 * so a new button and a later change of selection show the same picture.
 */
#include "shell/DeviceButton.h"

#include "platform/win/ProgramPaths.h"
#include "shell/ShellFiles.h"

#include <string>

using namespace DuiLib;

namespace {

constexpr int kHandCursor = 32649; // IDC_HAND

} // namespace

CButtonUI* MakeDeviceButton(const DevEntry& entry, const CDuiString& name, bool selected) {
    auto* button = new CButtonUI;
    button->SetName(name);
    ShowDeviceButtonSelected(*button, entry, selected);
    const std::wstring icons = win::ProgramPathW(kIconFolder);
    button->SetHotImage((icons + entry.HotImage.str()).c_str());
    button->SetPushedImage((icons + entry.PushedImage.str()).c_str());
    button->SetFixedWidth(entry.Width);
    button->SetFixedHeight(entry.Height);
    button->SetToolTip(entry.UITextName);
    button->SetCursor(kHandCursor);
    // The entry's four Padding values map in order to left, top, right and bottom.
    button->SetPadding(RECT{entry.Padding[0], entry.Padding[1], entry.Padding[2], entry.Padding[3]});
    return button;
}

void ShowDeviceButtonSelected(CButtonUI& button, const DevEntry& entry, bool selected) {
    const CDuiString& normal = selected ? entry.PushedImage : entry.NormalImage;
    button.SetNormalImage((win::ProgramPathW(kIconFolder) + normal.str()).c_str());
}
