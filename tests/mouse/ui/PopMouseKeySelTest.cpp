// The key-selection popup over a parent window on the headless host: its
// layout file, commits from its lists and drop lists, the results it
// reports to the parent and its language pairs.
#include "KeyPanelHost.h"

#include <filesystem>

#include "mouse/ui/KeyPages.h"
#include "mouse/ui/KeyPanelControls.h"
#include "mouse/ui/PopMouseKeySel.h"
#include "support/EditionProfiles.h"

namespace keypaneltest {
namespace {

// Fixture: three keys per profile, where key i has code i+1, names for four codes, one macro group
// with two macros, the layout file copied into a temporary Position folder and a parent window
// hosting parentPanel that records the results the popup reports.
class PopMouseKeySelTest : public uikittest::UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        // Reset, so only the keys added below exist; key 1 has code 2, which is why the popup
        // opens with item 2 selected.
        config.KeyLists = {};
        for (std::size_t p = 0; p < kMouseProfiles; ++p)
            for (int i = 0; i < 3; ++i) {
                MouseKeyRecord key;
                key.Name = CDuiString(L"btn_MouseKey_Click" + std::to_wstring(i));
                key.Code = i + 1;
                config.KeyLists[p][key.Name] = key;
            }
        // Each listed code gets a pair: the first text names the list item, the second becomes a
        // key's caption.
        for (int code : {1, 2, 9, 35})
            config.KeyNames[code] = {CDuiString(L"Name" + std::to_wstring(code)),
                                     CDuiString(L"Show" + std::to_wstring(code))};
        MacroGroup group;
        group.GrpGuid = L"G1";
        group.GrpName = L"Group";
        for (const wchar_t* m : {L"A", L"B"}) {
            MacroInfo macro;
            macro.MacroGuid = m;
            macro.MacroName = CDuiString(L"macro ") + m;
            group.Macros.push_back(macro);
        }
        store.m_MacroGroups.push_back(group);
        // The popup looks for Position/MouseKeySel.json under the folder it is given; the tests
        // pass dir.path(), or a folder without the file.
        std::filesystem::create_directories(dir.path() / "Position");
        std::filesystem::copy_file(std::filesystem::path(RES_ROOT) / "MouseDock/MouseKeySel.json",
                                   dir.path() / "Position/MouseKeySel.json");
        parent = new PanelHostWindow(PanelSkin(L"Combo"), parentPanel);
        ASSERT_NE(parent->Create(nullptr, L"page", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 420, 340),
                  nullptr);
        // Lets the parent's creation messages run before any popup is opened over it.
        host->RunUntilIdle();
    }

    // Opens the popup for a key (the layout from `folder`, none for the
    // default path) the way Wrenfold's page does.
    void OpenPopup(int key, const std::filesystem::path& folder) {
        // A popup from an earlier call is closed through its window and never deleted here, since
        // it deletes itself.
        if (popup && popup->GetHWND())
            win::DestroyWindow(popup->GetHWND()); // the popup deletes itself
        // Lets the destroy messages finish before a new popup is made.
        host->RunUntilIdle();
        popup = new PopMouseKeySel; // gone with its window (at the latest with the parent's)
        // An empty folder leaves the popup on its default path.
        if (!folder.empty())
            popup->SetBaseFolder(CDuiString(folder.wstring()));
        ASSERT_NE(popup->Create(parent->GetHWND(), L"PopMouseKeySel", win::WS_POPUP | win::WS_VISIBLE,
                                win::WS_EX_TOOLWINDOW, 40, 20, 208, 309),
                  nullptr);
        // The button's name picks the key: Bind looks the name up in KeyLists, so a key without an
        // entry, like 7, finds nothing.
        button.SetName(CDuiString(L"btn_MouseKey_Click" + std::to_wstring(key)));
        popup->Bind(&button, config, store);
        host->RunUntilIdle();
        // Re-read after every open, since each call creates a new popup; the layout pass gives
        // controls the positions that clicks need.
        pm = &popup->GetPaintManager();
        pm->UpdateLayout();
    }
    void ClickAt(CControlUI* c) { ClickOn(*host, popup->GetHWND(), c); }
    CControlUI* ListItem(const wchar_t* list, int code) { return FunctionItem(pm, list, code); }
    // operator[] adds an empty record for an unknown key, so the missing-key test uses count()
    // instead.
    MouseKeyRecord& Key(int i) {
        return config.KeyLists[0][CDuiString(L"btn_MouseKey_Click" + std::to_wstring(i))];
    }

    MouseConfigData config;
    MacroStore store{testsupport::CurrentProfile()};
    PopMouseKey parentPanel;
    PanelHostWindow* parent = nullptr;
    PopMouseKeySel* popup = nullptr;
    CPaintManagerUI* pm = nullptr;
    CButtonUI button;
    testsupport::ScopedTempDir dir;
};

TEST_F(PopMouseKeySelTest, TheLayoutFileDressesThePopupAndAMissingOneIsReported) {
    OpenPopup(1, dir.path());
    // With the layout file present, no message box is shown.
    EXPECT_TRUE(host->MessageBoxTexts().empty());
    const auto& names = popup->LayoutControlNames();
    EXPECT_NE(std::find(names.begin(), names.end(), CDuiString(L"btn_MouseKey_Apply")), names.end());
    // Answers the message box that the missing file raises on the next open.
    host->QueueMessageBoxAnswer(1);
    OpenPopup(1, dir.path() / "nowhere");
    EXPECT_EQ(host->MessageBoxTexts(), std::vector<std::wstring>{L"无法打开json文件"});
    // The popup still opens, falling back on the skin's own layout.
    EXPECT_TRUE(win::IsWindowVisible(popup->GetHWND())); // the skin's own layout
}

TEST_F(PopMouseKeySelTest, AListItemCommitsItsCodeAndTheParentHearsIt) {
    OpenPopup(1, dir.path());
    // Key 1's code 2 opens page 0 and selects item 2.
    EXPECT_EQ(keypanel::SelectedPage(pm), 0);
    EXPECT_EQ(keypanel::SelectedItemCode(pm, 0), std::optional<int>(2));
    ASSERT_TRUE(ClickControl(popup->GetHWND(), L"opt_MouseKey_Media"));
    host->RunUntilIdle();
    // A single click commits: the code is stored and the caption is the second text of the code's
    // name pair.
    ClickAt(ListItem(L"list_MouseKey_Media", 35));
    EXPECT_EQ(Key(1).Code, 35);
    EXPECT_EQ(Key(1).Caption, CDuiString(L"Show35"));
    // The commit reports 1 to the parent; Cancel below reports 2.
    EXPECT_EQ(parent->results, std::vector<LPARAM>{1});
    ASSERT_TRUE(ClickControl(popup->GetHWND(), L"btn_MouseKey_Cancel"));
    host->RunUntilIdle();
    EXPECT_EQ(parent->results, (std::vector<LPARAM>{1, 2}));
}

TEST_F(PopMouseKeySelTest, AGroupRefillsTheMacrosAndAMacroCommits) {
    OpenPopup(2, dir.path());
    ASSERT_TRUE(ClickControl(popup->GetHWND(), L"opt_KBSet_Macro"));
    host->RunUntilIdle();
    CComboUI* groups = keypanel::Combo(pm, L"btn_MouseKey_MacroGroupVal");
    CComboUI* macros = keypanel::Combo(pm, L"btn_MouseKey_MacroVal");
    ASSERT_EQ(groups->GetCount(), 1);
    // The final true fires the selection notification, so the popup's handler runs as if the user
    // chose.
    groups->SelectItem(0, false, true);
    host->RunUntilIdle();
    ASSERT_EQ(macros->GetCount(), 2);
    // Items of the refilled macro list are sized 257 by 23.
    EXPECT_EQ(macros->GetItemAt(1)->GetFixedWidth(), 257);
    EXPECT_EQ(macros->GetItemAt(1)->GetFixedHeight(), 23);
    EXPECT_TRUE(parent->results.empty()); // a group alone commits nothing
    // Key 2 still has its code 3: choosing a group commits nothing.
    EXPECT_EQ(Key(2).Code, 3);
    macros->SelectItem(1, false, true);
    host->RunUntilIdle();
    // A macro commits code 50, a caption of "M:" plus the macro name and the macro's guid, and
    // raises that macro's BindKeys to 1.
    EXPECT_EQ(Key(2).Code, 50);
    EXPECT_EQ(Key(2).Caption, CDuiString(L"M:macro B"));
    EXPECT_EQ(Key(2).MacGuid, CDuiString(L"B"));
    EXPECT_EQ(store.m_MacroGroups[0].Macros[1].BindKeys, 1);
    EXPECT_EQ(parent->results, std::vector<LPARAM>{1});
}

TEST_F(PopMouseKeySelTest, AKeyWithoutAnEntryStoresNothingAndSaysSo) {
    OpenPopup(7, dir.path());
    // Answers the message box that the missing key entry raises.
    host->QueueMessageBoxAnswer(1);
    ClickAt(ListItem(L"list_MouseKey_Mouse", 9));
    EXPECT_EQ(host->MessageBoxTexts(), std::vector<std::wstring>{L"对不起没有找到对应功能!"});
    // Checked with count(), because Key() would add the entry that should be absent.
    EXPECT_EQ(config.KeyLists[0].count(L"btn_MouseKey_Click7"), 0u);
}

TEST_F(PopMouseKeySelTest, LanguagePairsAnswerTextIdsWithoutRegardToCase) {
    OpenPopup(1, dir.path());
    popup->SetLanguagePairs({{L"keysel_media", L"Media"}, {L"Apply", L"Use"}});
    // Lookup ignores case in both the stored id and the asked id; an id with no pair gives
    // nullptr.
    EXPECT_STREQ(popup->QueryControlText(L"KEYSEL_MEDIA", nullptr), L"Media");
    EXPECT_STREQ(popup->QueryControlText(L"apply", nullptr), L"Use");
    EXPECT_EQ(popup->QueryControlText(L"keysel_dpi", nullptr), nullptr);
}

} // namespace
} // namespace keypaneltest
