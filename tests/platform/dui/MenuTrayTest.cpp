// Menus built from XML and the tray icon.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

class MenuTrayTest : public DuiTest {};

TEST_F(MenuTrayTest, MenuReportsTheChosenItemByNotificationAndMessage) {
    SkinWindow* w = OpenAllControls();
    auto* menu = new CMenuWnd;
    ASSERT_TRUE(menu->Init(nullptr, Fixture("menu.xml").c_str(), POINT{100, 100}, &w->PM()));
    HWND mh = win::FindWindow(L"MenuWnd", nullptr);
    ASSERT_NE(mh, nullptr);
    RECT rc{};
    win::GetWindowRect(mh, &rc);
    EXPECT_EQ(rc, (RECT{100, 100, 220, 174})); // three 24-high items and a 1-pixel frame
    EXPECT_TRUE(win::IsTopmost(mh));
    host->Click(mh, 50, 61); // "exit"
    host->RunUntilIdle();
    const auto notes = w->Of({L"menu"});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].sender, L"exit");
    EXPECT_EQ(w->menuClicks, (std::vector<std::wstring>{L"exit"}));
    EXPECT_FALSE(win::IsWindow(mh));
    EXPECT_FALSE(CMenuWnd::IsMenuAlive(menu));
}

TEST_F(MenuTrayTest, HiddenItemsShrinkTheMenuAndAlignmentPlacesIt) {
    SkinWindow* w = OpenAllControls();
    auto* menu = new CMenuWnd;
    std::map<CDuiString, bool> checks{{CDuiString(L"settings"), true}};
    ASSERT_TRUE(menu->Init(nullptr, Fixture("menu.xml").c_str(), POINT{300, 300}, &w->PM(), &checks,
                           eMenuAlignment_Right | eMenuAlignment_Bottom));
    CMenuUI* root = menu->GetMenuUI();
    ASSERT_NE(root, nullptr);
    auto* settings = static_cast<CMenuElementUI*>(menu->GetPaintManager().FindControl(L"settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsChecked());
    root->GetItemAt(0)->SetVisible(false);
    menu->ResizeMenu();
    RECT rc{};
    win::GetWindowRect(menu->GetHWND(), &rc);
    EXPECT_EQ(rc, (RECT{180, 250, 300, 300}));
    host->KeyPress(menu->GetHWND(), win::VK_ESCAPE);
    host->RunUntilIdle();
    EXPECT_FALSE(CMenuWnd::IsMenuAlive(menu));
    EXPECT_TRUE(w->menuClicks.empty());
}

TEST_F(MenuTrayTest, TrayIconRecordsStateAndReportsClicks) {
    SkinWindow* w = OpenAllControls();
    {
        CTrayIcon tray;
        tray.CreateTrayIcon(w->GetHWND(), 107, L"Wrenfold", 1025);
        auto icons = host->GetTrayIcons();
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].tip, L"Wrenfold");
        EXPECT_EQ(icons[0].iconResource, 107);
        tray.SetTooltipText(L"Brisling");
        EXPECT_EQ(host->GetTrayIcons()[0].tip, L"Brisling");
        EXPECT_TRUE(host->TrayEvent(icons[0].id, win::WM_RBUTTONUP));
        host->RunUntilIdle();
        ASSERT_EQ(w->custom.size(), 1u);
        EXPECT_EQ(w->custom[0], (std::pair<UINT, LPARAM>{1025, win::WM_RBUTTONUP}));
    }
    EXPECT_TRUE(host->GetTrayIcons().empty());
}

TEST_F(MenuTrayTest, DialogAnswersAreInjected) {
    host->QueueFileDialogAnswer(std::wstring(L"/tmp/a.Mouse.Config"));
    host->QueueMessageBoxAnswer(win::IDCANCEL);
    win::FileDialogRequest req;
    req.filters = {{L"Config", L"*.Mouse.Config"}};
    EXPECT_EQ(win::GetSaveFileName(req), std::optional<std::wstring>(L"/tmp/a.Mouse.Config"));
    EXPECT_EQ(win::GetOpenFileName(req), std::nullopt);
    EXPECT_EQ(win::MessageBox(nullptr, L"Sure?", L"", win::MB_OKCANCEL), win::IDCANCEL);
    EXPECT_EQ(host->FileDialogRequests().size(), 2u);
    EXPECT_TRUE(host->FileDialogRequests()[0].save);
    EXPECT_EQ(host->MessageBoxTexts(), (std::vector<std::wstring>{L"Sure?"}));
}

} // namespace
} // namespace duitest
