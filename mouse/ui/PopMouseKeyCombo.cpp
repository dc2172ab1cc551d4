// The key panel's shortcut recorder: a key combination captured from the
// keys delivered to the program's windows becomes a shortcut macro of the
// key (function code 100).
#include "mouse/ui/PopMouseKey.h"

#include "macro/MacroGuid.h"
#include "mouse/ui/KeyPages.h"
#include "mouse/ui/KeyPanelControls.h"
#include "platform/win/Text.h"

using namespace DuiLib;
using namespace keypanel;

namespace {
// The option that shows the combination while it is selected; CommitCombination takes the new
// macro's name from its text.
constexpr const wchar_t* kComboRecorder = L"SetRecordKey";
constexpr const wchar_t* kConfirm = L"BtnRecordConfirm";
constexpr int kKeyDown = 256;
constexpr int kKeyUp = 257;
} // namespace

bool PopMouseKey::HasRecorder() const {
    return Control(m_pm, kComboRecorder) != nullptr;
}

// The current button is mapped through K_MAP, where an entry n > 0 stands for device key n-1. For
// example, entry 3 gives slot 2. An entry of 0 or less, missing settings, or a button outside
// 0..kMouseMappedKeys-1 gives -1.
int PopMouseKey::DeviceKeyIndex() const {
    if (!m_Config || m_CurButton < 0 || m_CurButton >= kMouseMappedKeys)
        return -1;
    const int map = m_Config->K_MAP[static_cast<std::size_t>(m_CurButton)];
    return map > 0 ? map - 1 : -1;
}

const MacroInfo* PopMouseKey::StoredShortcut() const {
    const int slot = DeviceKeyIndex();
    if (slot < 0)
        return nullptr;
    // Profiles are keyed by the low two bits of CurProfile, so profile 5 reads the same map as
    // profile 1.
    const auto profile = m_ShortcutMacros.find(m_Config->CurProfile & 3);
    if (profile == m_ShortcutMacros.end())
        return nullptr;
    const auto macro = profile->second.find(slot);
    return macro == profile->second.end() ? nullptr : &macro->second;
}

std::optional<KeyChoice> PopMouseKey::CommitCombination() {
    const int slot = DeviceKeyIndex();
    const CControlUI* recorder = Control(m_pm, kComboRecorder);
    // A macro is built only when the button has a device key, the recorder exists, a key-down
    // arrived while it was selected, and the combination holds usages. Otherwise the slot keeps
    // whatever macro it already had.
    if (slot >= 0 && recorder && m_Recorded && !m_Combination.Usages().empty()) {
        MacroInfo macro;
        macro.MacroGuid = CDuiString(win::Utf8ToWide(GenerateGuid()));
        macro.MacroName = recorder->GetText();
        macro.MacData = m_Combination.BuildSteps();
        // This replaces any earlier combination of the slot in that profile, and the replacement
        // gets a new guid.
        m_ShortcutMacros[m_Config->CurProfile & 3][slot] = std::move(macro);
    }
    // The flag is cleared on every commit, so a later commit stores nothing new until another
    // key-down is recorded.
    m_Recorded = 0;
    // A key without a stored combination (nothing recorded, or a button
    // without a device key) keeps its function.
    const MacroInfo* stored = StoredShortcut();
    if (!stored)
        return std::nullopt;
    return KeyChoice{keypages::kComboCode, L"'" + stored->MacroName + L"'", {}, stored->MacroGuid};
}

void PopMouseKey::ShowRecordKey(std::uint32_t vk, std::uint32_t scanCode, int message) {
    // Key-downs always extend the combination. Only while the recorder is selected do they also
    // change its text and mark the recording.
    if (message == kKeyDown) {
        m_Combination.KeyDown(vk, scanCode);
        if (COptionUI* recorder = Option(m_pm, kComboRecorder); recorder && recorder->IsSelected()) {
            recorder->SetText(m_Combination.Text());
            m_Recorded = 1;
        }
    } else if (message == kKeyUp) {
        m_Combination.KeyUp(vk);
    }
}

void PopMouseKey::OnRecorderClick() {
    COptionUI* recorder = Option(m_pm, kComboRecorder);
    if (!recorder)
        return;
    // The click comes before the option toggles: not selected means the
    // recording starts now.
    if (!recorder->IsSelected()) {
        SetEnabled(m_pm, kConfirm, true);
        if (!m_Capture)
            m_Capture = std::make_unique<ComboKeyCapture>(m_hMainWnd);
    } else {
        // When recording ends, Confirm stays enabled only for a non-empty text that differs from
        // m_TextCombo, and the capture is released.
        UpdateRecordConfirm();
        m_Capture.reset();
    }
}

void PopMouseKey::UpdateRecordConfirm() {
    const CControlUI* recorder = Control(m_pm, kComboRecorder);
    const bool shown = recorder && !recorder->GetText().IsEmpty() && recorder->GetText() != m_TextCombo;
    SetEnabled(m_pm, kConfirm, shown);
}

void PopMouseKey::StopRecording() {
    if (COptionUI* recorder = Option(m_pm, kComboRecorder); recorder && recorder->IsSelected()) {
        recorder->Selected(false, false);
        UpdateRecordConfirm();
    }
    // The capture is released even when the recorder was not selected.
    m_Capture.reset();
}
