// Macro group exchange files: export and import round trips, legacy .dat
// files, password-protected files made here with libcrypto, and files that
// must be refused with nothing changed.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

#include "EncryptedGroupFile.h"
#include "MacroTestSupport.h"
#include "core/Log.h"
#include "macro/MacroExchangeFile.h"
#include "macro/MacroText.h"
#include "macro/PasswordDecryptor.h"
#include "platform/win/Desktop.h"
#include "platform/win/Text.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"

using macrotest::DatFile;
using macrotest::DialogAnswers;
using macrotest::kConfigFile;
using macrotest::Record;
using macrotest::Str;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// The password window's stand-in: tries the passwords in order with the
// real decryptor and gives up (cancel) when none is left.
class PasswordPrompts : public macrotest::RecordingPrompts {
public:
    // Each call counts as one password window. It pops passwords from the front of the queue and
    // tries each with a new PasswordDecryptor until one opens the file. If the queue runs out
    // first, it returns nullopt, which the store treats as a cancel. Entries it does not use stay
    // queued for the next call, so the tests refill the queue before each import.
    std::optional<std::string> DecryptWithPassword(const fs::path& file) override {
        ++windows;
        while (!passwords.empty()) {
            const std::string password = passwords.front();
            passwords.pop_front();
            ++tries;
            PasswordDecryptor decryptor;
            std::string plain;
            if (decryptor.DecryptFile(file, plain, password))
                return plain;
        }
        return std::nullopt;
    }
    // Filled by a test before the encrypted import, in the order the passwords are to be tried.
    std::deque<std::string> passwords;
    // The tests compare this count before and after an import to learn whether a file got as far
    // as the password step. `tries` counts each password used, so one window with "wrong" then
    // "s3cret" gives windows 1 and tries 2.
    int windows = 0;
    int tries = 0;
};

// The files store names as arrays of UTF-16 code units, not as strings. For example, u"VX4"
// becomes [86, 88, 52], and each char16_t becomes one int, so a character outside the BMP becomes
// two entries.
json Units(const std::u16string& text) {
    json units = json::array();
    for (char16_t u : text)
        units.push_back(static_cast<int>(u));
    return units;
}

// A macro with a few steps (and bindings, which never travel).
json MacroObject(const std::string& guid, const std::u16string& name, int steps) {
    // For steps = 3 the table gets macVal 4, 5, 6, macSta 1, 2, 1 and macDly 10, 20, 30, with
    // macRpt 3. The other slots keep the table's defaults.
    MacroStepTable table;
    table.num = static_cast<std::uint16_t>(steps);
    table.macRpt = 3;
    for (int s = 0; s < steps; ++s) {
        table.macVal[s] = static_cast<std::uint8_t>(4 + s);
        table.macSta[s] = static_cast<std::uint8_t>(1 + s % 2);
        table.macDly[s] = static_cast<std::uint16_t>(10 * (s + 1));
    }
    json data = json::object();
    // The macData object takes the exact shape the store's own writer gives, so the import reads
    // the same layout that the configuration file holds.
    MacroStore::WriteStepJson(table, data);
    // BindKeys 2 and BindKeysInfo are set so the tests can check two things: an export writes
    // BindKeys 0 with no BindKeysInfo, and the group in the store keeps its bindings.
    return {{"MacroGuid", guid},
            {"MacroName", Units(name)},
            {"BindKeys", 2},
            {"BindKeysInfo",
             {{{"BindDeviceName", Units(u"VX4")}, {"BindKeysData", {{{"Config", "1"}, {"KeyName", "K"}}}}}}},
            {"macData", data}};
}

// Fixed GUIDs, so importing an export of this group collides with GUIDs that already exist.
// ExpectGuidsUnique then shows that the import gave the copies new ones.
const char kGroupGuid[] = "11111111-2222-3333-4444-555555555555";
const char kMacroGuid[] = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

// Builds two groups: "Office" with two macros, and a second group with no MacroInfo member. It
// also adds an unrelated top-level "Other" member, which the tests expect to survive every save as
// 7.
json Configuration() {
    return {{"MacroGrpInfo",
             {{{"GrpGuid", kGroupGuid},
               {"GrpName", Units(u"Office")},
               {"bEncrypt", 0},
               {"MacroInfo",
                {MacroObject(kMacroGuid, u"Copy", 3),
                 MacroObject("BBBBBBBB-BBBB-CCCC-DDDD-EEEEEEEEEEEE", u"Paste", 1)}}},
              {{"GrpGuid", "99999999-2222-3333-4444-555555555555"},
               {"GrpName", Units(u"射击")},
               {"bEncrypt", 0}}}},
            {"Other", 7}};
}

// Each test starts from the same on-disk configuration in its own temporary directory, with the
// dialog answers and prompts set up before the store is loaded.
class Exchange : public ::testing::Test {
protected:
    // The configuration file is written before LoadMacroConfig reads it, and the desktop services
    // are set before any dialog can be opened. The error and question texts are set to plain keys,
    // so TextKeysShown tells which message the store showed.
    void SetUp() override {
        dir.Write(kConfigFile, Configuration().dump(4));
        win::SetDesktopServices(dialogs);
        store.m_Prompts = prompts;
        store.m_strImportErr = L"ImportErr";
        store.m_strExportErr = L"ExportErr";
        store.m_strReplaceAsk = L"ReplaceFileAsk";
        ASSERT_TRUE(store.LoadMacroConfig());
    }
    // The desktop services are process-wide, so they are cleared to keep this fixture's queued
    // answers out of later tests.
    void TearDown() override { win::SetDesktopServices(nullptr); }

    // A dialog answer is the full path of a name in the temporary directory, converted from UTF-8
    // to wide text.
    std::wstring Answer(const std::string& name) { return win::Utf8ToWide((dir.path() / name).string()); }
    // Each file dialog the store opens uses up the next queued answer in order. A nullopt answer
    // means a cancel.
    void Choose(const std::string& name) { dialogs->answers.push_back(Answer(name)); }
    std::string ConfigText() const { return testsupport::ScopedTempDir::Read(dir.path() / kConfigFile); }
    // Throws if the file is not valid JSON, so a test that calls this also checks the file parses.
    json File(const std::string& name) const {
        return json::parse(testsupport::ScopedTempDir::Read(dir.path() / name));
    }
    // Group names in store order, which shows where imports were inserted.
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const MacroGroup& g : store.m_MacroGroups)
            names.push_back(Str(g.GrpName));
        return names;
    }
    // The text keys of every message the store has shown, in the order shown.
    std::vector<std::wstring> TextKeysShown() const {
        std::vector<std::wstring> keys;
        for (const MacroPrompt& p : prompts->shown)
            keys.push_back(p.textKey);
        return keys;
    }
    // The store and the file agree (the file read by a store of its own).
    void ExpectFileMatchesStore() {
        // A second store loads the file on its own. Matching group counts and fields show that the
        // import or export was saved, not just kept in memory.
        MacroStore fresh{testsupport::CurrentProfile()};
        ASSERT_TRUE(fresh.LoadMacroConfig());
        ASSERT_EQ(fresh.m_MacroGroups.size(), store.m_MacroGroups.size());
        for (std::size_t g = 0; g < fresh.m_MacroGroups.size(); ++g) {
            EXPECT_EQ(Str(fresh.m_MacroGroups[g].GrpGuid), Str(store.m_MacroGroups[g].GrpGuid));
            EXPECT_EQ(Str(fresh.m_MacroGroups[g].GrpName), Str(store.m_MacroGroups[g].GrpName));
            EXPECT_EQ(fresh.m_MacroGroups[g].bEncrypt, store.m_MacroGroups[g].bEncrypt);
            ASSERT_EQ(fresh.m_MacroGroups[g].Macros.size(), store.m_MacroGroups[g].Macros.size());
        }
        // Parsed trees are compared, so indentation and member layout in the file do not matter;
        // only the content does.
        EXPECT_EQ(json::parse(ConfigText()), store.ConfigTree());
    }
    // Every GUID of the configuration, groups and macros, is its own.
    void ExpectGuidsUnique() {
        // Group and macro GUIDs go into one set, so a macro that reuses a group's GUID fails the
        // check too. Each macro GUID must also pass IsGuidText.
        std::set<std::wstring> seen;
        for (const MacroGroup& g : store.m_MacroGroups) {
            EXPECT_TRUE(seen.insert(Str(g.GrpGuid)).second);
            for (const MacroInfo& m : g.Macros) {
                EXPECT_TRUE(macroexchange::IsGuidText(ToNarrow(m.MacroGuid)));
                EXPECT_TRUE(seen.insert(Str(m.MacroGuid)).second);
            }
        }
    }

    testsupport::ScopedTempDir dir{true};
    // The same object is registered through SetDesktopServices. Tests queue its answers and read
    // back the requests the store made.
    std::shared_ptr<DialogAnswers> dialogs = std::make_shared<DialogAnswers>();
    // Given to the store as m_Prompts. It records each message shown, answers replace questions
    // through `answer`, and serves passwords.
    std::shared_ptr<PasswordPrompts> prompts = std::make_shared<PasswordPrompts>();
    // Built with the current edition's profile; it is only loaded in SetUp, after the file exists.
    MacroStore store{testsupport::CurrentProfile()};
};

} // namespace

TEST_F(Exchange, ExportThenImportGivesTheSameGroupUnderAFreshNameTwice) {
    Choose("office");
    // The chosen name "office" has no extension, so the export writes office.Macro.Config.
    ASSERT_TRUE(store.ExportMacroGroup(0));
    // The dialog's request, and what the file holds: no bindings.
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_TRUE(dialogs->requests[0].save);
    EXPECT_TRUE(dialogs->requests[0].overwritePrompt);
    EXPECT_EQ(dialogs->requests[0].defaultExtension, L"Config");
    const json exported = File("office.Macro.Config");
    EXPECT_EQ(exported.at("GrpName"), Units(u"Office"));
    EXPECT_EQ(exported.at("bEncrypt"), 0);
    for (const json& macro : exported.at("MacroInfo")) {
        EXPECT_FALSE(macro.contains("BindKeysInfo"));
        EXPECT_EQ(macro.at("BindKeys"), 0);
    }
    // A copy by value, so the imports that follow cannot change what it is compared with.
    const MacroGroup original = store.m_MacroGroups[0];

    // Imported twice after the first group: Office0, then Office1 before it.
    for (const std::wstring expected : {L"Office0", L"Office1"}) {
        // Both imports insert at index 1. The first copy is named Office0, because "Office"
        // already exists. The second is named Office1 and pushes the first to index 2, which gives
        // the order checked below.
        Choose("office.Macro.Config");
        const std::optional<int> index = store.ImportMacroGroup(1);
        ASSERT_EQ(index, 1);
        const MacroGroup& imported = store.m_MacroGroups[1];
        EXPECT_EQ(Str(imported.GrpName), expected);
        EXPECT_EQ(imported.bEncrypt, 0);
        ASSERT_EQ(imported.Macros.size(), original.Macros.size());
        for (std::size_t m = 0; m < original.Macros.size(); ++m) {
            EXPECT_EQ(Str(imported.Macros[m].MacroName), Str(original.Macros[m].MacroName));
            EXPECT_TRUE(macrotest::SameTable(imported.Macros[m].MacData, original.Macros[m].MacData));
            EXPECT_TRUE(imported.Macros[m].BindKeysInfo.empty());
            EXPECT_EQ(imported.Macros[m].BindKeys, 0);
        }
    }
    // Office stays first, then Office1 (the second import), then Office0 (the first import), and
    // the old second group is now last.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Office", L"Office1", L"Office0", L"射击"}));
    // The original keeps its bindings; GUIDs that collided were replaced.
    EXPECT_FALSE(store.m_MacroGroups[0].Macros[0].BindKeysInfo.empty());
    // The original macro keeps its GUID, while both imported copies had to get new ones.
    EXPECT_EQ(Str(store.m_MacroGroups[0].Macros[0].MacroGuid), L"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    ExpectGuidsUnique();
    ExpectFileMatchesStore();
    EXPECT_EQ(store.ConfigTree().at("Other"), 7);
    // A successful export and import show no message at all.
    EXPECT_TRUE(prompts->shown.empty());
}

TEST_F(Exchange, TheEncryptExportIsThePlainTextWithTheFlagAndTheNameMarksTheImport) {
    Choose("plain");
    ASSERT_TRUE(store.ExportMacroGroup(0));
    Choose("locked");
    ASSERT_TRUE(store.ExportEncryptedMacroGroup(0));
    EXPECT_EQ(dialogs->requests[1].filters,
              (std::vector<std::pair<std::wstring, std::wstring>>{
                  {L"Encrypt Flie(*.Macro.Config.Encrypt)", L"*.Macro.Config.Encrypt"}}));
    // The encrypted export is the same JSON text as the plain one; only bEncrypt differs, as the
    // comparison below shows after setting the flag on the plain copy.
    json plain = File("plain.Macro.Config");
    const json locked = File("locked.Macro.Config.Encrypt");
    EXPECT_EQ(locked.at("bEncrypt"), 1);
    plain["bEncrypt"] = 1;
    EXPECT_EQ(plain, locked);

    // The flag of the new group comes from the file's name, not its content.
    struct Case {
        // In each case flagInFile contradicts the expected flag, to show that only the file's name
        // decides.
        const char* file;
        int flagInFile;
        int expected;
    } cases[] = {
        {"a.Macro.Config", 1, 0},
        {"b.Macro.Config.Encrypt", 0, 1},
        {"c.macro.config.Encrypt", 0, 1},
        {"d.Macro.Config.Encrypt.Macro.Config", 1, 0},
        // ".Encrypt" is matched with its letter case.
        {"e.Macro.Config.encrypt", 1, 0},
        {"f.macro.config.ENCRYPT", 1, 0},
    };
    // The cases show three rules: ".Macro.Config" matches in any letter case, ".Encrypt" must be
    // written exactly, and only the file's final suffix counts. For example,
    // d.Macro.Config.Encrypt.Macro.Config ends in ".Macro.Config", so its flag is 0.
    for (const Case& c : cases) {
        json file = locked;
        file["bEncrypt"] = c.flagInFile;
        dir.Write(c.file, file.dump(4));
        Choose(c.file);
        // Index 99 is past the end, so the group is appended; the check below expects the last
        // index.
        const std::optional<int> index = store.ImportMacroGroup(99);
        ASSERT_TRUE(index) << c.file;
        EXPECT_EQ(*index, static_cast<int>(store.m_MacroGroups.size()) - 1) << c.file;
        EXPECT_EQ(store.m_MacroGroups[static_cast<std::size_t>(*index)].bEncrypt, c.expected) << c.file;
    }
    ExpectFileMatchesStore();
}

TEST_F(Exchange, CancelledDialogsAndFailedWritesReturnFailureAndChangeNothing) {
    const std::string before = ConfigText();
    // Four nullopt answers, one cancel for each dialog below. None of them may show a message or
    // ask for a password.
    dialogs->answers = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_FALSE(store.ImportMacroGroup(0));
    EXPECT_FALSE(store.ExportMacroGroup(0));
    EXPECT_FALSE(store.ExportEncryptedMacroGroup(0));
    EXPECT_FALSE(store.ImportEncryptedMacroGroup(0));
    EXPECT_TRUE(prompts->shown.empty()); // a cancel needs no message
    // The encrypted import was cancelled at the file dialog, so the password window never opened.
    EXPECT_EQ(prompts->windows, 0);

    // An export into a folder that does not exist: told, nothing written.
    Choose("missing/office");
    // The folder "missing" does not exist, so the write fails. The store shows ExportErr once and
    // returns false.
    EXPECT_FALSE(store.ExportMacroGroup(0));
    EXPECT_EQ(TextKeysShown(), std::vector<std::wstring>{L"ExportErr"});

    // An import whose save fails: told, store and file as they were.
    dialogs->answers.clear();
    // The answers were cleared just before, so this import's dialog gets exactly this path.
    Choose("x.Macro.Config");
    dir.Write("x.Macro.Config", Configuration().at("MacroGrpInfo").at(0).dump());
    // The configuration file is replaced by a directory holding a subdirectory, so saving the
    // configuration after the import fails.
    fs::remove(dir.path() / kConfigFile);
    fs::create_directories(dir.path() / kConfigFile / "blocker");
    EXPECT_FALSE(store.ImportMacroGroup(0));
    EXPECT_EQ(TextKeysShown(), (std::vector<std::wstring>{L"ExportErr", L"ImportErr"}));
    EXPECT_EQ(store.m_MacroGroups.size(), 2u);
    EXPECT_EQ(store.ConfigTree(), json::parse(before));
    // Only two entries remain in the directory, which shows the failed save left no extra file
    // beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2); // res, x
}

TEST_F(Exchange, AnExportNameGetsItsExtensionOnceAndACompletedNameThatExistsIsAskedAbout) {
    struct Case {
        const wchar_t* chosen;
        const wchar_t* extension;
        const wchar_t* written;
    } cases[] = {
        {L"a", L".Macro.Config", L"a.Macro.Config"},
        {L"a.Macro.Config", L".Macro.Config", L"a.Macro.Config"},
        {L"a.MACRO.CONFIG", L".Macro.Config", L"a.MACRO.CONFIG"},
        {L"a.Config", L".Macro.Config", L"a.Macro.Config"},
        {L"a.Macro", L".Macro.Config", L"a.Macro.Config"},
        {L"a.dat", L".Macro.Config", L"a.dat.Macro.Config"},
        {L"a.Config", L".Macro.Config.Encrypt", L"a.Macro.Config.Encrypt"},
        {L"a.Macro.Config", L".Macro.Config.Encrypt", L"a.Macro.Config.Encrypt"},
        {L"a.Macro.Config.Encrypt", L".Macro.Config.Encrypt", L"a.Macro.Config.Encrypt"},
    };
    // From the table: the extension is added unless the name already ends with it in any letter
    // case. A name ending in ".Config" or ".Macro" is completed, not doubled. An unrelated ending
    // such as ".dat" is kept and the extension is added after it.
    for (const Case& c : cases)
        EXPECT_EQ(macroexchange::WithExtension(c.chosen, c.extension), c.written)
            << testing::PrintToString(std::wstring(c.chosen));

    // The completed name exists, though the name chosen in the dialog ("mine") does not. The store
    // therefore asks the ReplaceFileAsk question itself.
    dir.Write("mine.Macro.Config", "keep");
    // Answer 0 declines the replacement: the export returns false and the old content "keep"
    // stays. Answer 1 then overwrites it.
    prompts->answer = 0; // declined
    Choose("mine");
    EXPECT_FALSE(store.ExportMacroGroup(0));
    EXPECT_EQ(testsupport::ScopedTempDir::Read(dir.path() / "mine.Macro.Config"), "keep");
    prompts->answer = 1;
    Choose("mine");
    EXPECT_TRUE(store.ExportMacroGroup(0));
    EXPECT_EQ(File("mine.Macro.Config").at("GrpName"), Units(u"Office"));
    // The question is asked on both tries, once before the refusal and once before the overwrite.
    EXPECT_EQ(TextKeysShown(), (std::vector<std::wstring>{L"ReplaceFileAsk", L"ReplaceFileAsk"}));
}

TEST_F(Exchange, MalformedAndHostileFilesAreRefusedWithNothingChanged) {
    const json group = Configuration().at("MacroGrpInfo").at(0);
    // Copies the first group, applies one change to its first macro's macData, and returns the
    // text. Each case below therefore differs from a good file by one field.
    const auto withData = [&](const std::function<void(json&)>& change) {
        json g = group;
        change(g.at("MacroInfo").at(0).at("macData"));
        return g.dump();
    };
    std::string deep;
    // 5000 opening brackets that are never closed, so the file fails both as deep nesting and as
    // JSON that ends too early.
    for (int i = 0; i < 5000; ++i)
        deep += "[";
    const std::string deeplyNested = R"({"GrpName":[65],"MacroInfo":)" + deep;
    // The refusals follow limits that the good file at the end sits just inside. num 276 is
    // refused where 275 is taken, numXY 51 is refused where 50 is taken, and a lighting step
    // naming record 5 is refused where record 4 is taken. A step array one element short is also
    // refused.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"GrpName\": [65"},
        {"an array", "[1, 2]"},
        {"no GrpName", R"({"MacroInfo": []})"},
        {"GrpName as a string", R"({"GrpName": "Office"})"},
        {"GrpName beyond a code unit", R"({"GrpName": [65, 70000]})"},
        {"MacroInfo not an array", R"({"GrpName": [65], "MacroInfo": {}})"},
        {"macro without macData", R"({"GrpName": [65], "MacroInfo": [{"MacroName": [66]}]})"},
        {"deep nesting", deeplyNested},
        {"276 steps", withData([](json& d) { d["num"] = 276; })},
        {"a count that wraps", withData([](json& d) { d["num"] = 65537; })},
        {"a huge count", withData([](json& d) { d["num"] = 1e300; })},
        {"a negative count", withData([](json& d) { d["num"] = -1; })},
        {"51 moves counted", withData([](json& d) { d["numXY"] = 51; })},
        {"51 move steps", withData([](json& d) {
             // Here numXY keeps its value and 51 steps carry the move value 246, so the moves are
             // counted from the steps as well as from numXY.
             d["num"] = 60;
             for (int s = 0; s < 51; ++s)
                 d["macVal"][s] = 246;
         })},
        {"six lighting records", withData([](json& d) { d["numLed"] = 6; })},
        {"a lighting step past the records", withData([](json& d) {
             d["macVal"][0] = 249;
             d["extVal"][0] = {5, 0};
         })},
        {"a short step array", withData([](json& d) { d["macSta"].erase(274); })},
        {"a delay beyond 16 bits", withData([](json& d) { d["macDly"][3] = 70000; })},
        {"a half pair", withData([](json& d) { d["extVal"][2] = {1}; })},
        {"a text step", withData([](json& d) { d["macVal"][1] = "A"; })},
    };
    // Each refused file must show exactly one modeless ImportErr box and leave both the file text
    // and the in-memory tree as they were.
    const std::string before = ConfigText();
    const json treeBefore = store.ConfigTree();
    int boxes = 0;
    // `boxes` grows by one per case, so a case that shows no message, or two messages, fails the
    // size check.
    for (const Case& c : cases) {
        dir.Write("bad.Macro.Config", c.text);
        Choose("bad.Macro.Config");
        EXPECT_FALSE(store.ImportMacroGroup(0)) << c.what;
        EXPECT_EQ(prompts->shown.size(), static_cast<std::size_t>(++boxes)) << c.what;
        EXPECT_EQ(prompts->shown.back().kind, MacroPromptKind::ModelessBox);
        EXPECT_EQ(prompts->shown.back().textKey, L"ImportErr");
        EXPECT_EQ(ConfigText(), before) << c.what;
        EXPECT_EQ(store.ConfigTree(), treeBefore) << c.what;
        EXPECT_EQ(store.m_MacroGroups.size(), 2u) << c.what;
    }
    // The same file with the counts in range is taken.
    dir.Write("good.Macro.Config", withData([](json& d) {
                  // Every count at its upper limit at once: 275 steps, 50 moves and a lighting
                  // step naming record 4. The import is taken at index 0.
                  d["num"] = 275;
                  d["numXY"] = 50;
                  d["macVal"][0] = 249;
                  d["extVal"][0] = {4, 0};
              }));
    Choose("good.Macro.Config");
    EXPECT_EQ(store.ImportMacroGroup(0), 0);
}

TEST_F(Exchange, MoreMacrosThanTheConfigurationCanHoldAreRefusedBeforeTheGroupIsBuilt) {
    // A written macro takes kilobytes (its whole step table) however few
    // steps it has: the configuration, written on one line when it must be,
    // holds some thousands; a file of more is refused for its size alone.
    json macro = MacroObject(kMacroGuid, u"M", 3);
    // Removing the bindings makes every repeated object the same bare macro.
    macro.erase("BindKeysInfo");
    const std::string one = macro.dump();
    // The text is built by joining copies of one object, so its size grows directly with `count`.
    const auto group = [](std::size_t count, const std::string& object) {
        std::string text = R"({"GrpName": [65], "MacroInfo": [)";
        for (std::size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + object;
        return text + "]}";
    };
    struct Case {
        const char* what;
        const char* file;
        std::string text;
        const char* reason;
    };
    // Expected on stderr when the count of macros alone exceeds the space the configuration has
    // left. "larger than" is expected when the file's size is the reason.
    const char* kNoRoom = "the room left in macroConfig.json";
    // 6000 full macros are refused for the file's size. 100000 empty objects are small in bytes
    // but too many to fit. The legacy file announces 32767 macros while holding 1000 records, and
    // it is refused on the announced count.
    const Case cases[] = {
        {"6,000 macros", "many.Macro.Config", group(6000, one), "larger than"},
        {"100,000 macros that are not even macros", "empty.Macro.Config", group(100000, "{}"), kNoRoom},
        {"a legacy file announcing 32,767 macros", "many.dat",
         DatFile("", 32767, std::vector<std::string>(1000, "001"), 3), kNoRoom},
    };
    const std::string before = ConfigText();
    // Every case must name its reason on stderr, show ImportErr, and leave the file and the group
    // count unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write(c.file, c.text);
        Choose(c.file);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(store.ImportMacroGroup(0));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said.substr(0, 300);
        EXPECT_EQ(prompts->shown.back().textKey, L"ImportErr");
        EXPECT_EQ(ConfigText(), before);
        EXPECT_EQ(store.m_MacroGroups.size(), 2u);
    }
    // A group of a hundred macros fits.
    dir.Write("hundred.Macro.Config", group(100, one));
    // Index 2 equals the group count, so the hundred-macro group is appended last.
    Choose("hundred.Macro.Config");
    ASSERT_EQ(store.ImportMacroGroup(2), 2);
    EXPECT_EQ(store.m_MacroGroups[2].Macros.size(), 100u);
}

TEST_F(Exchange, OnlyTheFormatsMembersAreImported) {
    json group = Configuration().at("MacroGrpInfo").at(0);
    // Adds unknown members at group, macro and macData level, and gives the group a GrpGuid that
    // is not GUID text.
    group["Script"] = "rm -rf";
    group["GrpGuid"] = "not a guid";
    group["MacroInfo"][0]["Extra"] = {{"a", 1}};
    group["MacroInfo"][0]["macData"]["Hidden"] = 5;
    dir.Write("extra.Macro.Config", group.dump());
    Choose("extra.Macro.Config");
    // Index 5 is past the end, so the group lands at index 2.
    ASSERT_EQ(store.ImportMacroGroup(5), 2);
    const json tree = store.ConfigTree();
    const json& added = tree.at("MacroGrpInfo").at(2);
    std::set<std::string> groupKeys, macroKeys, dataKeys;
    for (const auto& [key, value] : added.items())
        groupKeys.insert(key);
    for (const auto& [key, value] : added.at("MacroInfo").at(0).items())
        macroKeys.insert(key);
    for (const auto& [key, value] : added.at("MacroInfo").at(0).at("macData").items())
        dataKeys.insert(key);
    // Only the format's own members are kept: the extra "Script" member is gone, and bEncrypt is
    // written even though the import is plain.
    EXPECT_EQ(groupKeys, (std::set<std::string>{"GrpName", "GrpGuid", "bEncrypt", "MacroInfo"}));
    EXPECT_EQ(macroKeys, (std::set<std::string>{"MacroGuid", "MacroName", "BindKeys", "macData"}));
    // The data object keeps a fixed count of 14 members, with the unknown "Hidden" member expected
    // to be gone.
    EXPECT_EQ(dataKeys.size(), 14u);
    // The invalid GrpGuid from the file is replaced by new GUID text.
    EXPECT_TRUE(macroexchange::IsGuidText(added.at("GrpGuid").get<std::string>()));
    ExpectGuidsUnique();
}

TEST_F(Exchange, LegacyFilesBecomeAGroupNamedAfterTheFile) {
    // Two records named in their heads (UTF-16), the first with a move.
    const auto named = [](const std::u16string& name) {
        // Writes each UTF-16 unit low byte first. For example, 'F' (0x46) gives 0x46 at byte 0 and
        // 0x00 at byte 1.
        Record r;
        for (std::size_t i = 0; i < name.size(); ++i)
            r.Set(static_cast<int>(2 * i), name[i] & 0xFF).Set(static_cast<int>(2 * i + 1), name[i] >> 8);
        return r;
    };
    Record fire = named(u"Fire");
    // Byte 63 holds the step count 2. The first step is a move (value 246) with the pair 5, 6 and
    // delay 10; the second is 'A' with delay 20. The checks below expect numXY 1 for the one move.
    fire.Set(63, 2).Step(0, 3, 246, 5, 6, 10).Step(1, 1, 'A', 0, 0, 20);
    Record jump = named(u"跳");
    jump.Set(63, 1).Step(0, 1, ' ', 0, 0, 30);
    // A name that fills its whole slot stops there.
    Record full;
    // Thirty 'Z' units fill bytes 0 to 59, and the name read back is exactly 30 characters.
    for (int i = 0; i < 60; i += 2)
        full.Set(i, 'Z').Set(i + 1, 0);
    full.Set(60, 0).Set(61, 0);
    // A step count beyond the table is capped.
    Record many = named(u"Many");
    // The count is split over bytes 63 (low) and 64 (high): 0x2C + 0x01 × 256 = 300. The import
    // caps it to the table's 275 steps, which the check on Macros[3] expects.
    many.Set(63, 0x2C).Set(64, 0x01); // 300
    const std::vector<std::string> records{fire.Text(), jump.Text(), full.Text(), many.Text()};

    struct Case {
        const char* file;
        std::string text;
        bool taken;
        std::wstring group;
        int encrypt;
    } cases[] = {
        {"Macros.dat", DatFile("MacMd5", 4, records, 3), true, L"Macros", 1},
        {"Plain.DAT", DatFile("none", 4, records, 3), true, L"Plain", 0},
        {"Old.Macro.Config.dat", DatFile("", 2, records, 3), true, L"Old.Macro.Config", 0},
        {"Version2.dat", DatFile("MacMd5", 4, records, 2), false, L"", 0},
        {"NoVersion.dat", DatFile("MacMd5", 4, records), false, L"", 0},
        {"Short.dat", DatFile("", 5, records, 3), false, L"", 0},
    };
    // From the cases: a "MacMd5" head gives a protected group (bEncrypt 1) while "none" or an
    // empty head gives 0. Version 2, a missing version, or a count of 5 with only four records is
    // refused. The group's name is the file's name without its ".dat" ending in any letter case.
    for (const Case& c : cases) {
        dir.Write(c.file, c.text);
        Choose(c.file);
        const std::string before = ConfigText();
        const std::size_t groups = store.m_MacroGroups.size();
        const std::optional<int> index = store.ImportMacroGroup(1);
        // The marker is back at 0 after every import, taken or refused.
        EXPECT_EQ(store.m_DatMarker, 0u) << c.file; // the marker protects the imported group only
        if (!c.taken) {
            EXPECT_FALSE(index) << c.file;
            EXPECT_EQ(ConfigText(), before) << c.file;
            EXPECT_EQ(store.m_MacroGroups.size(), groups) << c.file;
            EXPECT_EQ(prompts->shown.back().textKey, L"ImportErr") << c.file;
            continue;
        }
        ASSERT_EQ(index, 1) << c.file;
        const MacroGroup& g = store.m_MacroGroups[1];
        EXPECT_EQ(Str(g.GrpName), c.group);
        EXPECT_EQ(g.bEncrypt, c.encrypt) << c.file;
        // The expected macro count is read from the file text itself: a file announcing macroNum=2
        // yields only the first two records.
        const std::size_t expected = c.text.find("macroNum=2") != std::string::npos ? 2u : 4u;
        ASSERT_EQ(g.Macros.size(), expected) << c.file;
        EXPECT_EQ(Str(g.Macros[0].MacroName), L"Fire");
        EXPECT_EQ(g.Macros[0].MacData.num, 2);
        EXPECT_EQ(g.Macros[0].MacData.numXY, 1);
        EXPECT_EQ(g.Macros[0].MacData.macVal[0], 246);
        EXPECT_EQ(g.Macros[0].MacData.extVal[0], (std::array<std::uint16_t, 2>{5, 6}));
        EXPECT_EQ(g.Macros[0].MacData.macDly[1], 20);
        EXPECT_EQ(Str(g.Macros[1].MacroName), L"跳");
        if (expected == 4u) {
            EXPECT_EQ(Str(g.Macros[2].MacroName), std::wstring(30, L'Z'));
            EXPECT_EQ(g.Macros[3].MacData.num, 275);
        }
    }
    ExpectGuidsUnique();
    ExpectFileMatchesStore();
    // Groups made after a protected import are not protected, and steps can
    // be inserted again.
    ASSERT_TRUE(store.NewGroup(0, L"Later"));
    // The group "Later" is created after the protected import, at index 1, and it is not
    // protected.
    EXPECT_EQ(store.m_MacroGroups[1].bEncrypt, 0);
    ASSERT_TRUE(store.NewMacro(1, -1, L"M"));
    store.SelectMacro(1, 0);
    MacroStepInput step;
    step.code = 4;
    step.state = 1;
    // Step insertion works in the new group, so the earlier protected import left no lock behind.
    EXPECT_TRUE(store.InsertStep(1, 0, 0, step));
}

TEST_F(Exchange, APasswordProtectedFileIsImportedWithTheRightPassword) {
    json group = Configuration().at("MacroGrpInfo").at(0);
    group["bEncrypt"] = 1;
    const std::string plain = group.dump(4);
    // The file is the IV followed by cipher text under "s3cret", as EncryptedGroupFile.h
    // describes.
    dir.Write("g.Macro.Config.Encrypt", macrotest::Encrypt(plain, "s3cret"));

    // A wrong password is tried again; then the right one.
    prompts->passwords = {"wrong", "s3cret"};
    // With "wrong" then "s3cret" queued, one password window tries both: tries ends at 2.
    Choose("g.Macro.Config.Encrypt");
    ASSERT_EQ(store.ImportEncryptedMacroGroup(1), 1);
    EXPECT_EQ(prompts->tries, 2);
    // The encrypted import's dialog offers a single filter.
    EXPECT_EQ(dialogs->requests.back().filters.size(), 1u);
    const MacroGroup& g = store.m_MacroGroups[1];
    // Named Office0 because "Office" exists; the name rule is the same as for plain imports.
    EXPECT_EQ(Str(g.GrpName), L"Office0");
    EXPECT_EQ(g.bEncrypt, 0); // never protected through this import
    EXPECT_EQ(g.Macros.size(), 2u);
    ExpectGuidsUnique();
    ExpectFileMatchesStore();

    // Given up after a wrong password: nothing changes, nothing to tell.
    const std::string before = ConfigText();
    // Only a wrong password is queued. The window then gives up, which counts as a cancel, so no
    // message is shown and the file stays unchanged.
    prompts->passwords = {"nope"};
    Choose("g.Macro.Config.Encrypt");
    EXPECT_FALSE(store.ImportEncryptedMacroGroup(0));
    EXPECT_EQ(ConfigText(), before);
    EXPECT_TRUE(prompts->shown.empty());

    // An empty password is a password.
    dir.Write("empty.Macro.Config.Encrypt", macrotest::Encrypt(plain, ""));
    // An empty password still goes through key derivation and opens a file made with the empty
    // password.
    prompts->passwords = {""};
    Choose("empty.Macro.Config.Encrypt");
    EXPECT_EQ(store.ImportEncryptedMacroGroup(0), 0);
}

TEST_F(Exchange, ProtectedFilesThatCannotHoldAGroupAreRefused) {
    const std::string group = Configuration().at("MacroGrpInfo").at(0).dump(4);
    const std::string sealed = macrotest::Encrypt(group, "pw");
    // Padded so that its length minus 16 is a whole number of 16-byte blocks. It therefore looks
    // like an IV plus cipher text and reaches the password window.
    std::string plainWhole = group; // plain JSON of whole blocks after 16 bytes
    while ((plainWhole.size() - 16) % 16 != 0)
        plainWhole += ' ';
    // Padded so the length after the first 16 bytes is never a whole number of blocks. Such a file
    // is refused before any password is asked for.
    std::string plainOdd = group; // and of a length no cipher text has
    while ((plainOdd.size() - 16) % 16 == 0)
        plainOdd += ' ';
    struct Case {
        const char* what;
        std::string bytes;
        bool asksPassword;
    } cases[] = {
        {"shorter than the IV", sealed.substr(0, 10), false},
        {"the IV alone", sealed.substr(0, 16), false},
        {"truncated inside a block", sealed.substr(0, sealed.size() - 5), false},
        {"plain JSON (the program's own Encrypt export)", plainOdd, false},
        {"plain JSON of whole blocks", plainWhole, true},
        {"truncated by a block", sealed.substr(0, sealed.size() - 16), true},
        {"not a group inside", macrotest::Encrypt("[1,2,3]", "pw"), true},
        {"not JSON inside", macrotest::Encrypt("hello", "pw"), true},
    };
    const std::string before = ConfigText();
    // Each case gets one password and a cleared message list, so the checks below see only this
    // case's window and messages.
    for (const Case& c : cases) {
        dir.Write("c.Macro.Config.Encrypt", c.bytes);
        Choose("c.Macro.Config.Encrypt");
        prompts->passwords = {"pw"};
        prompts->shown.clear();
        const int windows = prompts->windows;
        EXPECT_FALSE(store.ImportEncryptedMacroGroup(0)) << c.what;
        // Files too short or not block-aligned are refused without a window. Aligned files ask for
        // a password once.
        EXPECT_EQ(prompts->windows - windows, c.asksPassword ? 1 : 0) << c.what;
        EXPECT_EQ(ConfigText(), before) << c.what;
        EXPECT_EQ(store.m_MacroGroups.size(), 2u) << c.what;
        // A file that cannot be opened at all, or whose content is no group,
        // is an import error; a password that does not open it is the
        // password window's matter.
        const bool decrypts = std::string(c.what).rfind("not ", 0) == 0;
        // The two cases whose names start with "not " decrypt correctly but hold no group, so they
        // show ImportErr. Aligned files that fail to decrypt show nothing, and files refused
        // before the window show ImportErr.
        EXPECT_EQ(TextKeysShown(), c.asksPassword && !decrypts ? std::vector<std::wstring>{}
                                                               : std::vector<std::wstring>{L"ImportErr"})
            << c.what;
    }
}

TEST(PasswordDecryptor, DecryptsInChunksAndLeavesTheResultAloneOnFailure) {
    testsupport::ScopedTempDir dir;
    std::string big;
    // Builds a little over 100000 bytes, so the file spans many 16-byte blocks and several default
    // chunks.
    for (int i = 0; big.size() < 100000; ++i)
        big += "step " + std::to_string(i) + ";";
    const fs::path file = dir.Write("big.bin", macrotest::Encrypt(big, "pw"));
    // Read whole, in the usual chunks, and in chunks that are not whole blocks.
    for (std::uint32_t chunk : {200000u, 40960u, 17u, 1u}) {
        // The chunk sizes: 200000 reads the file whole, 40960 is a usual size, and 17 and 1 are
        // not multiples of the block size. Every size must give the same plain text.
        PasswordDecryptor decryptor;
        decryptor.m_InputChunk = chunk;
        decryptor.m_OutputChunk = chunk;
        std::string result;
        ASSERT_TRUE(decryptor.DecryptFile(file, result, "pw")) << chunk;
        EXPECT_EQ(result, big) << chunk;
    }
    struct Case {
        const char* what;
        std::string bytes;
        const char* password;
    } failures[] = {
        {"empty", "", "pw"},
        {"shorter than the IV", std::string(10, 'x'), "pw"},
        {"the IV alone", std::string(16, 'x'), "pw"},
        {"wrong password", macrotest::Encrypt("{\"GrpName\":[65]}", "pw"), "PW"},
        {"bad padding", macrotest::Encrypt("{}", "pw").substr(0, 16) + std::string(16, 'y'), "pw"},
    };
    // The cases cover an empty file, fewer bytes than the IV, the IV with no blocks, a wrong
    // password, and a real IV followed by one block of garbage, which fails at the padding.
    for (const Case& c : failures) {
        dir.Write("f.bin", c.bytes);
        PasswordDecryptor decryptor;
        // Preset so the check below shows that a failure leaves the output string unchanged.
        std::string result = "untouched";
        EXPECT_FALSE(decryptor.DecryptFile(dir.path() / "f.bin", result, c.password)) << c.what;
        EXPECT_EQ(result, "untouched") << c.what;
    }
    PasswordDecryptor decryptor;
    std::string result = "untouched";
    EXPECT_FALSE(decryptor.DecryptFile(dir.path() / "missing.bin", result, "pw"));
    EXPECT_EQ(result, "untouched");
}

TEST(PasswordDecryptor, ATypedPasswordIsTriedInTheLanguagesCodePageThenInUtf8) {
    // Files made on Windows hold the password in the system's code page
    // (GBK for Simplified Chinese, 1252 for English); newer ones in UTF-8.
    testsupport::ScopedTempDir dir;
    const std::string plain = "{\"GrpName\":[65]}";
    const std::string gbk = "\xC3\xDC\xC2\xEB";          // 密码 in code page 936
    const std::string utf8 = "\xE5\xAF\x86\xE7\xA0\x81"; // 密码 in UTF-8
    const std::string western = "\xE4pfel";              // äpfel in code page 1252
    struct Case {
        const char* what;
        std::string passwordBytes; // what the file was made with
        std::wstring typed;
        unsigned codePage;
        std::optional<std::string> opened;
    };
    // The typed password is tried first in the given code page, then in UTF-8, and the result
    // names the form that opened the file. With code page 0, the GBK-made file stays shut. For
    // ASCII both forms give the same bytes, so the code page form is reported.
    const Case cases[] = {
        {"GBK file, Simplified Chinese", gbk, L"\u5bc6\u7801", 936, "code page 936"},
        {"UTF-8 file, Simplified Chinese", utf8, L"\u5bc6\u7801", 936, "UTF-8"},
        {"1252 file, English", western, L"\u00e4pfel", 1252, "code page 1252"},
        {"UTF-8 file, English", win::WideToUtf8(L"\u00e4pfel"), L"\u00e4pfel", 1252, "UTF-8"},
        {"GBK file in English: no form opens it", gbk, L"\u5bc6\u7801", 1252, std::nullopt},
        {"GBK file, no code page", gbk, L"\u5bc6\u7801", 0, std::nullopt},
        {"ASCII: one form", "pw", L"pw", 936, "code page 936"},
        {"wrong password", gbk, L"\u5bc6", 936, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir.Write("p.bin", macrotest::Encrypt(plain, c.passwordBytes));
        PasswordDecryptor decryptor;
        std::string result = "untouched";
        // The logger writes to stdout. It is flushed before the capture ends so that buffered
        // lines are included in `log`.
        testing::internal::CaptureStdout();
        const std::optional<std::string> opened =
            decryptor.DecryptFileWithTypedPassword(file, result, c.typed, c.codePage);
        Log::instance().flush();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(result, c.opened ? plain : "untouched");
        if (c.opened) {
            // A successful open must log which form of the password worked.
            EXPECT_NE(log.find("opened with the password in " + *c.opened), std::string::npos) << log;
        }
        // The password never reaches the log, in any of its forms.
        for (const std::string& form : {c.passwordBytes, win::WideToUtf8(c.typed)})
            EXPECT_EQ(log.find(form), std::string::npos) << log;
    }
}

TEST(ExchangeLegacyMoves, ARecordWithMoreThan50MovesIsDroppedInBrislingAndKeptInWrenfold) {
    // Record 0 has one key step; record 1 the given number of move steps.
    const auto moves = [](int count) {
        Record r;
        // The count is split over bytes 63 (low) and 64 (high). For 200 that is 200 and 0, and
        // each step is a move (value 246).
        r.Set(63, count & 0xFF).Set(64, count >> 8);
        for (int s = 0; s < count; ++s)
            r.Step(s, 3, 246, 1, 1, 10);
        return r.Text();
    };
    Record key;
    key.Set(63, 1).Step(0, 1, 'A', 0, 0, 20);
    struct Case {
        const char* what;
        Edition edition;
        int moves;
        std::size_t macros;
    };
    // Brisling drops a record with more than 50 moves, leaving only the key record. Wrenfold keeps
    // every record and keeps its full step count, while numXY stays capped at 50.
    const Case cases[] = {
        {"Brisling, 50 moves", Edition::Brisling, 50, 2},
        {"Brisling, 51 moves: that record is dropped", Edition::Brisling, 51, 1},
        {"Wrenfold, 50 moves", Edition::Wrenfold, 50, 2},
        {"Wrenfold, 51 moves: every record is kept", Edition::Wrenfold, 51, 2},
        {"Wrenfold, 200 moves", Edition::Wrenfold, 200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, configuration and store, so the edition profile is the
        // only thing that changes.
        testsupport::ScopedTempDir dir{true};
        dir.Write(kConfigFile, Configuration().dump(4));
        auto dialogs = std::make_shared<DialogAnswers>();
        win::SetDesktopServices(dialogs);
        // The edition's profile decides how legacy move records are handled.
        MacroStore store{EditionProfile::Of(c.edition)};
        ASSERT_TRUE(store.LoadMacroConfig());
        dir.Write("Moves.dat", DatFile("", 2, {key.Text(), moves(c.moves)}, 3));
        dialogs->answers = {win::Utf8ToWide((dir.path() / "Moves.dat").string())};
        // Index 99 is past the end, so the group is appended.
        const std::optional<int> index = store.ImportMacroGroup(99);
        // Cleared before the assertions, so a failed ASSERT cannot leave this case's dialogs
        // installed.
        win::SetDesktopServices(nullptr);
        ASSERT_TRUE(index);
        const MacroGroup& group = store.m_MacroGroups.at(static_cast<std::size_t>(*index));
        EXPECT_EQ(Str(group.GrpName), L"Moves");
        ASSERT_EQ(group.Macros.size(), c.macros);
        if (c.macros == 2) {
            const MacroStepTable& t = group.Macros[1].MacData;
            EXPECT_EQ(t.num, c.moves);
            // For 200 moves numXY is min(200, 50) = 50, while num stays 200.
            EXPECT_EQ(t.numXY, std::min(c.moves, 50)); // the counter stays within its limit
        }
    }
}

TEST(ExchangeWrenfold, NoProtectedFilesAndNoFlag) {
    // The Wrenfold profile has no protected files at all.
    testsupport::ScopedTempDir dir{true};
    dir.Write(kConfigFile, Configuration().dump(4));
    auto dialogs = std::make_shared<DialogAnswers>();
    win::SetDesktopServices(dialogs);
    MacroStore store{testsupport::WrenfoldProfile()};
    ASSERT_TRUE(store.LoadMacroConfig());
    // A file named ".Encrypt" but holding plain JSON, imported through the plain import.
    dir.Write("w.Macro.Config.Encrypt", Configuration().at("MacroGrpInfo").at(0).dump());
    dialogs->answers = {win::Utf8ToWide((dir.path() / "w.Macro.Config.Encrypt").string())};
    ASSERT_EQ(store.ImportMacroGroup(0), 0);
    // The plain import's dialog offers only the Config and dat filters, with no Encrypt filter.
    EXPECT_EQ(dialogs->requests[0].filters,
              (std::vector<std::pair<std::wstring, std::wstring>>{
                  {L"Config Flie(*.Macro.Config)", L"*.Macro.Config"}, {L"Dat File(*.dat)", L"*.dat"}}));
    // Even for a file named ".Encrypt", the imported group is written with no bEncrypt member.
    EXPECT_FALSE(store.ConfigTree().at("MacroGrpInfo").at(0).contains("bEncrypt"));
    EXPECT_FALSE(store.ExportEncryptedMacroGroup(0));
    EXPECT_FALSE(store.ImportEncryptedMacroGroup(0));
    // Only the import opened a dialog. Both encrypted calls returned false before asking for a
    // file.
    EXPECT_EQ(dialogs->requests.size(), 1u); // no dialog for either
    win::SetDesktopServices(nullptr);
}
