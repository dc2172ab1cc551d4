// The pad's exchange files from the pad page's More menu on the headless
// host: the export's file name, a round trip, a cancelled export, and the
// refusals of import (another pad, a keyboard's file, malformed files), each
// leaving Padconfig.json and the page's unsaved edits as they were.
#include "LightingPageHost.h"

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "multidevice/ui/PadConfigExchange.h"

namespace lightingtest {
namespace {

// One export-name case holds a label, the path the save dialog returned, the pad's name, and the
// path PadExportPath must give.
struct NameCase {
    const char* what;
    const wchar_t* chosen;
    const wchar_t* pad;
    const wchar_t* written;
};

// Only the label is printed, so gtest names each case by it instead of by the wide strings.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

class PadExportName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PadExportName, TakesOffConfigOnlyWhenThereAndAddsAPlainPadName) {
    // For example, "/d/set.config" loses ".config" in any letter case, "/d/x.light.config" loses
    // the whole filter ending, and "/d/plain" loses nothing. The pad name then follows, with
    // ".Light.Config" after it. In "../../etc/passwd" each of the six characters of "../../" and
    // the slash become underscores, backslash and tab do too, and an empty name becomes "Pad".
    EXPECT_EQ(PadExportPath(GetParam().chosen, GetParam().pad), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PadExportName,
    ::testing::Values(NameCase{"plain", L"/d/a.Config", L"Mat", L"/d/a.Mat.Light.Config"},
                      NameCase{"lower-case ending", L"/d/set.config", L"P1", L"/d/set.P1.Light.Config"},
                      NameCase{"no ending", L"/d/plain", L"Mat", L"/d/plain.Mat.Light.Config"},
                      NameCase{"the filter's ending", L"/d/x.Light.Config", L"Mat", L"/d/x.Mat.Light.Config"},
                      NameCase{"the filter's ending in lower case", L"/d/x.light.config", L"Mat",
                               L"/d/x.Mat.Light.Config"},
                      NameCase{"path in the name", L"/d/a.Config", L"../../etc/passwd",
                               L"/d/a.______etc_passwd.Light.Config"},
                      NameCase{"separators and tabs", L"/d/a.Config", L"a\\b\tc", L"/d/a.a_b_c.Light.Config"},
                      NameCase{"empty name", L"/d/a.Config", L"", L"/d/a.Pad.Light.Config"},
                      NameCase{"CJK name", L"/d/a.Config", L"鼠标垫 M-1", L"/d/a.鼠标垫 M-1.Light.Config"},
                      NameCase{"demo pad", L"/d/a.Config", L"Zel_Qor-MAT1", L"/d/a.Zel_Qor-MAT1.Light.Config"}));

class PadExchangeTest : public LightingPageTest {
public: // the table of refusals makes its files through the fixture
    // This is Padconfig.json in the seeded copy of res, the file that export copies from and that
    // import and Save overwrite.
    fs::path ConfigFile() { return dir.path() / "res" / "PadDock" / "DemoPad" / "Config" / "Padconfig.json"; }
    // Binary mode keeps the bytes exact, so comparisons also catch changes in line endings.
    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static nlohmann::json Json(const fs::path& file) { return nlohmann::json::parse(Bytes(file)); }
    // The demo pad is the only device, so index 0 selects it and Open shows the pad tab.
    void OpenPad() {
        AddDevices({DemoPad()});
        ASSERT_NE(Open("lan_en.ini", 0), nullptr);
    }
    static std::wstring Path(const fs::path& p) { return win::Utf8ToWide(p.string()); }
    // A More-menu command with the dialog's answer queued.
    void Menu(const wchar_t* item, std::optional<std::wstring> answer) {
        // The answer is queued before the command runs, because the dialog the command opens takes
        // its answer from the host; std::nullopt acts as Cancel.
        host->QueueFileDialogAnswer(std::move(answer));
        window->pad.OnMenuCommand(item);
        host->RunUntilIdle();
    }
    std::wstring BoxText() {
        const HWND box = win::FindWindow(L"MsgWnd", nullptr);
        // Empty when no message box is open, so an empty result means the command showed nothing.
        return box ? FindPaintManager(box)->FindControl(L"MessageText")->GetText().str() : std::wstring();
    }
    void CloseBox() {
        // The box is destroyed outright so the next case starts with none open; RunUntilIdle lets
        // the destruction finish.
        if (const HWND box = win::FindWindow(L"MsgWnd", nullptr))
            win::DestroyWindow(box);
        host->RunUntilIdle();
    }
    // A sorted list of every path under the temp folder, so two listings compare equal only if no
    // file was added or removed.
    std::vector<fs::path> AllFiles() {
        std::vector<fs::path> all;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            all.push_back(e.path());
        std::sort(all.begin(), all.end());
        return all;
    }
    // The demo's settings as a pad file named `name`, changed by `change`.
    fs::path PadFile(const char* file, const std::wstring& name,
                     const std::function<void(nlohmann::json&)>& change = {}) {
        // Starting from the current settings file keeps every other key valid. PadName becomes one
        // integer per wchar_t, so L"Zel_Qor-MAT2" gives 12 numbers.
        nlohmann::json document = Json(ConfigFile());
        document["PadName"] = nlohmann::json::array();
        for (wchar_t ch : name)
            document["PadName"].push_back(static_cast<int>(ch));
        // The change runs after the name is set, so it can also remove or retype PadName.
        if (change)
            change(document);
        const fs::path path = dir.path() / file;
        // The file is written with dump(4), the same layout the checks compare against.
        std::ofstream(path) << document.dump(4);
        return path;
    }
    fs::path TextFile(const char* file, const std::string& text) {
        const fs::path path = dir.path() / file;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(PadExchangeTest, ExportThenImportIsARoundTrip) {
    OpenPad();
    Menu(L"Export", Path(dir.path() / "mine.Config"));
    // The chosen ".Config" ending is dropped, and the pad's name plus ".Light.Config" is added.
    const fs::path written = dir.path() / "mine.Zel_Qor-MAT1.Light.Config";
    ASSERT_TRUE(fs::exists(written));
    nlohmann::json exported = Json(written);
    // The export stores the pad's name as character codes, one per wchar_t, the same form PadFile
    // writes.
    EXPECT_EQ(exported["PadName"],
              nlohmann::json::array({90, 101, 108, 95, 81, 111, 114, 45, 77, 65, 84, 49}));
    // With PadName removed, the rest of the export must equal the settings file exactly.
    exported.erase("PadName");
    EXPECT_EQ(exported, Json(ConfigFile()));
    EXPECT_TRUE(BoxText().empty());

    // Another mode is saved; importing the export brings the old one back,
    // and the open dialog lists the file the export wrote.
    const int exportedMode = window->pad.Settings().curselmode;
    // Mode 9 is saved first so the import has something to undo: the exported mode must come back
    // in the page.
    window->pad.Settings().curselmode = 9;
    ASSERT_TRUE(window->pad.SavePadSettings());
    Menu(L"Import", Path(written));
    // An accepted import leaves Padconfig.json byte-identical to the imported file.
    EXPECT_EQ(Bytes(ConfigFile()), Bytes(written));
    EXPECT_EQ(window->pad.Settings().curselmode, exportedMode);
    EXPECT_TRUE(BoxText().empty());
    const auto requests = host->FileDialogRequests();
    // The first dialog is the export's save dialog and the second is the import's open dialog.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_FALSE(requests[1].save);
    ASSERT_EQ(requests[1].filters.size(), 1u);
    EXPECT_EQ(requests[1].filters[0].first, L"Config Flie(*.Light.Config)");
    // Both dialogs list pad files only: no keyboard's "*.KB.Config".
    for (const auto& request : requests) {
        ASSERT_EQ(request.filters.size(), 1u);
        EXPECT_EQ(request.filters[0].second, L"*.Light.Config");
    }
}

TEST_F(PadExchangeTest, ACancelledExportOrImportWritesNothingAndSaysNothing) {
    OpenPad();
    const auto before = AllFiles();
    const std::string settings = Bytes(ConfigFile());
    // Both dialogs are cancelled, then a missing file is named. None of the three may write a file
    // or show a box.
    Menu(L"Export", std::nullopt);
    Menu(L"Import", std::nullopt);
    Menu(L"Import", Path(dir.path() / "no-such.Config"));
    EXPECT_EQ(AllFiles(), before);
    EXPECT_EQ(Bytes(ConfigFile()), settings);
    EXPECT_TRUE(BoxText().empty());
}

TEST_F(PadExchangeTest, AnExportWithoutASettingsFileWritesNothingAndSaysSo) {
    OpenPad();
    // With the settings file gone, the export has nothing to copy, and the box must say so.
    fs::remove(ConfigFile());
    Menu(L"Export", Path(dir.path() / "gone.Config"));
    EXPECT_FALSE(fs::exists(dir.path() / "gone.Zel_Qor-MAT1.Light.Config"));
    EXPECT_NE(BoxText().find(L"could not be exported"), std::wstring::npos);
}

// Each refusal case pairs its label with a maker that writes the bad file through the fixture once
// the page is open.
struct RefusalCase {
    const char* what;
    std::function<fs::path(PadExchangeTest&)> make;
};

TEST_F(PadExchangeTest, RefusedImportsChangeNothingKeepTheEditsAndSaySo) {
    OpenPad();
    using J = nlohmann::json;
    // The cases run in turn on one open page, so each one starts from whatever the previous
    // refusal left.
    const std::vector<RefusalCase> cases = {
        {"another pad", [](PadExchangeTest& t) { return t.PadFile("other.Config", L"Zel_Qor-MAT2"); }},
        {"a keyboard's file",
         [](PadExchangeTest& t) {
             // A keyboard's exchange file carries KBName and KBconfig instead of the pad's keys.
             return t.TextFile("kb.KB.Config", R"({"KBName":[90,101,108],"KBconfig":{}})");
         }},
        {"no JSON", [](PadExchangeTest& t) { return t.TextFile("bad.Config", "{ \"PadName\": ["); }},
        {"a list, not an object", [](PadExchangeTest& t) { return t.TextFile("list.Config", "[1, 2, 3]"); }},
        {"no name",
         [](PadExchangeTest& t) {
             // The name is set and then the change erases PadName entirely.
             return t.PadFile("noname.Config", L"x", [](J& d) { d.erase("PadName"); });
         }},
        {"a name of text",
         [](PadExchangeTest& t) {
             // PadName is a string here instead of an array of numbers.
             return t.PadFile("textname.Config", L"x", [](J& d) { d["PadName"] = "Zel_Qor-MAT1"; });
         }},
        {"no Padconfig",
         [](PadExchangeTest& t) {
             return t.PadFile("nocfg.Config", L"Zel_Qor-MAT1", [](J& d) { d.erase("Padconfig"); });
         }},
        {"Padconfig a list",
         [](PadExchangeTest& t) {
             return t.PadFile("cfglist.Config", L"Zel_Qor-MAT1", [](J& d) { d["Padconfig"] = J::array(); });
         }},
        {"no Padled",
         [](PadExchangeTest& t) {
             return t.PadFile("noled.Config", L"Zel_Qor-MAT1", [](J& d) { d["Padconfig"].erase("Padled"); });
         }},
        {"colour groups not a list",
         [](PadExchangeTest& t) {
             return t.PadFile("groups.Config", L"Zel_Qor-MAT1",
                              [](J& d) { d["Padconfig"]["Padled"]["ledcolorgroup"] = 5; });
         }},
        {"a colour of text",
         [](PadExchangeTest& t) {
             return t.PadFile("colour.Config", L"Zel_Qor-MAT1",
                              [](J& d) { d["Padconfig"]["Padled"]["ledcolorgroup"][2]["ledcolor"] = "red"; });
         }},
        {"symmetry as a number",
         [](PadExchangeTest& t) {
             // The integer 1 is written where the shipped file holds a boolean.
             return t.PadFile("sym.Config", L"Zel_Qor-MAT1",
                              [](J& d) { d["Padconfig"]["Padled"]["issysmetry"] = 1; });
         }},
        {"no mode",
         [](PadExchangeTest& t) {
             return t.PadFile("nomode.Config", L"Zel_Qor-MAT1",
                              [](J& d) { d["Padconfig"]["Padled"].erase("curselmode"); });
         }},
    };
    // An edit not saved yet.
    window->pad.Settings().frequencyvalue = 6;
    // Both snapshots are taken after the unsaved edit, so the checks prove a refused import
    // neither saved nor reloaded anything.
    const std::string before = Bytes(ConfigFile());
    const PadConfigData edited = window->pad.Settings();
    for (const RefusalCase& c : cases) {
        const fs::path file = c.make(*this);
        Menu(L"Import", Path(file));
        EXPECT_EQ(Bytes(ConfigFile()), before) << c.what;
        // The edited speed exists only in the page, so it survives only if the refusal skipped
        // reloading the settings.
        EXPECT_EQ(window->pad.Settings().frequencyvalue, 6) << c.what;
        EXPECT_EQ(window->pad.Settings().curselmode, edited.curselmode) << c.what;
        EXPECT_NE(BoxText().find(L"could not be imported"), std::wstring::npos) << c.what;
        // Each case's box is closed so the next case reads its own message.
        CloseBox();
    }
}

TEST_F(PadExchangeTest, TheSamePadInOtherLettersIsAccepted) {
    OpenPad();
    // The name differs from the demo pad's only in letter case. Mode 4 is set so the import's
    // effect shows in the page.
    const fs::path file = PadFile("same.Config", L"zel_qor-mat1",
                                  [](nlohmann::json& d) { d["Padconfig"]["Padled"]["curselmode"] = 4; });
    Menu(L"Import", Path(file));
    EXPECT_EQ(Bytes(ConfigFile()), Bytes(file));
    EXPECT_EQ(window->pad.Settings().curselmode, 4);
    EXPECT_TRUE(BoxText().empty());
}

} // namespace
} // namespace lightingtest
