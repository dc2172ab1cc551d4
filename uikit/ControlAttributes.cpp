/*
 * Reads one "Controlinfo" entry into a name, a visibility text, a mouse-enable text and a
 * rectangle, and later writes them onto the control of that name in a paint manager. Absent keys
 * are stored as marker strings, and the Apply helpers skip a marker or a field never read, so the
 * skin's value stays. COptionAttributes cuts each state's image out of the container's sheet
 * images, using the entry's rectangle as the source area, and drops replaced images from the
 * cache. RemoveCachedImage pulls the file name out of such image texts.
 */
#include "uikit/ControlAttributes.h"

#include "core/Edition.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Edit.h"
#include "platform/dui/core/Control.h"
#include "platform/win/Debug.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/Text.h"

#include <limits>
#include <stdexcept>

using DuiLib::CControlUI;
using DuiLib::CDuiString;
using DuiLib::CPaintManagerUI;

namespace {

CDuiString Wide(const std::string& text) {
    return CDuiString(win::Utf8ToWide(text));
}

std::string ReadText(const LayoutJson& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end())
        throw std::runtime_error(std::string("missing \"") + key + "\"");
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

// ReadPos has already checked that pos holds four items, so index is in range. The value is
// range-checked as int32 but returned as int64, so x + w cannot overflow in ReadPos.
std::int64_t ReadPosItem(const LayoutJson& pos, std::size_t index) {
    const LayoutJson& v = pos[index];
    if (!v.is_number_integer())
        throw std::runtime_error("\"pos\" items must be integers");
    const auto item = win::CheckedJsonNumber<std::int32_t>(v);
    if (!item)
        throw std::runtime_error("\"pos\" item out of range");
    return *item;
}

bool FitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

// --- CControlAttributes -----------------------------------------------------

void CControlAttributes::Parse(const LayoutJson& entry) {
    try {
        if (!entry.is_object())
            throw std::runtime_error("a \"Controlinfo\" entry must be an object");
        // The name is read first so that ReportEntryError can name the entry; if the name is
        // missing, the report shows an empty one.
        ReadCtrlName(entry);
        ReadVisible(entry);
        // When IsWrenfold() is true mouse state is never read, so m_mouseEnableRead stays false
        // and ApplyMouseEnable does nothing.
        if (!IsWrenfold())
            ReadMouseEnable(entry);
        // An entry without "pos" keeps the control where the skin puts it
        // (the shipped layout files of both programs have such entries).
        ReadPos(entry, false);
    } catch (const std::exception& error) {
        ReportEntryError(error.what());
    }
}

void CControlAttributes::ReadCtrlName(const LayoutJson& entry) {
    m_ctrlname = ReadText(entry, "ctrlname");
}

void CControlAttributes::ReadVisible(const LayoutJson& entry) {
    // A present key that is not a string throws here, which leaves m_visibleRead false so
    // ApplyVisible skips the control.
    m_visible = entry.contains("visible") ? ReadText(entry, "visible") : kVisNoChange;
    m_visibleRead = true;
}

void CControlAttributes::ReadMouseEnable(const LayoutJson& entry) {
    m_mouseEnable = entry.contains("mouseEnable") ? ReadText(entry, "mouseEnable") : kNoEnable;
    m_mouseEnableRead = true;
}

void CControlAttributes::ReadPos(const LayoutJson& entry, bool required) {
    const auto it = entry.find("pos");
    if (it == entry.end()) {
        if (required)
            throw std::runtime_error("missing \"pos\"");
        m_posMarker = kPosNotExist;
        return;
    }
    if (!it->is_array() || it->size() != 4)
        throw std::runtime_error("\"pos\" must be four integers [x, y, w, h]");
    // All four items are checked before anything is stored, so a failure leaves m_rect and
    // m_posMarker as they were.
    const std::int64_t h = ReadPosItem(*it, 3);
    const std::int64_t w = ReadPosItem(*it, 2);
    const std::int64_t y = ReadPosItem(*it, 1);
    const std::int64_t x = ReadPosItem(*it, 0);
    // For example, x = 2147483000 and w = 1000 give a right edge of 2147484000, which is beyond
    // the int32 maximum, so the entry is refused.
    if (!FitsInt32(x + w) || !FitsInt32(y + h))
        throw std::runtime_error("\"pos\" edges out of range");
    // Width and height become edges: [10, 20, 30, 40] is stored as {10, 20, 40, 60}, and marking
    // it as positioned comes only after that.
    m_rect = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(x + w),
              static_cast<std::int32_t>(y + h)};
    m_posMarker = kPosExist;
}

void CControlAttributes::ReportEntryError(const char* what) const {
    win::OutputDebugStringA("layout entry \"" + m_ctrlname + "\": " + what + "\n");
}

CDuiString CControlAttributes::GetCtrlName() const {
    return Wide(m_ctrlname);
}

void CControlAttributes::ApplyPosition(CControlUI* control) const {
    CDuiString pos;
    pos.Format(L"%d,%d,%d,%d", m_rect[0], m_rect[1], m_rect[2], m_rect[3]);
    control->SetAttribute(L"pos", pos);
}

void CControlAttributes::ApplyVisible(CControlUI* control) const {
    if (!m_visibleRead || m_visible == kVisNoChange)
        return;
    // The text is handed over unchanged, and the control's own attribute parser decides what it
    // means.
    control->SetAttribute(L"visible", Wide(m_visible));
}

void CControlAttributes::ApplyMouseEnable(CControlUI* control) const {
    if (!m_mouseEnableRead || m_mouseEnable == kNoEnable)
        return;
    // Only "false" in any letter case disables the mouse: "FALSE" turns it off, while "no" or "0"
    // turn it on.
    control->SetMouseEnabled(!win::EqualsNoCase(win::Utf8ToWide(m_mouseEnable), L"false"));
}

CDuiString CControlAttributes::SheetImage(const CDuiString& sheet) const {
    CDuiString image;
    // The same rectangle is the source in every sheet, so the sheets must share one layout. Sheet
    // "s.png" with {10, 20, 40, 60} gives "file='s.png' source='10,20,40,60'".
    image.Format(L"file='%s' source='%d,%d,%d,%d'", sheet.GetData(), m_rect[0], m_rect[1], m_rect[2],
                 m_rect[3]);
    return image;
}

// --- COptionAttributes ------------------------------------------------------

void COptionAttributes::DressAllStates(CControlUI* control, const CDuiString& normalSheet,
                                       const CDuiString& overSheet, const CDuiString& downSheet) {
    m_sImage = SheetImage(normalSheet);
    control->SetAttribute(L"normalimage", m_sImage);
    control->SetAttribute(L"hotimage", SheetImage(overSheet));
    // The pushed and selected states both come from the down sheet, and this path drops nothing
    // from the cache.
    control->SetAttribute(L"pushedimage", SheetImage(downSheet));
    control->SetAttribute(L"Selectedimage", SheetImage(downSheet));
}

void COptionAttributes::DressByClass(CPaintManagerUI* pm, CControlUI* control, const CDuiString& normalSheet,
                                     const CDuiString& overSheet, const CDuiString& downSheet) {
    const CDuiString cls = control->GetClass();
    // The class name picks the dressing. Buttons get normal, hot and pushed images; options and
    // check boxes get all four states; labels and texts get only a background; edits get normal
    // and hot; any other class gets all four through attributes.
    if (cls == L"ButtonUI") {
        auto* button = static_cast<DuiLib::CButtonUI*>(control->GetInterface(L"Button"));
        if (!button)
            return;
        // Old images are dropped before the new ones are set, so a sheet rewritten under the same
        // name is read again.
        RemoveCachedImage(pm, button->GetNormalImage());
        RemoveCachedImage(pm, button->GetHotImage());
        RemoveCachedImage(pm, button->GetPushedImage());
        m_sImage = SheetImage(normalSheet);
        button->SetNormalImage(m_sImage);
        button->SetHotImage(SheetImage(overSheet));
        button->SetPushedImage(SheetImage(downSheet));
    } else if (cls == L"OptionUI" || cls == L"CheckBoxUI") {
        if (auto* option = static_cast<DuiLib::COptionUI*>(control->GetInterface(L"Option"))) {
            RemoveCachedImage(pm, option->GetNormalImage());
            RemoveCachedImage(pm, option->GetHotImage());
            RemoveCachedImage(pm, option->GetPushedImage());
            RemoveCachedImage(pm, option->GetSelectedImage());
        }
        DressAllStates(control, normalSheet, overSheet, downSheet);
    } else if (cls == L"LabelUI" || cls == L"TextUI") {
        RemoveCachedImage(pm, control->GetBkImage());
        m_sImage = SheetImage(normalSheet);
        control->SetAttribute(L"bkimage", m_sImage);
    } else if (cls == L"EditUI") {
        if (auto* edit = static_cast<DuiLib::CEditUI*>(control->GetInterface(L"Edit"))) {
            RemoveCachedImage(pm, edit->GetNormalImage());
            RemoveCachedImage(pm, edit->GetHotImage());
        }
        m_sImage = SheetImage(normalSheet);
        control->SetAttribute(L"normalimage", m_sImage);
        control->SetAttribute(L"hotimage", SheetImage(overSheet));
    } else {
        DressAllStates(control, normalSheet, overSheet, downSheet);
    }
}

bool COptionAttributes::ApplyWithImages(CPaintManagerUI* pm, const CDuiString& normalSheet,
                                        const CDuiString& overSheet, const CDuiString& downSheet) {
    // A null paint manager or a missing control returns false without touching anything.
    if (!pm)
        return false;
    CControlUI* control = pm->FindControl(GetCtrlName());
    if (!control)
        return false;
    if (IsWrenfold()) {
        // Wrenfold dresses every class alike and has no mouse state.
        if (IsPositioned())
            ApplyPosition(control);
        if (IsPositioned() && !normalSheet.IsEmpty())
            DressAllStates(control, normalSheet, overSheet, downSheet);
        ApplyVisible(control);
        return true;
    }
    // Position and images both need a read pos, and position comes first. An empty normal sheet
    // moves the control but keeps its images, and visibility and mouse state apply even without
    // pos.
    if (IsPositioned()) {
        ApplyPosition(control);
        if (!normalSheet.IsEmpty())
            DressByClass(pm, control, normalSheet, overSheet, downSheet);
    }
    ApplyVisible(control);
    ApplyMouseEnable(control);
    return true;
}

bool COptionAttributes::ApplyToControl(CPaintManagerUI* pm, const CDuiString& normalSheet,
                                       const CDuiString& overSheet, const CDuiString& downSheet) {
    if (!pm)
        return false;
    CControlUI* control = pm->FindControl(GetCtrlName());
    if (!control)
        return false;
    if (IsPositioned()) {
        ApplyPosition(control);
        if (!normalSheet.IsEmpty()) {
            // Both interfaces are asked separately, so a control answering to both has its
            // selected image and its three button images dropped.
            if (auto* option = static_cast<DuiLib::COptionUI*>(control->GetInterface(L"Option"))) {
                RemoveCachedImage(pm, option->GetSelectedImage());
            }
            if (auto* button = static_cast<DuiLib::CButtonUI*>(control->GetInterface(L"Button"))) {
                RemoveCachedImage(pm, button->GetNormalImage());
                RemoveCachedImage(pm, button->GetHotImage());
                RemoveCachedImage(pm, button->GetPushedImage());
            }
            DressAllStates(control, normalSheet, overSheet, downSheet);
        }
    }
    ApplyVisible(control);
    // When IsWrenfold() is true, mouse state was never read, so this call does nothing there.
    ApplyMouseEnable(control);
    return true;
}

// --- RemoveCachedImage ------------------------------------------------------

void RemoveCachedImage(CPaintManagerUI* pm, const CDuiString& image) {
    if (!pm)
        return;
    const std::wstring& text = image.str();
    std::wstring name;
    // A text containing file= but not file=' (for example file="a.png") returns without dropping
    // anything.
    if (text.find(L"file=") != std::wstring::npos) {
        const auto start = text.find(L"file='");
        if (start == std::wstring::npos)
            return;
        const auto from = start + 6;
        const auto end = text.find(L'\'', from);
        // Without a closing quote the name runs to the end: "file='a.png' source='0,0,9,9'" and
        // "file='a.png" both give "a.png".
        name = text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
    } else {
        name = text;
    }
    if (!name.empty())
        pm->RemoveImage(name.c_str());
}
