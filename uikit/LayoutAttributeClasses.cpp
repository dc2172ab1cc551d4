/*
 * Gives four layout attribute classes their way of dressing a control found by name in a paint
 * manager, and registers them under "button", "label", "slider" and "optver". Each ApplyWithImages
 * first finds the control through FindAndPlace, which also applies the entry's position when one
 * was set. It returns false only when the manager is null or has no such control. Buttons and
 * labels take images only when a normal sheet is given, and sliders are only placed. The optver
 * class always sets its four images and lays out its "switch", "value" and "color" children when
 * they exist.
 */
#include "uikit/LayoutAttributeClasses.h"

#include "platform/dui/core/Control.h"
#include "platform/win/Text.h"
#include "uikit/ControlAttributesFactory.h"

#include <stdexcept>

using DuiLib::CControlUI;
using DuiLib::CDuiString;
using DuiLib::CPaintManagerUI;

namespace {

// The part of the sheets that dresses an option's switch.
constexpr const wchar_t* kSwitchImage = L"file='%s' source='222,47,255,53'";

// Formats the sheet's file name into kSwitchImage, so every switch state takes the same region and
// differs only by file.
CDuiString SwitchImage(const CDuiString& sheet) {
    CDuiString image;
    image.Format(kSwitchImage, sheet.GetData());
    return image;
}

} // namespace

CControlUI* CPositionedAttributes::FindAndPlace(CPaintManagerUI* pm) const {
    if (!pm)
        return nullptr;
    CControlUI* control = pm->FindControl(GetCtrlName());
    if (control && IsPositioned())
        ApplyPosition(control);
    return control;
}

bool CButtonAttributes::ApplyWithImages(CPaintManagerUI* pm, const CDuiString& normalSheet,
                                        const CDuiString& overSheet, const CDuiString& downSheet) {
    CControlUI* control = FindAndPlace(pm);
    if (!control)
        return false;
    // An empty normal sheet leaves the control's images and visibility as they were; once it is
    // set, the over and down sheets are applied even when empty.
    if (!normalSheet.IsEmpty()) {
        control->SetAttribute(L"normalimage", SheetImage(normalSheet));
        control->SetAttribute(L"hotimage", SheetImage(overSheet));
        control->SetAttribute(L"pushedimage", SheetImage(downSheet));
        ApplyVisible(control);
    }
    return true;
}

bool CLabelAttributes::ApplyWithImages(CPaintManagerUI* pm, const CDuiString& normalSheet, const CDuiString&,
                                       const CDuiString&) {
    CControlUI* control = FindAndPlace(pm);
    if (!control)
        return false;
    if (!normalSheet.IsEmpty()) {
        control->SetAttribute(L"bkimage", SheetImage(normalSheet));
        ApplyVisible(control);
    }
    return true;
}

// Any failure, including a missing or non-string "thumbimage", goes to ReportEntryError and stops
// parsing at that step, so the fields read before it stay set; visibility is never read from the
// entry.
void SliderAttributes::Parse(const LayoutJson& entry) {
    try {
        if (!entry.is_object())
            throw std::runtime_error("a \"Controlinfo\" entry must be an object");
        ReadCtrlName(entry);
        m_visible = kVisNoChange;
        const auto thumb = entry.find("thumbimage");
        if (thumb == entry.end() || !thumb->is_string())
            throw std::runtime_error("\"thumbimage\" must be a string");
        m_thumbimage = thumb->get<std::string>();
        ReadPos(entry, true);
    } catch (const std::exception& error) {
        ReportEntryError(error.what());
    }
}

bool SliderAttributes::ApplyWithImages(CPaintManagerUI* pm, const CDuiString&, const CDuiString&,
                                       const CDuiString&) {
    return FindAndPlace(pm) != nullptr;
}

bool VerExAuttributes::ApplyWithImages(CPaintManagerUI* pm, const CDuiString& normalSheet,
                                       const CDuiString& overSheet, const CDuiString& downSheet) {
    CControlUI* control = FindAndPlace(pm);
    if (!control)
        return false;
    control->SetAttribute(L"normalimage", SheetImage(normalSheet));
    control->SetAttribute(L"hotimage", SheetImage(overSheet));
    control->SetAttribute(L"pushedimage", SheetImage(downSheet));
    control->SetAttribute(L"selectedimage", SheetImage(downSheet));
    // Children are looked up inside this control only; a missing one is skipped, and the fixed
    // positions are written again on each apply.
    if (CControlUI* sw = pm->FindSubControlByName(control, L"switch")) {
        sw->SetAttribute(L"pos", L"34,9,67,15");
        sw->SetAttribute(L"normalimage", SwitchImage(normalSheet));
        sw->SetAttribute(L"hotimage", SwitchImage(overSheet));
        sw->SetAttribute(L"pushedimage", SwitchImage(downSheet));
        sw->SetAttribute(L"selectedimage", SwitchImage(downSheet));
    }
    if (CControlUI* value = pm->FindSubControlByName(control, L"value"))
        value->SetAttribute(L"pos", L"0,40,40,70");
    if (CControlUI* color = pm->FindSubControlByName(control, L"color"))
        color->SetAttribute(L"pos", L"0,80,40,90");
    return true;
}

void RegisterLayoutAttributeClasses() {
    RegisterControlAttributesType("button", [] { return std::make_unique<CButtonAttributes>(); });
    RegisterControlAttributesType("label", [] { return std::make_unique<CLabelAttributes>(); });
    RegisterControlAttributesType("slider", [] { return std::make_unique<SliderAttributes>(); });
    RegisterControlAttributesType("optver", [] { return std::make_unique<VerExAuttributes>(); });
}
