// One synchronisation of the shared lighting: the fields derived from the
// settings, the persistent phase device by device, then the live phase.
#include "multidevice/PublicLedApply.h"

#include <algorithm>
#include <optional>

#include "core/UnappliedMark.h"
#include "device/DeviceWriter.h"
#include "device/LightingLevels.h"
#include "multidevice/SharedLightingWriters.h"
#include "platform/win/Debug.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"

namespace {

// 4095 has all twelve low bits set; DeriveFields puts it in all three words.
constexpr int kAllZonesWord = 4095;
// Upper bound for the LED count ReadLedNum reads for a mouse.
constexpr int kMouseLedMax = 16;

// Mouse mode code of each shared mode.
constexpr std::array<std::uint8_t, kPublicLedModeCount> kMouseModeCodes{1, 2, 3, 4, 5, 6, 7, 13};
// Keyboard and pad mode code of each shared mode.
constexpr std::array<int, kPublicLedModeCount> kDockModeCodes{1, 2, 8, 7, 6, 4, 5, 0};

// One device's part through the gate: the part runs while it is held.
class GatePass {
public:
    // A null gate counts as open without a call; Leave runs only when this pass called Enter and
    // got true.
    explicit GatePass(SharedLightingGate* gate) : m_Gate(gate), m_Open(!gate || gate->Enter()) {}
    ~GatePass() {
        if (m_Gate && m_Open)
            m_Gate->Leave();
    }
    // Not copyable, so Leave runs at most once per Enter.
    GatePass(const GatePass&) = delete;
    GatePass& operator=(const GatePass&) = delete;
    bool Open() const { return m_Open; }

private:
    SharedLightingGate* m_Gate;
    bool m_Open;
};

} // namespace

// The blue entries of the six second-set slots (indices 2, 5, ..., 17) start at 15; red and green
// start at 0.
PublicLedApply::PublicLedApply(const EditionProfile& edition) : m_FindDev(edition), m_ColourOrder(L"RGB") {
    for (int i = 0; i < 6; ++i)
        m_Second[3 * i + 2] = 15;
}

int PublicLedApply::ReadLedNum(const std::filesystem::path& dockFolder, DeviceKind kind) {
    if (kind == DeviceKind::Mouse) {
        // Example: LED_NUM=20 is stored as 16, and 0 as 1; the stored count is also what later
        // keyboard and pad calls return.
        const int count = win::GetPrivateProfileInt(L"Config", L"LED_NUM", kSharedMouseLedDefault,
                                                    dockFolder / "Config" / "DeviceFeature.ini");
        m_LedCount = std::clamp(count, 1, kMouseLedMax);
        return m_LedCount;
    }
    // The order is three letters; the value is read with room for seven.
    std::wstring order =
        win::GetPrivateProfileString(L"Init", L"RGBLED", L"", dockFolder / "Config" / "Config.ini");
    // At most seven characters are kept; an empty value falls back to "RGB".
    order = order.substr(0, 7);
    m_ColourOrder = order.empty() ? DuiLib::CDuiString(L"RGB") : DuiLib::CDuiString(order);
    return m_LedCount;
}

// Derives every field from already clamped settings. Example: slots 0 and 2 enabled give mask
// 1+4=5; brightness 3 gives 4; speed 2 gives code 1; direction 0 becomes 1, 1 becomes 0, 2 stays
// 2; colsel_ -1 gives choice 0, and 0..6 give 1..7.
void PublicLedApply::DeriveFields(const PublicLedConfigData& settings) {
    m_EnableMask = 0;
    for (int i = 0; i < kPublicLedColourSlots; ++i) {
        const PublicLedColour& slot = settings.colours[i];
        m_Enable[i] = slot.enable != 0 ? 1 : 0;
        m_Red[i] = InvertedLevel(slot.colour, kRedShift);
        m_Green[i] = InvertedLevel(slot.colour, kGreenShift);
        m_Blue[i] = InvertedLevel(slot.colour, kBlueShift);
        m_EnableMask += m_Enable[i] << i;
    }
    // Must follow the slot loop, as it copies the levels just set.
    CopySecondSet();
    m_InvBrightness = 7 - settings.brightnessvalue;
    m_SpeedCode = settings.frequencyvalue - 1;
    m_Direction = settings.directionsel;
    m_DirectionCode = m_Direction == 0 ? 1 : m_Direction == 1 ? 0 : m_Direction;
    m_EffectLength = settings.led_num;
    m_ColourChoice = settings.colsel_ < 0 ? 0 : settings.colsel_ + 1;
    m_Word1 = m_Word2 = m_Word3 = kAllZonesWord;
}

ApplyResult PublicLedApply::ApplyAll(FindDev devices, PublicLedConfigData settings, SharedLightingGate* gate,
                                     std::vector<DuiLib::CDuiString>* refused) {
    // Whatever the settings came from, the frames carry what the page could set.
    settings.KeepInRange();
    // Speed 1..7 here keeps m_SpeedCode at 0..6, never -1.
    DeriveFields(settings);
    bool accepted = true;
    // A device is listed by its UI name when it has one, else by its device name, and only once
    // however many entries share that name.
    const auto refusedBy = [refused](const DevEntry& entry) {
        if (!refused)
            return;
        const DuiLib::CDuiString name = entry.UITextName.IsEmpty() ? entry.DevName : entry.UITextName;
        if (std::find(refused->begin(), refused->end(), name) == refused->end())
            refused->push_back(name);
    };
    // Each device once, whatever number of entries stand for it. From a
    // device's register write until its frames have followed, its page's
    // file carries the unfinished mark; a device that did not take the whole
    // scheme keeps it.
    const std::vector<int> present = devices.PresentDevices();
    // Marks and results are indexed by list position, so they are sized to the whole list, not
    // just the present devices.
    const std::size_t count = devices.m_QorDeive.size();
    std::vector<std::optional<DeviceWriteMark>> marks(count);
    // Starts true so a device whose register write was not refused can still have its mark
    // completed.
    std::vector<bool> registersTaken(count, true);
    if (m_WriteToMemory) {
        for (const int index : present) {
            const std::size_t i = static_cast<std::size_t>(index);
            const DevEntry& entry = devices.m_QorDeive[i];
            if (!hid::IsValid(entry.hDevWr))
                continue;
            const GatePass pass(gate);
            // A refused gate ends the whole synchronisation here, live phase included.
            if (!pass.Open())
                return accepted ? ApplyResult::Written : ApplyResult::DeviceRefused;
            // The writer is built over this object, so the device name must be set first.
            m_DevName = entry.DevName;
            const auto writer = MakeSharedLightingWriter(*this, entry, settings);
            if (!writer)
                continue;
            // A mark is placed only when the device's page has a settings file, and before the
            // write so a failure leaves it in place.
            if (const std::filesystem::path file = PageSettingsFileOf(entry); !file.empty())
                marks[i].emplace(file);
            if (!Succeeded(RunDeviceWrite(*writer, m_FindDev, entry.hDevWr))) {
                registersTaken[i] = false;
                accepted = false;
                refusedBy(entry);
                win::OutputDebugString(L"shared lighting: " + entry.DevName.str() +
                                       L" refused a register write; its other writes were skipped\n");
            }
        }
    }
    // The live phase runs whether or not registers were written; a refused gate stops it but keeps
    // the result so far.
    for (const int index : present) {
        const std::size_t i = static_cast<std::size_t>(index);
        const DevEntry& entry = devices.m_QorDeive[i];
        if (!hid::IsValid(entry.hDevWr))
            continue;
        const GatePass pass(gate);
        if (!pass.Open())
            break;
        if (const auto writer = MakeSharedLightingWriter(*this, entry, settings)) {
            if (!RunLiveFrames(*writer, m_FindDev, entry.hDevWr)) {
                accepted = false;
                refusedBy(entry);
            } else if (marks[i] && registersTaken[i]) {
                marks[i]->Complete();
            }
        }
    }
    return accepted ? ApplyResult::Written : ApplyResult::DeviceRefused;
}

// Copies slots 0..5 only; slot 6 has no place in the 18-entry second set.
void PublicLedApply::CopySecondSet() {
    for (int i = 0; i < 6; ++i) {
        m_Second[3 * i] = m_Red[i];
        m_Second[3 * i + 1] = m_Green[i];
        m_Second[3 * i + 2] = m_Blue[i];
    }
}

// A mode outside 0..7 leaves m_MouseModeCode as it was.
void PublicLedApply::ChooseMouseModeCode(int sharedMode) {
    if (sharedMode >= 0 && sharedMode < kPublicLedModeCount)
        m_MouseModeCode = kMouseModeCodes[static_cast<std::size_t>(sharedMode)];
}

void PublicLedApply::TakeBreathingSlot(const std::uint8_t (&block)[8], int chosen) {
    // The low three bits give 0..7; 6 and 7 are ignored as there are only six second-set slots.
    // Example: block[0]=0x0B gives slot 3, filling entries 9, 10 and 11.
    const int slot = block[0] & 7;
    if (slot <= 5 && chosen >= 0 && chosen < kPublicLedColourSlots) {
        m_Second[3 * slot] = m_Red[chosen];
        m_Second[3 * slot + 1] = m_Green[chosen];
        m_Second[3 * slot + 2] = m_Blue[chosen];
    }
}

// For codes 0..11 the value is the code and the speed is m_SpeedCode; for higher codes such as 13
// the speed is fixed at 7 and m_MouseValue keeps its previous value. The flag is cleared in every
// case.
void PublicLedApply::DeriveMouseValues() {
    const std::uint8_t code = m_MouseModeCode;
    if (code <= 11) {
        m_MouseValue = code;
        m_MouseSpeed = static_cast<std::uint8_t>(m_SpeedCode);
    } else {
        m_MouseSpeed = 7;
    }
    m_MouseFlag = 0;
}

void PublicLedApply::ChooseDockModeCode(int sharedMode) {
    if (sharedMode >= 0 && sharedMode < kPublicLedModeCount)
        m_KbModeCode = kDockModeCodes[static_cast<std::size_t>(sharedMode)];
    // In the table only shared mode 1 maps to code 2, so after a valid mode only mode 1 keeps
    // m_ColourChoice.
    if (m_KbModeCode != 2)
        m_ColourChoice = 0;
}
