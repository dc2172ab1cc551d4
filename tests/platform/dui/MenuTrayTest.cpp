// Menus built from XML and the tray icon.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

// The fixture adds nothing to DuiTest; each test opens its own window.
class MenuTrayTest : public DuiTest {};

TEST_F(MenuTrayTest, MenuReportsTheChosenItemByNotificationAndMessage) {
    SkinWindow* w = OpenAllControls();
    auto* menu = new CMenuWnd;
    // The menu window gets the class name MenuWnd, which is how FindWindow locates it.
    ASSERT_TRUE(menu->Init(nullptr, Fixture("menu.xml").c_str(), POINT{100, 100}, &w->PM()));
    HWND mh = win::FindWindow(L"MenuWnd", nullptr);
    ASSERT_NE(mh, nullptr);
    RECT rc{};
    win::GetWindowRect(mh, &rc);
    EXPECT_EQ(rc, (RECT{100, 100, 220, 174})); // three 24-high items and a 1-pixel frame
    EXPECT_TRUE(win::IsTopmost(mh));
    // In window coordinates the 1-pixel frame comes first, then 24-high items at 1..25, 25..49 and
    // 49..73, so y 61 hits the third item.
    host->Click(mh, 50, 61); // "exit"
    host->RunUntilIdle();
    const auto notes = w->Of({L"menu"});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].sender, L"exit");
    // The choice arrives both as a menu notification and in menuClicks, and each holds exactly one
    // entry.
    EXPECT_EQ(w->menuClicks, (std::vector<std::wstring>{L"exit"}));
    EXPECT_FALSE(win::IsWindow(mh));
    EXPECT_FALSE(CMenuWnd::IsMenuAlive(menu));
}

// The cases are: the menu's itemtextcolor and itemfont 1 give red 16-pixel bold text; an element's
// own textcolor beats the menu's itemtextcolor; with neither, the text is black in the 12-pixel
// default font.
TEST_F(MenuTrayTest, BareMenuTakesTheWindowsFontsAndTheItemColours) {
    SkinWindow* w = OpenAllControls();
    const struct {
        const wchar_t* xml;
        DWORD text;   // the item text's colour
        int fontSize; // the size of the item font
    } cases[] = {
        {LR"(<Menu itemtextcolor="#FFFF0000" itemfont="1"><MenuElement name="m" text="WWWW"/></Menu>)",
         0xFFFF0000, 16},
        {LR"(<Menu itemtextcolor="#FFFF0000"><MenuElement name="m" text="WWWW" textcolor="#FF0000FF"/></Menu>)",
         0xFF0000FF, 12},
        {LR"(<Menu><MenuElement name="m" text="WWWW"/></Menu>)", 0xFF000000, 12},
    };
    for (const auto& c : cases) {
        auto* menu = new CMenuWnd;
        ASSERT_TRUE(menu->Init(nullptr, c.xml, POINT{100, 100}, &w->PM()));
        host->RunUntilIdle();
        CPaintManagerUI& pm = menu->GetPaintManager();
        // The window's fonts: its default face and its font 1.
        EXPECT_EQ(pm.GetDefaultFontInfo()->sFontName, CDuiString(L"DejaVu Sans"));
        ASSERT_NE(pm.GetFontInfo(1), nullptr);
        // Font 1 is checked because the first case's itemfont="1" selects it.
        EXPECT_TRUE(pm.GetFontInfo(1)->bBold);
        auto* item = static_cast<CMenuElementUI*>(pm.FindControl(L"m"));
        ASSERT_NE(item, nullptr);
        const RECT rc = item->GetPos();
        // The item is rendered onto white so that ink shows as darker pixels.
        auto bitmap = CRenderEngine::GenerateBitmap(&pm, item, rc, 0xFFFFFFFF);
        ASSERT_NE(bitmap, nullptr);
        // The darkest text pixel has the item colour's hue.
        DWORD darkest = 0xFFFFFFFF;
        // Starting at white's channel sum of 765 lets any darker pixel replace it.
        int darkestSum = 3 * 255;
        int inkColumns = 0;
        for (int x = 0; x < bitmap->GetWidth(); ++x) {
            bool ink = false;
            for (int y = 0; y < bitmap->GetHeight(); ++y) {
                const DWORD p = bitmap->GetPixel(x, y);
                // Only fully opaque pixels are measured.
                if ((p >> 24) != 0xFF)
                    continue;
                const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
                // A column counts as ink once one pixel sums below 600; pure red sums to 255, for
                // example.
                if (sum < 600)
                    ink = true;
                if (sum < darkestSum) {
                    darkestSum = sum;
                    darkest = p;
                }
            }
            // The number of ink columns measures how wide the drawn text is.
            inkColumns += ink ? 1 : 0;
        }
        // The darkest pixel must equal the item colour exactly, not just be close to it.
        EXPECT_EQ(darkest, c.text) << win::WideToUtf8(c.xml);
        // Four W of a 16-pixel bold face are wider than of the 12-pixel default.
        if (c.fontSize == 16)
            EXPECT_GT(inkColumns, 50) << win::WideToUtf8(c.xml);
        else
            EXPECT_LT(inkColumns, 50) << win::WideToUtf8(c.xml);
        // Each menu is closed and the host runs until idle before the next case opens another.
        menu->Close(0);
        host->RunUntilIdle();
    }
}

// An item's fixed width never cuts its text: the item and the menu grow to
// it; a short text keeps the fixed width.
TEST_F(MenuTrayTest, AFixedItemWidthGrowsToItsText) {
    SkinWindow* w = OpenAllControls();
    auto* menu = new CMenuWnd;
    ASSERT_TRUE(menu->Init(nullptr,
                           LR"(<Menu><MenuElement name="long" text="Restore factory settings" width="100"/>)"
                           LR"(<MenuElement name="short" text="Go" width="100"/></Menu>)",
                           POINT{100, 100}, &w->PM()));
    host->RunUntilIdle();
    CPaintManagerUI& pm = menu->GetPaintManager();
    pm.UpdateLayout();
    auto* item = static_cast<CMenuElementUI*>(pm.FindControl(L"long"));
    // The text is measured in the default font with DT_SINGLELINE, the way the item draws it.
    const int text = CRenderEngine::GetTextSize(nullptr, &pm, item->GetText(), -1, DT_SINGLELINE).cx;
    // The item draws its text 24 from its left and 8 from its right.
    EXPECT_GE(item->GetPos().right - item->GetPos().left - 32, text);
    EXPECT_EQ(pm.FindControl(L"short")->GetFixedWidth(), 100);
    RECT window{};
    win::GetWindowRect(menu->GetHWND(), &window);
    // The window must be at least as wide as the widened item, so the text is not cut at the menu
    // edge.
    EXPECT_GE(window.right - window.left, item->GetPos().right - item->GetPos().left);
}

// With right and bottom alignment, the point 300,300 becomes the menu's bottom-right corner.
TEST_F(MenuTrayTest, HiddenItemsShrinkTheMenuAndAlignmentPlacesIt) {
    SkinWindow* w = OpenAllControls();
    auto* menu = new CMenuWnd;
    // The checks map turns "settings" on when the menu is built.
    std::map<CDuiString, bool> checks{{CDuiString(L"settings"), true}};
    ASSERT_TRUE(menu->Init(nullptr, Fixture("menu.xml").c_str(), POINT{300, 300}, &w->PM(), &checks,
                           eMenuAlignment_Right | eMenuAlignment_Bottom));
    CMenuUI* root = menu->GetMenuUI();
    ASSERT_NE(root, nullptr);
    auto* settings = static_cast<CMenuElementUI*>(menu->GetPaintManager().FindControl(L"settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsChecked());
    root->GetItemAt(0)->SetVisible(false);
    // ResizeMenu recomputes the size after an item is hidden. Trace: two 24-high items and the two
    // frame pixels give 50, so the window spans 250..300 and 180..300.
    menu->ResizeMenu();
    RECT rc{};
    win::GetWindowRect(menu->GetHWND(), &rc);
    EXPECT_EQ(rc, (RECT{180, 250, 300, 300}));
    // Escape closes the menu without a choice, so menuClicks stays empty.
    host->KeyPress(menu->GetHWND(), win::VK_ESCAPE);
    host->RunUntilIdle();
    EXPECT_FALSE(CMenuWnd::IsMenuAlive(menu));
    EXPECT_TRUE(w->menuClicks.empty());
}

TEST_F(MenuTrayTest, TrayIconRecordsStateAndReportsClicks) {
    SkinWindow* w = OpenAllControls();
    {
        CTrayIcon tray;
        // The 107 comes back as the icon resource and the 1025 as the message that delivers tray
        // events.
        tray.CreateTrayIcon(w->GetHWND(), 107, L"Wrenfold", 1025);
        auto icons = host->GetTrayIcons();
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].tip, L"Wrenfold");
        EXPECT_EQ(icons[0].iconResource, 107);
        tray.SetTooltipText(L"Brisling");
        EXPECT_EQ(host->GetTrayIcons()[0].tip, L"Brisling");
        // A right-button release on the icon reaches the window as message 1025, with the mouse
        // message as lParam.
        EXPECT_TRUE(host->TrayEvent(icons[0].id, win::WM_RBUTTONUP));
        host->RunUntilIdle();
        ASSERT_EQ(w->custom.size(), 1u);
        EXPECT_EQ(w->custom[0], (std::pair<UINT, LPARAM>{1025, win::WM_RBUTTONUP}));
    }
    EXPECT_TRUE(host->GetTrayIcons().empty());
}

TEST_F(MenuTrayTest, DialogAnswersAreInjected) {
    // Only one file answer is queued. The save dialog takes it, and the open dialog that follows
    // returns nullopt.
    host->QueueFileDialogAnswer(std::wstring(L"/tmp/a.Mouse.Config"));
    host->QueueMessageBoxAnswer(win::IDCANCEL);
    win::FileDialogRequest req;
    req.filters = {{L"Config", L"*.Mouse.Config"}};
    EXPECT_EQ(win::GetSaveFileName(req), std::optional<std::wstring>(L"/tmp/a.Mouse.Config"));
    EXPECT_EQ(win::GetOpenFileName(req), std::nullopt);
    EXPECT_EQ(win::MessageBox(nullptr, L"Sure?", L"", win::MB_OKCANCEL), win::IDCANCEL);
    // Both dialogs are recorded even though only one got an answer, and the first is the save.
    EXPECT_EQ(host->FileDialogRequests().size(), 2u);
    EXPECT_TRUE(host->FileDialogRequests()[0].save);
    EXPECT_EQ(host->MessageBoxTexts(), (std::vector<std::wstring>{L"Sure?"}));
}

} // namespace
} // namespace duitest
