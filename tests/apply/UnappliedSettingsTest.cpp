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
    static std::wstring Expected(const wchar_t* key, const wchar_t* cause, const wchar_t* device) {
        return FillText(LanguageText(L"OthersUI", key).str(), {cause, device});
    }

    testsupport::ScopedTempDir dir;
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
    EXPECT_EQ(TakeBox(), c.box ? Expected(c.box, L"No space left on device", L"LT1") : L"");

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
