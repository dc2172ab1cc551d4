// Exchange files the user imports: a macro group (plain, legacy .dat and
// password-protected, both as the protected file itself and as the text a
// protected file holds), a keyboard's and a pad's settings. Each goes
// through the import the page runs (the file dialog answered with it) and,
// where the import put it in place, the page's reload.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "keyboard/KBConfigData.h"
#include "keyboard/ui/KBConfigExchange.h"
#include "macro/MacroPrompts.h"
#include "macro/MacroStore.h"
#include "macro/PasswordDecryptor.h"
#include "multidevice/PadConfigData.h"
#include "multidevice/ui/PadConfigExchange.h"
#include "platform/dui/UIlib.h"
#include "platform/win/Text.h"

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

namespace fuzztargets {

namespace {

constexpr const char* kPassword = "fuzz";

// A configuration of one group with one macro, for the import to add to.
constexpr const char* kConfiguration = R"({"MacroGrpInfo": [{"GrpGuid": "11111111-2222-3333-4444-555555555555",
  "GrpName": [65], "bEncrypt": 0, "MacroInfo": []}]})";

// The password window: tries the one password with the real decryptor.
class PasswordPrompts : public MacroPrompts {
public:
    int Show(const MacroPrompt&) override { return 0; }
    std::optional<std::string> DecryptWithPassword(const std::filesystem::path& file) override {
        PasswordDecryptor decryptor;
        std::string plain;
        if (decryptor.DecryptFile(file, plain, kPassword))
            return plain;
        return std::nullopt;
    }
};

// The text as a protected file holds it: IV, then AES-256-CBC under the
// password's key.
std::string Encrypt(std::string_view plain) {
    unsigned char key[32];
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha256(), nullptr, reinterpret_cast<const unsigned char*>(kPassword),
                   4, 1, key, nullptr);
    const unsigned char iv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::string out(reinterpret_cast<const char*>(iv), sizeof iv);
    std::vector<unsigned char> buffer(plain.size() + 32);
    int n = 0;
    int last = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(context, buffer.data(), &n, reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, buffer.data() + n, &last);
    EVP_CIPHER_CTX_free(context);
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n + last));
    return out;
}

void Answer(const std::filesystem::path& file) {
    FuzzHost().QueueFileDialogAnswer(WidePath(file).str());
}

enum class MacroImport { Plain, Legacy, Protected };

void MacroGroup(const std::string& name, std::string_view bytes, MacroImport kind) {
    WriteScratch("res/MacroDock/MacroData/macroConfig.json", kConfiguration);
    const auto file = WriteScratch(name, bytes);
    const InScratch here;
    MacroStore store{EditionProfile::Of(CurrentEdition())};
    store.m_Prompts = std::make_shared<PasswordPrompts>();
    store.LoadMacroConfig();
    Answer(file);
    const std::optional<int> index =
        kind == MacroImport::Protected ? store.ImportEncryptedMacroGroup(1) : store.ImportMacroGroup(1);
    // The editor lists the new group's steps.
    if (index && static_cast<std::size_t>(*index) < store.m_MacroGroups.size()) {
        const auto& macros = store.m_MacroGroups[static_cast<std::size_t>(*index)].Macros;
        for (std::size_t m = 0; m < macros.size() && m < 4; ++m) {
            const MacroInfo& macro = store.SelectMacro(*index, static_cast<int>(m));
            for (int s = 0; s < macro.MacData.num && s < kMacroMaxSteps; ++s)
                store.FormatStepText(s);
        }
    }
}

ExchangeTexts Texts() {
    ExchangeTexts texts;
    texts.error = L"Error";
    texts.importErr = L"ImportErr";
    texts.exportErr = L"ExportErr";
    return texts;
}

// The keyboard "K" ([75]): its settings file replaced by the import, then
// read as the page does.
void KeyboardSettings(std::string_view bytes) {
    const std::filesystem::path dock = ScratchFolder() / "Dock";
    WriteScratch("Dock/Config/KBconfig.json", "{}");
    Answer(WriteScratch("in.KB.Config", bytes));
    if (ImportKBConfig(Texts(), nullptr, WidePath(dock / "Config" / "KBconfig.json"), L"K") != 1)
        return;
    KBConfigData config;
    config.InitMacroCodes();
    config.ReadKeyMapIni(WidePath(dock));
    config.InitKeyTable();
    config.ReadKeyJson(WidePath(dock));
    config.AssignKeyPositions();
    config.ReadFnIni(WidePath(dock));
    config.SetFnDefaults();
    config.ApplyFnDefaultValues();
    config.ReadOtherKeyJson(WidePath(dock));
    config.ReadMainLedJson(WidePath(dock / "Config" / "KBconfig.json"));
    KBConfigData other;
    other.LoadKBConfigJson(WidePath(dock));
}

// The pad "P" ([80]): its settings file replaced by the import, then read.
void PadSettings(std::string_view bytes) {
    const auto target = WriteScratch("Padconfig.json", "{}");
    Answer(WriteScratch("in.Light.Config", bytes));
    if (!ImportPadConfig(Texts(), nullptr, WidePath(target), L"P"))
        return;
    PadConfigData pad;
    pad.LoadPadConfig(target);
    (void)pad.SavePadConfig(target);
}

} // namespace

int ExchangeFiles(const std::uint8_t* data, std::size_t size) {
    FuzzHost();
    DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide(ScratchFolder().string() + "/").c_str());
    const Input input = SplitInput(data, size);
    switch (input.choice % 6) {
    case 0:
        MacroGroup("in.Macro.Config", input.file, MacroImport::Plain);
        break;
    case 1:
        MacroGroup("in.dat", input.file, MacroImport::Legacy);
        break;
    case 2:
        MacroGroup("in.Macro.Config.Encrypt", input.file, MacroImport::Protected);
        break;
    case 3:
        MacroGroup("in.Macro.Config.Encrypt", Encrypt(input.file), MacroImport::Protected);
        break;
    case 4:
        KeyboardSettings(input.file);
        break;
    default:
        PadSettings(input.file);
        break;
    }
    CloseWindows();
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
