// One synchronisation of the shared lighting: the fields derived from the
// settings, the persistent phase device by device, then the live phase.
#include "multidevice/PublicLedApply.h"

#include <algorithm>
#include <optional>

#include "device/DeviceCatalogue.h"
#include "device/LightingLevels.h"
#include "platform/win/Debug.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"

namespace {

constexpr int kFullWord = 4095;
constexpr int kKeyboardWord = 251;
constexpr int kMouseLedMax = 16;

// Mouse mode code of each shared mode.
constexpr std::array<std::uint8_t, kPublicLedModeCount> kMouseModeCodes{1, 2, 3, 4, 5, 6, 7, 13};
// Keyboard and pad mode code of each shared mode.
constexpr std::array<int, kPublicLedModeCount> kDockModeCodes{1, 2, 8, 7, 6, 4, 5, 0};

// "<dock root><DevFolder>" when the entry's folder is one plain name.
std::optional<std::filesystem::path> DockFolder(const char* root, const DevEntry& entry) {
    const std::wstring& folder = entry.DevFolder.str();
    if (folder.empty() || !IsSinglePathComponent(folder))
        return std::nullopt;
    return std::filesystem::path(root) / win::WideToUtf8(folder);
}

} // namespace

PublicLedApply::PublicLedApply() : m_ColourOrder(L"RGB") {
    for (int i = 0; i < 6; ++i)
        m_Second[3 * i + 2] = 15;
}

int PublicLedApply::ReadLedNum(const std::filesystem::path& dockFolder, int kind) {
    if (kind == kDevKindMouse) {
        const int count = win::GetPrivateProfileInt(L"Config", L"LED_NUM", kSharedMouseLedDefault,
                                                    dockFolder / "Config" / "DeviceFeature.ini");
        m_LedCount = std::clamp(count, 1, kMouseLedMax);
        return m_LedCount;
    }
    // The order is three letters; the value is read with room for seven.
    std::wstring order =
        win::GetPrivateProfileString(L"Init", L"RGBLED", L"", dockFolder / "Config" / "Config.ini");
    order = order.substr(0, 7);
    m_ColourOrder = order.empty() ? DuiLib::CDuiString(L"RGB") : DuiLib::CDuiString(order);
    return m_LedCount;
}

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
    for (int i = 0; i < 6; ++i) {
        m_Second[3 * i] = m_Red[i];
        m_Second[3 * i + 1] = m_Green[i];
        m_Second[3 * i + 2] = m_Blue[i];
    }
    m_InvBrightness = 7 - settings.brightnessvalue;
    m_SpeedCode = settings.frequencyvalue - 1;
    m_Direction = settings.directionsel;
    m_DirectionCode = m_Direction == 0 ? 1 : m_Direction == 1 ? 0 : m_Direction;
    m_EffectLength = settings.led_num;
    m_ColourChoice = settings.colsel_ < 0 ? 0 : settings.colsel_ + 1;
    m_Word1 = m_Word2 = m_Word3 = kFullWord;
}

void PublicLedApply::ApplyAll(FindDev devices, PublicLedConfigData settings) {
    DeriveFields(settings);
    if (m_WriteToMemory) {
        for (const DevEntry& entry : devices.m_QorDeive) {
            if (entry.Exist != 1 || !hid::IsValid(entry.hDevWr))
                continue;
            m_DevName = entry.DevName;
            bool written = true;
            switch (entry.DevType) {
            case kDevKindMouse:
                written = WriteMouse(entry, settings);
                break;
            case kDevKindKeyboard:
                written = WriteKeyboard(entry, settings);
                break;
            case kDevKindPad:
                written = WritePad(entry, settings);
                break;
            default:
                break;
            }
            if (!written)
                win::OutputDebugString(L"shared lighting: " + entry.DevName.str() +
                                       L" refused a register write; its other writes were skipped\n");
        }
    }
    for (const DevEntry& entry : devices.m_QorDeive) {
        if (entry.Exist == 1 && hid::IsValid(entry.hDevWr))
            SendLiveFrames(entry, settings.curselmode);
    }
}

// ---- persistent phase ----

bool PublicLedApply::WriteRuns(hid::Handle handle, const RegisterImage& image, int writeEnd) {
    for (const RegisterRun& run : CutRegisterRuns(image, writeEnd, kSharedRunMax)) {
        if (m_FindDev.WriteBlock(handle, run.address, run.bytes.data(), static_cast<int>(run.bytes.size())) !=
            1)
            return false;
    }
    return true;
}

bool PublicLedApply::WriteIdentity(const DevEntry& entry, int address) {
    // The ids written back are the ones just read from this very device.
    if (!m_FindDev.GetDevIdentity(entry.hDevWr, m_Pid, m_Vid))
        return true;
    return m_FindDev.WriteDevIdentity(entry.hDevWr, address, m_DevName, m_Pid, m_Vid) == 1;
}

bool PublicLedApply::WriteMouse(const DevEntry& entry, const PublicLedConfigData& settings) {
    const hid::Handle handle = entry.hDevWr;
    hid::DeviceLock lock(handle);
    if (const auto folder = DockFolder("./res/MouseDock/", entry))
        ReadLedNum(*folder, kDevKindMouse);
    else
        m_LedCount = kSharedMouseLedDefault;

    // A mode outside the table keeps the previous code.
    if (settings.curselmode >= 0 && settings.curselmode < kPublicLedModeCount)
        m_MouseModeCode = kMouseModeCodes[static_cast<std::size_t>(settings.curselmode)];
    const std::uint8_t code = m_MouseModeCode;
    if (code == 2) {
        // Breathing: the chosen colour goes into the slot the mouse reports
        // as its current one.
        std::uint8_t block[8] = {};
        if (m_FindDev.ReadBlock(handle, block) == 1) {
            const int slot = block[0] & 7;
            const int chosen = settings.colsel_;
            if (slot <= 5 && chosen >= 0 && chosen < kPublicLedColourSlots) {
                m_Second[3 * slot] = m_Red[chosen];
                m_Second[3 * slot + 1] = m_Green[chosen];
                m_Second[3 * slot + 2] = m_Blue[chosen];
            }
        }
    }
    if (code <= 11) {
        m_MouseValue = code;
        m_MouseSpeed = static_cast<std::uint8_t>(m_SpeedCode);
    } else {
        m_MouseSpeed = 7;
    }
    m_MouseFlag = 0;

    if (!WriteRuns(handle, BuildMouseImage(), kSharedMouseWriteEnd))
        return false;
    return WriteIdentity(entry, kSharedMouseNameAddress);
}

void PublicLedApply::ChooseDockModeCode(int sharedMode) {
    if (sharedMode >= 0 && sharedMode < kPublicLedModeCount)
        m_KbModeCode = kDockModeCodes[static_cast<std::size_t>(sharedMode)];
    if (m_KbModeCode != 2)
        m_ColourChoice = 0;
}

bool PublicLedApply::WriteKeyboard(const DevEntry& entry, const PublicLedConfigData& settings) {
    m_Word1 = m_Word2 = m_Word3 = kKeyboardWord;
    if (const auto folder = DockFolder("./res/KeyboardDock/", entry))
        ReadLedNum(*folder, kDevKindKeyboard);
    else
        m_ColourOrder = L"RGB";
    ChooseDockModeCode(settings.curselmode);
    return WriteDockImage(entry);
}

bool PublicLedApply::WritePad(const DevEntry& entry, const PublicLedConfigData& settings) {
    m_ColourOrder = L"RGB";
    ChooseDockModeCode(settings.curselmode);
    return WriteDockImage(entry);
}

bool PublicLedApply::WriteDockImage(const DevEntry& entry) {
    hid::DeviceLock lock(entry.hDevWr);
    if (!WriteRuns(entry.hDevWr, BuildDockImage(), kSharedDockWriteEnd))
        return false;
    return WriteIdentity(entry, kSharedDockNameAddress);
}
