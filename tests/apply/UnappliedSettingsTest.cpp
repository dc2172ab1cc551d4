// The one rule every page keeps between its settings file, its device and
// what it shows around an Apply: a file marked before it takes settings the
// device lacks and unmarked only by a complete write of what it holds; a
// failed save told with its cause and what became of the device; a device
// left as it was when nothing could record that it holds what the file does
// not. The save and the write are stand-ins; the box is the real one, on the
// headless host.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "apply/UnappliedSettings.h"
#include "core/UnappliedMark.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedTempDir.h"
#include "uikit/Language.h"

namespace {

namespace fs = std::filesystem;

class UnappliedSettingsTest : public ::testing::Test {
protected:
    UnappliedSettingsTest() {
        host = DuiLib::CHeadlessHost::Install(false);
        DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide(std::string(SOURCE_ROOT) + "/res/").c_str());
        CurrentLanguage() = LanguageTexts::Load(fs::path(SOURCE_ROOT) / "res/Language/lan_en.ini");
        fs::create_directories(dir.path() / "Config");
    }
    ~UnappliedSettingsTest() override {
        for (win::HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
        DuiLib::SetUIHost(nullptr);
    }
    // The text of the box the rule showed, which is then closed ("" when none).
    std::wstring TakeBox() {
        host->RunUntilIdle();
        const win::HWND box = win::FindWindow(L"MsgWnd", L"msgwnd");
        if (!box)
            return L"";
        DuiLib::CPaintManagerUI* pm = DuiLib::FindPaintManager(box);
        DuiLib::CControlUI* text = pm ? pm->FindControl(L"MessageText") : nullptr;
        std::wstring shown = text ? text->GetText().str() : L"<no text>";
        win::DestroyWindow(box);
        host->RunUntilIdle();
        return shown;
    }
    // The box of an outcome: the file as it lies in the program folder, the
    // cause and the device.
    static std::wstring Expected(const wchar_t* key, const wchar_t* file, const wchar_t* cause,
                                 const wchar_t* device) {
        return FillText(LanguageText(L"OthersUI", key).str(), {file, cause, device});
    }

    testsupport::ScopedTempDir dir{true}; // the program folder
    std::shared_ptr<DuiLib::CHeadlessHost> host;
};

// One Apply, by what the save and the write do.
struct ApplyCase {
    const char* what;
    bool fileChanges;
    bool markable; // the mark can be made beside the file
    bool saved;
    ApplyResult written;
    // what follows
    bool writeRuns;
    bool markedAfter;
    bool hintAfter;
    const wchar_t* box; // [OthersUI] key of the box, null: none
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const ApplyCase& c, std::ostream* os) {
    *os << c.what;
}

class UnappliedApplyTable : public UnappliedSettingsTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(UnappliedApplyTable, TheFileTheDeviceAndThePageAgreeOrThePageSaysSo) {
    const ApplyCase& c = GetParam();
    // A mark cannot be made beside a file whose folder is gone.
    const fs::path file = dir.path() / (c.markable ? "Config" : "Gone") / "KBconfig.json";
    UnappliedSettings state(L"label_KB_Unapplied");
    state.ShowFile(file);
    ASSERT_FALSE(state.HintShown());

    bool markedWhileWriting = false;
    int writes = 0;
    UnappliedSettings::Steps steps;
    steps.fileChanges = c.fileChanges;
    steps.save = [&](std::string* error) {
        if (!c.saved)
            *error = "cannot write " + file.string() + ".tmp: No space left on device";
        return c.saved;
    };
    steps.write = [&] {
        ++writes;
        markedWhileWriting = IsMarkedUnapplied(file);
        return c.written;
    };
    steps.box.deviceName = L"LT1";
    const std::optional<ApplyResult> result = state.SaveAndWrite(steps);

    EXPECT_EQ(writes, c.writeRuns ? 1 : 0);
    EXPECT_EQ(result.has_value(), c.writeRuns);
    if (c.writeRuns) {
        EXPECT_TRUE(markedWhileWriting) << "a program ended during the write would find no mark";
    }
    EXPECT_EQ(IsMarkedUnapplied(file), c.markedAfter);
    EXPECT_EQ(state.HintShown(), c.hintAfter);
    EXPECT_EQ(TakeBox(), c.box ? Expected(c.box, c.markable ? L"Config/KBconfig.json" : L"Gone/KBconfig.json",
                                          L"No space left on device", L"LT1")
                               : L"");

    // The next start: the page shows the file and says what its mark says.
    UnappliedSettings next(L"label_KB_Unapplied");
    next.ShowFile(file);
    EXPECT_EQ(next.HintShown(), c.markedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, UnappliedApplyTable,
    ::testing::Values(ApplyCase{"saved and written", true, true, true, ApplyResult::Written, true, false,
                                false, nullptr},
                      ApplyCase{"unchanged and written", false, true, true, ApplyResult::Written, true, false,
                                false, nullptr},
                      ApplyCase{"saved, the device refused", true, true, true, ApplyResult::DeviceRefused,
                                true, true, true, nullptr},
                      ApplyCase{"unchanged, the device refused", false, true, true,
                                ApplyResult::DeviceRefused, true, true, true, nullptr},
                      // The device takes what the file could not keep: the mark stays for
                      // the next start, the page shows what the device holds.
                      ApplyCase{"not saved, written", true, true, false, ApplyResult::Written, true, true,
                                false, L"settings_not_saved_written"},
                      ApplyCase{"not saved, the device refused", true, true, false, ApplyResult::SaveRefused,
                                true, true, true, L"settings_file_not_saved"},
                      // Nothing could say the device holds what the file does not: the
                      // device keeps what the file holds, and the page says it lacks the
                      // page's settings.
                      ApplyCase{"not saved, no mark", true, false, false, ApplyResult::Written, false, false,
                                true, L"settings_not_saved_not_written"}),
    [](const auto& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// An Apply that cannot start (another runs) writes nothing and marks
// nothing for settings the file already holds; a change marked before and
// then dropped (a cancelled import) leaves the file as unmarked as before,
// or as marked.
TEST_F(UnappliedSettingsTest, AWriteThatDoesNotStartAndADroppedChangeLeaveTheMarkAsItWas) {
    const fs::path file = dir.path() / "Config" / "Padconfig.json";
    UnappliedSettings state(L"label_Pad_Unapplied");
    state.ShowFile(file);
    int writes = 0;
    EXPECT_FALSE(state.Write([] { return false; }, [&] { return ++writes, ApplyResult::Written; }, nullptr));
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(IsMarkedUnapplied(file));

    state.MarkBeforeChange();
    EXPECT_TRUE(state.HintShown());
    state.ChangeDropped();
    EXPECT_FALSE(IsMarkedUnapplied(file));
    EXPECT_FALSE(state.HintShown());

    ASSERT_TRUE(MarkUnapplied(file));
    state.MarkBeforeChange();
    state.ChangeDropped();
    EXPECT_TRUE(IsMarkedUnapplied(file));
    EXPECT_TRUE(state.HintShown());
}

// A write of the device by another page (the shared lighting) marks the
// file unfinished for its length: the page says so while the mark stands,
// also a page that knew what its device held from a write of its own; a
// complete write of that kind, or of the page, ends it, and the page says
// again what it said before.
TEST_F(UnappliedSettingsTest, AWriteOfAnotherPageIsSaidUntilOneEndsComplete) {
    const fs::path file = dir.path() / "Config" / "Padconfig.json";
    UnappliedSettings state(L"label_Pad_Unapplied");
    state.ShowFile(file);
    // The page's save fails, its write goes through: the device holds what
    // the page shows, the file stays marked behind it.
    UnappliedSettings::Steps steps;
    steps.save = [](std::string* error) { return *error = "cannot write: No space left on device", false; };
    steps.write = [] { return ApplyResult::Written; };
    ASSERT_TRUE(state.SaveAndWrite(steps));
    TakeBox();
    ASSERT_TRUE(IsMarkedUnapplied(file));
    EXPECT_FALSE(state.HintShown());

    {
        DeviceWriteMark other(file);
        EXPECT_TRUE(IsMarkedUnfinished(file));
        EXPECT_TRUE(state.HintShown()) << "another write came since the page's own";
    } // not completed: the mark stays
    EXPECT_TRUE(IsMarkedUnfinished(file));
    EXPECT_TRUE(state.HintShown());
    {
        DeviceWriteMark other(file);
        other.Complete();
    }
    EXPECT_FALSE(IsMarkedUnfinished(file));
    EXPECT_TRUE(IsMarkedUnapplied(file)) << "the file is still behind the device's own settings";
    EXPECT_FALSE(state.HintShown()) << "the device holds what the page wrote";

    // A file that was not behind: an unfinished write is said, the page's
    // own complete write ends it.
    const fs::path keyboard = dir.path() / "Config" / "KBconfig.json";
    { DeviceWriteMark interrupted(keyboard); }
    UnappliedSettings page(L"label_KB_Unapplied");
    page.ShowFile(keyboard);
    EXPECT_TRUE(page.HintShown());
    ASSERT_TRUE(page.Write(nullptr, [] { return ApplyResult::Written; }, nullptr));
    EXPECT_FALSE(IsMarkedUnfinished(keyboard));
    EXPECT_FALSE(IsMarkedUnapplied(keyboard));
    EXPECT_FALSE(page.HintShown());
}

// Edits saved as the page is left: a save that fails leaves the file and
// its mark as they were and names the file; the page says the device lacks
// what it shows.
TEST_F(UnappliedSettingsTest, EditsNotSavedLeaveTheFileAndItsMarkAsTheyWere) {
    for (const bool markedBefore : {false, true}) {
        SCOPED_TRACE(markedBefore ? "marked before" : "not marked before");
        const fs::path file = dir.path() / "Config" / (markedBefore ? "MouseConfig.json" : "KBconfig.json");
        if (markedBefore) {
            ASSERT_TRUE(MarkUnapplied(file));
        }
        UnappliedSettings state(L"label_KB_Unapplied");
        state.ShowFile(file);
        bool markedWhileSaving = false;
        UnappliedSettings::SaveFailureBox box;
        EXPECT_FALSE(state.SaveEdits(
            [&](std::string* error) {
                markedWhileSaving = IsMarkedUnapplied(file);
                *error = "cannot write " + file.string() + ".tmp: No space left on device";
                return false;
            },
            true, box));
        EXPECT_TRUE(markedWhileSaving);
        EXPECT_EQ(IsMarkedUnapplied(file), markedBefore);
        EXPECT_TRUE(state.HintShown());
        EXPECT_EQ(TakeBox(), Expected(L"settings_file_not_saved", (L"Config/" + file.filename().wstring()).c_str(),
                                      L"No space left on device", L""));
    }
    const fs::path file = dir.path() / "Config" / "Padconfig.json";
    UnappliedSettings state(L"label_Pad_Unapplied");
    state.ShowFile(file);
    EXPECT_TRUE(state.SaveEdits([](std::string*) { return true; }, true, {}));
    EXPECT_TRUE(IsMarkedUnapplied(file)) << "the file holds what the device was not given";
    EXPECT_EQ(TakeBox(), L"");
}

// Every box of a save that failed names the file, its cause and what became
// of the device, in each language the program ships.
class SaveFailureBoxTexts : public UnappliedSettingsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaveFailureBoxTexts, NameTheFileTheCauseAndTheDevice) {
    CurrentLanguage() = LanguageTexts::Load(fs::path(SOURCE_ROOT) / "res/Language" / GetParam());
    const std::wstring cause = LanguageText(L"OthersUI", L"file_error_no_space").str();
    ASSERT_FALSE(cause.empty());
    for (const SaveFailureOutcome outcome :
         {SaveFailureOutcome::NotWritten, SaveFailureOutcome::Written, SaveFailureOutcome::SaveOnly}) {
        UnappliedSettings::SaveFailureBox box;
        box.deviceName = L"MAT1";
        box.file = dir.path() / "res" / "PadDock" / "DemoPad" / "Config" / "Padconfig.json";
        TellSaveFailure(box, "cannot write " + box.file.string() + ".tmp: No space left on device", outcome);
        const std::wstring told = TakeBox();
        const std::wstring file = L"res/PadDock/DemoPad/Config/Padconfig.json";
        EXPECT_NE(told.find(file), std::wstring::npos) << win::WideToUtf8(told);
        EXPECT_NE(told.find(cause, told.find(file) + file.size()), std::wstring::npos) << win::WideToUtf8(told);
        EXPECT_EQ(told.find(L"%s"), std::wstring::npos) << win::WideToUtf8(told);
        EXPECT_EQ(told.find(L"MAT1") != std::wstring::npos, outcome != SaveFailureOutcome::SaveOnly)
            << win::WideToUtf8(told);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveFailureBoxTexts, ::testing::Values("lan_en.ini", "lan_cn.ini"),
                         [](const auto& info) { return std::string(info.param).substr(4, 2); });

// The mark holds no byte: a disk with no room left for the settings file
// still takes it.
TEST_F(UnappliedSettingsTest, AFullDiskStillTakesTheMark) {
    const fs::path file = dir.path() / "Config" / "MouseConfig.json";
    {
        testsupport::ScopedFileSizeLimit full(1);
        std::string error;
        ASSERT_TRUE(MarkUnapplied(file, &error)) << error;
    }
    EXPECT_EQ(fs::file_size(UnappliedMarkOf(file)), 0u);
    EXPECT_EQ(UnappliedMarkOf(file).filename(), "MouseConfig.unapplied");
}

} // namespace
