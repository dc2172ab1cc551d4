// The key panel's gun macros: the gun list, the amplitude, delay and count
// edits, fire or cycle, and the colour that marks the key. Every change
// assigns the shown gun n to the key as function code 150 + n.
#include "mouse/ui/PopMouseKey.h"

#include <string>

#include "mouse/ui/KeyPages.h"
#include "mouse/ui/KeyPanelControls.h"

using namespace DuiLib;
using namespace keypanel;

namespace {
constexpr const wchar_t* kGunCombo = L"combo_MouseKey_GunMacVal";
constexpr const wchar_t* kGunColour = L"opt_gunmaccor";
// The length of kGunColour: colour option names carry their colour number after these 13
// characters.
constexpr std::size_t kGunColourPrefix = 13;
constexpr const wchar_t* kCycle = L"opt_cycle";
constexpr const wchar_t* kFire = L"opt_fire";

// Ties each edit to the gun field it holds. OnGunEdit and StoreGunValues walk this table, and
// FillGunControls clears it when there are no guns.
struct GunEdit {
    const wchar_t* name;
    GunField field;
};
constexpr GunEdit kGunEdits[] = {
    {L"edit_GunMacAmp", GunField::Amplitude},
    {L"edit_GunMacDel", GunField::Delay},
    {L"edit_GunMacDelVal", GunField::Repeat},
};

void ShowValue(CPaintManagerUI* pm, const wchar_t* edit, int value) {
    SetText(pm, edit, CDuiString(std::to_wstring(value)));
}

void SelectOption(CPaintManagerUI* pm, const wchar_t* name, bool selected) {
    if (COptionUI* option = Option(pm, name))
        option->Selected(selected, false);
}
} // namespace

// When the new list is shorter than the shown index, the index falls back to 0, so CurrentGunMacro
// stays inside any non-empty list.
void PopMouseKey::SetGunMacros(const std::vector<MacroInfo>& guns) {
    m_GunMacros = guns;
    if (m_CurGun >= m_GunMacros.size())
        m_CurGun = 0;
}

MacroInfo* PopMouseKey::CurrentGunMacro() {
    // Returns nullptr only when the list is empty, since m_CurGun is otherwise kept inside the
    // list.
    return m_CurGun < m_GunMacros.size() ? &m_GunMacros[m_CurGun] : nullptr;
}

void PopMouseKey::FillGunControls() {
    CComboUI* combo = Combo(m_pm, kGunCombo);
    if (combo)
        combo->RemoveAll();
    // Returning here leaves m_CurGun, the loop options and the colour marks as they were.
    if (m_GunMacros.empty()) {
        // No gun presets: the controls stay empty.
        for (const GunEdit& edit : kGunEdits)
            SetText(m_pm, edit.name, L"");
        return;
    }
    if (combo) {
        for (std::size_t i = 0; i < m_GunMacros.size(); ++i) {
            CDialogBuilder builder;
            // Each row is built from gunlistitem.xml. A row that fails to build or is no container
            // is deleted and ends the fill, so later guns do not appear in the list.
            CControlUI* item = builder.Create(L"gunlistitem.xml", nullptr, nullptr, m_pm, nullptr);
            auto* row = item ? static_cast<CContainerUI*>(item->GetInterface(L"Container")) : nullptr;
            if (!row) {
                delete item;
                break;
            }
            if (CControlUI* name = row->FindSubControl(L"gunName"))
                name->SetText(m_GunMacros[i].MacroName);
            // Pictures are numbered from 1, so gun 0 shows MacroDock/Gun/1.jpg.
            if (CControlUI* picture = row->FindSubControl(L"gun"))
                picture->SetBkImage((CPaintManagerUI::GetResourcePath() + L"MacroDock/Gun/" +
                                     std::to_wstring(i + 1) + L".jpg")
                                        .GetData());
            row->SetText(m_GunMacros[i].MacroName);
            combo->Add(row);
        }
    }
    // The shown gun is the one whose guid matches the key entry's. If several match, the last one
    // wins; if none match, gun 0 is shown. Without an entry, the colour is 0.
    m_CurGun = 0;
    int colour = 0;
    if (const MouseKeyRecord* entry = Entry()) {
        for (std::size_t i = 0; i < m_GunMacros.size(); ++i)
            if (m_GunMacros[i].MacroGuid == entry->MacGuid)
                m_CurGun = static_cast<unsigned>(i);
        colour = entry->MacCorIndex;
    }
    if (combo)
        combo->SelectItem(static_cast<int>(m_CurGun), false, false);
    // At this point m_CurGun is either 0 or a matched index, and both lie inside the non-empty
    // list.
    const MacroInfo& gun = m_GunMacros[m_CurGun];
    ShowValue(m_pm, L"edit_GunMacAmp", GetGunField(gun, GunField::Amplitude));
    ShowValue(m_pm, L"edit_GunMacDel", GetGunField(gun, GunField::Delay));
    ShowGunLoopMode(gun);
    SelectMarkColour(m_pm, kGunColour, colour);
    // The third argument is true only when settings exist and BLedForCfgEn is 0.
    ShowMarkColours(m_pm, kGunColour, m_Config && m_Config->BLedForCfgEn == 0);
}

void PopMouseKey::ShowGunLoopMode(const MacroInfo& gun) {
    // The count edit always shows the gun's own count, also while fire mode
    // disables it, so that storing the edits never hands a gun another
    // gun's count.
    ShowValue(m_pm, L"edit_GunMacDelVal", GetGunField(gun, GunField::Repeat));
    // A rptType that is neither mode leaves both options and the count edit's enabled state
    // unchanged.
    if (gun.MacData.rptType == kGunCycleMode) {
        SelectOption(m_pm, kCycle, true);
        SelectOption(m_pm, kFire, false);
        SetEnabled(m_pm, L"edit_GunMacDelVal", true);
    } else if (gun.MacData.rptType == kGunFireMode) {
        SelectOption(m_pm, kFire, true);
        SelectOption(m_pm, kCycle, false);
        SetEnabled(m_pm, L"edit_GunMacDelVal", false);
    }
}

// Each edit's text is parsed by GunFieldValue and written with SetGunField, which reports whether
// anything changed. Without a change, only a forced call stores the key. The key is stored as
// kFirstGunCode + m_CurGun, so gun 2 becomes code 152, with the button text "C:" followed by the
// gun's name.
void PopMouseKey::StoreGunValues(bool forced) {
    MacroInfo* gun = CurrentGunMacro();
    if (!gun)
        return;
    bool changed = false;
    for (const GunEdit& edit : kGunEdits)
        if (const CControlUI* control = Control(m_pm, edit.name))
            changed |= SetGunField(*gun, edit.field, GunFieldValue(edit.field, control->GetText().str()));
    if (!changed && !forced)
        return;
    const KeyChoice choice{
        keypages::kFirstGunCode + static_cast<int>(m_CurGun), L"C:" + gun->MacroName, {}, gun->MacroGuid};
    const bool stored = Store(choice);
    // The macro fields and m_MacroBound are reset whether or not Store succeeded; result 1 is sent
    // only after a successful store.
    ClearMacroFields();
    m_MacroBound = 0;
    if (stored)
        SendResult(1);
}

void PopMouseKey::OnGunEdit(TNotifyUI& msg) {
    for (const GunEdit& edit : kGunEdits) {
        if (msg.pSender->GetName() != edit.name)
            continue;
        // The edit's text is rewritten only when normalising changed it. After the loop, all three
        // edits are stored, not just the sender.
        const std::wstring shown = msg.pSender->GetText().str();
        const std::wstring text = NormaliseGunText(edit.field, shown);
        if (text != shown)
            msg.pSender->SetText(CDuiString(text));
    }
    StoreGunValues(false);
}

void PopMouseKey::OnGunChoice() {
    const CComboUI* combo = Combo(m_pm, kGunCombo);
    const int chosen = combo ? combo->GetCurSel() : -1;
    // Nothing happens when no row is selected, the row is out of range, or the shown gun was
    // chosen again, so no forced store occurs.
    if (chosen < 0 || chosen >= static_cast<int>(m_GunMacros.size()) || chosen == static_cast<int>(m_CurGun))
        return;
    const MacroInfo& gun = m_GunMacros[static_cast<std::size_t>(chosen)];
    ShowValue(m_pm, L"edit_GunMacAmp", GetGunField(gun, GunField::Amplitude));
    ShowValue(m_pm, L"edit_GunMacDel", GetGunField(gun, GunField::Delay));
    // The index moves before ShowGunLoopMode and the store, so the shown values are written into
    // the newly chosen gun.
    m_CurGun = static_cast<unsigned>(chosen);
    ShowGunLoopMode(gun);
    StoreGunValues(true);
}

void PopMouseKey::OnGunClick(const CDuiString& name) {
    if (name == L"opt_MouseKey_Gun") {
        // Opening the gun page refills the controls and forces a store, which assigns the shown
        // gun to the key.
        FillGunControls();
        StoreGunValues(true);
    } else if (name == kCycle || name == kFire) {
        const bool fire = name == kFire;
        // Clicking a mode that is already selected changes nothing, but it still leads to an
        // unforced store.
        if (!IsSelected(m_pm, name.GetData())) {
            SelectOption(m_pm, fire ? kFire : kCycle, true);
            SelectOption(m_pm, fire ? kCycle : kFire, false);
            SetEnabled(m_pm, L"edit_GunMacDelVal", !fire);
            if (MacroInfo* gun = CurrentGunMacro())
                gun->MacData.rptType = fire ? kGunFireMode : kGunCycleMode;
        }
        StoreGunValues(false);
    } else if (name == L"btn_gunapply") {
        StoreGunValues(true);
    } else if (name.str().find(kGunColour) != std::wstring::npos) {
        // A colour outside 0..kMarkColours-1 leaves the entry unchanged, yet the store is still
        // forced.
        const int colour = MarkColourNumber(name, kGunColourPrefix);
        if (MouseKeyRecord* entry = Entry(); entry && colour >= 0 && colour < kMarkColours)
            entry->MacCorIndex = colour;
        StoreGunValues(true);
    }
}
