#include "multidevice/SharedLightingWriters.h"

#include <optional>

#include "device/DeviceCatalogue.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"

namespace {

// The three 12-bit words of the keyboard-and-pad image, by kind: the pad's
// are those of the pad's own writer.
constexpr int kKeyboardWord = 251;
constexpr int kPadWord = 4095;

// "<dock root><DevFolder>" when the entry's folder is one plain name.
std::optional<std::filesystem::path> DockFolder(const char* root, const DevEntry& entry) {
    const std::wstring& folder = entry.DevFolder.str();
    if (folder.empty() || !IsSinglePathComponent(folder))
        return std::nullopt;
    return win::ProgramPath(root) / win::WideToUtf8(folder);
}

// What every kind's part shares: the synchronisation it belongs to, the
// device, the ids read from it and the name check at the kind's address.
class SharedWriter : public DeviceWriter {
public:
    SharedWriter(PublicLedApply& apply, const DevEntry& entry, const PublicLedConfigData& settings,
                 int nameAddress)
        : m_Apply(apply), m_Entry(entry), m_Settings(settings), m_NameAddress(nameAddress) {}

    DeviceKind Kind() const override { return m_Entry.DevType; }

    // The ids written back are the ones read from this very device; the
    // name check is skipped when they cannot be read.
    std::optional<IdentityAfterImage> IdentityToWrite() const override {
        return IdentityAfterImage{IdentityRule{m_NameAddress, false, false, nullptr}, m_Apply.m_DevName,
                                  m_Apply.m_Pid, m_Apply.m_Vid, m_IdentityRead};
    }

protected:
    void ReadIds(FindDev& channel, hid::Handle handle) {
        m_IdentityRead = static_cast<bool>(channel.GetDevIdentity(handle, m_Apply.m_Pid, m_Apply.m_Vid));
    }
    // The lighting registers are written without a save.
    static BuiltImage Unsaved(RegisterImage image, int writeEnd) {
        BuiltImage built;
        built.transfer = {std::move(image), writeEnd, kSharedRunMax, false};
        return built;
    }

    PublicLedApply& m_Apply;
    const DevEntry& m_Entry;
    const PublicLedConfigData& m_Settings;

private:
    int m_NameAddress;
    bool m_IdentityRead = false;
};

class SharedMouseWriter : public SharedWriter {
public:
    SharedMouseWriter(PublicLedApply& apply, const DevEntry& entry, const PublicLedConfigData& settings)
        : SharedWriter(apply, entry, settings, kSharedMouseNameAddress) {}

    // The mode code, and for breathing the slot the mouse reports as its
    // current one.
    ApplyResult ReadIdentity(FindDev& channel, hid::Handle handle) override {
        m_Apply.ChooseMouseModeCode(m_Settings.curselmode);
        // This mouse's levels: the breathing slot of the mouse before it is
        // not this one's.
        m_Apply.CopySecondSet();
        if (m_Apply.m_MouseModeCode == 2) {
            std::uint8_t block[8] = {};
            if (channel.ReadBlock(handle, block))
                m_Apply.TakeBreathingSlot(block, m_Settings.colsel_);
        }
        ReadIds(channel, handle);
        return ApplyResult::Written;
    }

    BuiltImage BuildImage() override {
        if (const auto folder = DockFolder("./res/MouseDock/", m_Entry))
            m_Apply.ReadLedNum(*folder, DeviceKind::Mouse);
        else
            m_Apply.m_LedCount = kSharedMouseLedDefault;
        m_Apply.DeriveMouseValues();
        return Unsaved(m_Apply.BuildMouseImage(), kSharedMouseWriteEnd);
    }

    bool SendLiveFrames(FindDev&, hid::Handle handle) override {
        return m_Apply.SendMouseFrames(handle, m_Settings.curselmode);
    }
};

// Keyboards and pads share one image and one set of frames.
class SharedDockWriter : public SharedWriter {
public:
    SharedDockWriter(PublicLedApply& apply, const DevEntry& entry, const PublicLedConfigData& settings)
        : SharedWriter(apply, entry, settings, kSharedDockNameAddress) {}

    // A keyboard's lighting registers follow its register base, read the
    // way its own writer reads it: without it nothing is written there.
    ApplyResult ReadIdentity(FindDev& channel, hid::Handle handle) override {
        ReadIds(channel, handle);
        if (m_Entry.DevType == DeviceKind::Keyboard) {
            const auto base = channel.ReadFeatureWord(handle);
            if (!base)
                return ApplyResult::DeviceRefused;
            m_Shift = *base - kSharedDockImageBase;
        }
        return ApplyResult::Written;
    }

    BuiltImage BuildImage() override {
        BuiltImage built = BuildAtDockBase();
        if (m_Shift != 0) {
            RegisterImage shifted;
            for (const auto& [address, value] : built.transfer.image)
                shifted.Put(address + m_Shift, value);
            built.transfer.image = std::move(shifted);
            built.transfer.writeEnd += m_Shift;
        }
        return built;
    }

    bool SendLiveFrames(FindDev&, hid::Handle handle) override { return m_Apply.SendDockFrames(handle); }

private:
    // The image as a pad (and a keyboard of base 280) holds it.
    BuiltImage BuildAtDockBase() {
        // Each device gets the words of its own kind: a pad listed after a
        // keyboard is written as a pad alone is.
        if (m_Entry.DevType == DeviceKind::Keyboard) {
            m_Apply.m_Word1 = m_Apply.m_Word2 = m_Apply.m_Word3 = kKeyboardWord;
            if (const auto folder = DockFolder("./res/KeyboardDock/", m_Entry))
                m_Apply.ReadLedNum(*folder, DeviceKind::Keyboard);
            else
                m_Apply.m_ColourOrder = L"RGB";
        } else {
            m_Apply.m_Word1 = m_Apply.m_Word2 = m_Apply.m_Word3 = kPadWord;
            m_Apply.m_ColourOrder = L"RGB";
        }
        m_Apply.ChooseDockModeCode(m_Settings.curselmode);
        return Unsaved(m_Apply.BuildDockImage(), kSharedDockWriteEnd);
    }

    int m_Shift = 0; // keyboard base - kSharedDockImageBase
};

template <class Writer>
std::unique_ptr<DeviceWriter> Make(PublicLedApply& apply, const DevEntry& entry,
                                   const PublicLedConfigData& settings) {
    return std::make_unique<Writer>(apply, entry, settings);
}

using WriterFactory = std::unique_ptr<DeviceWriter> (*)(PublicLedApply&, const DevEntry&,
                                                        const PublicLedConfigData&);

struct KindWriter {
    DeviceKind kind;
    WriterFactory make;
};

constexpr KindWriter kWriters[] = {
    {DeviceKind::Mouse, &Make<SharedMouseWriter>},
    {DeviceKind::Keyboard, &Make<SharedDockWriter>},
    {DeviceKind::Pad, &Make<SharedDockWriter>},
};

} // namespace

std::unique_ptr<DeviceWriter> MakeSharedLightingWriter(PublicLedApply& apply, const DevEntry& entry,
                                                       const PublicLedConfigData& settings) {
    for (const KindWriter& writer : kWriters)
        if (writer.kind == entry.DevType)
            return writer.make(apply, entry, settings);
    return nullptr;
}

std::filesystem::path PageSettingsFileOf(const DevEntry& entry) {
    const auto inDock = [&entry](const char* root, const char* file) {
        const auto folder = DockFolder(root, entry);
        return folder ? *folder / "Config" / file : std::filesystem::path();
    };
    switch (entry.DevType) {
    case DeviceKind::Mouse:
        return inDock("./res/MouseDock/", "MouseConfig.json");
    case DeviceKind::Keyboard:
        return inDock("./res/KeyboardDock/", "KBconfig.json");
    case DeviceKind::Pad:
        return inDock("./res/PadDock/", "Padconfig.json");
    default:
        return {};
    }
}
