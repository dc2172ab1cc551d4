// Both programs' macro stores in one process: a store follows the profile
// it was made with, never the process's edition (which stays Brisling's
// here), so the same operations give each program's outcome side by side.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "MacroTestSupport.h"
#include "core/Edition.h"
#include "platform/win/Desktop.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

namespace storeprofilestest {
namespace {

using macrotest::DatFile;
using macrotest::DialogAnswers;
using macrotest::kConfigFile;
using macrotest::Record;
using macrotest::RecordingPrompts;
using nlohmann::json;

// A move step, code 246. In both profiles each move raises numXY, and the rows below reach its
// limit at 50.
MacroStepInput Move() {
    return {246, L"[\u2192]:1,[\u2191]:1", 6, 5};
}
// A delay step. In Brisling's store it still raises numXY: 25 moves and 25 delays give 50. In
// Wrenfold's store it does not, and the same steps give 25.
MacroStepInput Delay() {
    return {253, L"", 0, 5};
}

// One program's store in a program folder of its own, on an empty
// configuration, its file dialogs answered in order.
class ProgramStore {
public:
    // The order matters here. The empty configuration is written before LoadMacroConfig reads it,
    // and the dialogs and prompts are installed before any operation can ask for them. The rules
    // come from the profile argument, not from the process's edition.
    explicit ProgramStore(const EditionProfile& profile) : store(profile) {
        dir.Write(kConfigFile, "{}");
        win::SetDesktopServices(dialogs);
        store.m_Prompts = prompts;
        // Fixed texts, so that StepsAndPrompt can report the program's own refusal as "Too many
        // moves".
        store.m_strTip = L"Tip";
        store.m_strXYWarn = L"Too many moves";
        store.m_strMessageOK = L"OK";
        store.m_strMessageCancel = L"Cancel";
        EXPECT_TRUE(store.LoadMacroConfig());
    }
    // Uninstalls the dialog answers so that the next store installs its own on a clear slot.
    ~ProgramStore() { win::SetDesktopServices(nullptr); }
    // A copy would install and later clear the same process-wide desktop services a second time.
    ProgramStore(const ProgramStore&) = delete;
    ProgramStore& operator=(const ProgramStore&) = delete;

    // Outcomes are judged by what the store wrote to the program folder, not by its records in
    // memory.
    json File() const { return json::parse(testsupport::ScopedTempDir::Read(dir.path() / kConfigFile)); }
    // A group "G" with one empty macro, selected for the step operations.
    void NewMacro() {
        // An ASSERT failing here returns from NewMacro only, so the row's lambda goes on and its
        // outcome string shows the failure.
        ASSERT_TRUE(store.NewGroup(-1, L"G"));
        ASSERT_TRUE(store.NewMacro(0, -1, L"M"));
        store.SelectMacro(0, 0);
    }
    // The saved steps of that macro, and the first prompt shown.
    std::string StepsAndPrompt() const {
        // The first macro of the first group, which is the one NewMacro made.
        const json data = File()["MacroGrpInfo"][0]["MacroInfo"][0]["macData"];
        std::string text = "steps " + data["num"].dump() + ", numXY " + data["numXY"].dump();
        // Only the first prompt is reported. Its kind tells the system box from the program's own
        // box.
        if (!prompts->shown.empty()) {
            const MacroPrompt& shown = prompts->shown.front();
            text += shown.kind == MacroPromptKind::SystemBox ? "; system box \"" : "; program's box \"";
            text += win::WideToUtf8(macrotest::Str(shown.text)) + "\"";
        }
        return text;
    }

    testsupport::ScopedTempDir dir{true}; // before the store: it names the program folder
    std::shared_ptr<DialogAnswers> dialogs = std::make_shared<DialogAnswers>();
    std::shared_ptr<RecordingPrompts> prompts = std::make_shared<RecordingPrompts>();
    MacroStore store;
};

} // namespace

// Each row runs on a fresh store for each profile, so nothing one profile does can reach the
// other's outcome.
TEST(MacroStoreProfiles, EachProgramsStoreKeepsItsOwnRulesInOneProcess) {
    struct Row {
        const char* what;
        std::function<std::string(ProgramStore&)> outcome;
        std::string brisling;
        std::string wrenfold;
    };
    const Row rows[] = {
        {"a new group after a marked legacy file was read",
         [](ProgramStore& p) -> std::string {
             // A legacy file carrying the marker and no records. Only Brisling's store then writes
             // bEncrypt on each new group.
             const auto file = p.dir.Write("marked.dat", DatFile("MacMd5", 0, {}));
             EXPECT_TRUE(p.store.ParseDatMacros(DuiLib::CDuiString(file.wstring())));
             EXPECT_TRUE(p.store.NewGroup(-1, L"New"));
             const json group = p.File()["MacroGrpInfo"][0];
             return group.contains("bEncrypt") ? "bEncrypt " + group["bEncrypt"].dump() : "no bEncrypt";
         },
         "bEncrypt 1", "no bEncrypt"},
        {"a legacy file whose second record has 51 moves, imported",
         [](ProgramStore& p) -> std::string {
             Record key, moves;
             // The first record holds one step. The second holds 51 move steps, one more than the
             // limit. Brisling's store saves only the first macro, while Wrenfold's saves both.
             key.Set(63, 1).Step(0, 1, 'A', 0, 0, 20);
             moves.Set(63, 51);
             for (int s = 0; s < 51; ++s)
                 moves.Step(s, 3, 246, 1, 1, 10);
             const auto file = p.dir.Write("Moves.dat", DatFile("", 2, {key.Text(), moves.Text()}, 3));
             // The file dialog's answer is this file's path, so ImportMacroGroup opens it.
             p.dialogs->answers = {win::Utf8ToWide(file.string())};
             // An empty optional means the import was refused. Otherwise it holds the new group's
             // index.
             const std::optional<int> index = p.store.ImportMacroGroup(0);
             if (!index)
                 return "refused";
             return "macros saved " + std::to_string(p.File()["MacroGrpInfo"][*index]["MacroInfo"].size());
         },
         "macros saved 1", "macros saved 2"},
        {"a delay step after 25 moves and 25 delays",
         [](ProgramStore& p) -> std::string {
             p.NewMacro();
             for (int i = 0; i < 25; ++i) {
                 EXPECT_TRUE(p.store.InsertStep(0, 0, 0, Move()));
                 EXPECT_TRUE(p.store.InsertStep(0, 0, 0, Delay()));
             }
             // In Brisling's store numXY is already 50 at this point, so this delay is refused.
             const bool inserted = p.store.InsertStep(0, 0, 0, Delay());
             // A refusal must show a prompt, and a successful insert must show none.
             EXPECT_EQ(inserted, p.prompts->shown.empty()); // a refusal says why
             return p.StepsAndPrompt();
         },
         "steps 50, numXY 50; program's box \"Too many moves\"", "steps 51, numXY 25"},
        {"a 51st move step",
         [](ProgramStore& p) -> std::string {
             p.NewMacro();
             for (int i = 0; i < 50; ++i)
                 EXPECT_TRUE(p.store.InsertStep(0, 0, 0, Move()));
             // Both profiles refuse the 51st move. They differ only in which box says so.
             EXPECT_FALSE(p.store.InsertStep(0, 0, 0, Move()));
             return p.StepsAndPrompt();
         },
         "steps 50, numXY 50; program's box \"Too many moves\"",
         "steps 50, numXY 50; system box \"  MAC_XY_MAX -  More than limit!\""},
    };
    // Each profile's store lives in its own block. The first store's destructor therefore clears
    // the desktop services before the second store's constructor installs its own.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            ProgramStore brisling(testsupport::BrislingProfile());
            EXPECT_EQ(row.outcome(brisling), row.brisling);
        }
        {
            ProgramStore wrenfold(testsupport::WrenfoldProfile());
            EXPECT_EQ(row.outcome(wrenfold), row.wrenfold);
        }
    }
    // Building a store with Wrenfold's profile leaves the process's edition as it was.
    EXPECT_EQ(CurrentEdition(), Edition::Brisling);
}

} // namespace storeprofilestest
