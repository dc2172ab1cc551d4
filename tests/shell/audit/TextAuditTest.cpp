// The text audit of both programs on the demo line, in English and in
// Simplified Chinese: the main window, every device page and its tabs, the
// menus, the colour picker, the key-selection popup, the macro page, the
// settings window, the version window and the message boxes are opened in
// turn; every visible text of every window on the screen is checked (no
// language key, nothing of the other language's file, nothing wider than
// its control, no button without a caption) and every window is written as
// a PNG under the build tree (TEXT_AUDIT_SHOTS).
#include "TextAudit.h"

#include "shell/WrenfoldTestSupport.h"

#include "keyboard/ui/KeyboardPage.h"
#include "macro/ui/MacroPage.h"
#include "mouse/sound/ui/SpectrumView.h"
#include "mouse/ui/MousePage.h"
#include "multidevice/ui/PadUI.h"
#include "multidevice/ui/PublicLedUI.h"
#include "platform/dui/controls/Combo.h"
#include "shell/WrenfoldMainWnd.h"
#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

#include <cstdio>

namespace brislingtest {
namespace {

using textaudit::LanguageWords;
using textaudit::TextAudit;

// The language files of a language, shared and Wrenfold's own.
std::vector<fs::path> LanguageFiles(const fs::path& res, bool chinese) {
    const char* code = chinese ? "lan_cn.ini" : "lan_en.ini";
    return {res / "Language" / code, res / "Language" / "Wrenfold" / code};
}

class TextAuditTest : public WrenfoldFolderTest {
protected:
    void SetUp() override {
        // Brisling's folder; Wrenfold's test adds its own files.
        BrislingTest::SetUp();
    }
    void TearDown() override {
        if (IsWrenfold())
            WrenfoldFolderTest::TearDown();
        else
            BrislingTest::TearDown();
    }
    void UseWrenfold() {
        SetEdition(Edition::Wrenfold);
        RegisterLayoutAttributeClasses();
        fs::copy(fs::path(SOURCE_ROOT) / "res-wrenfold", dir.path() / "res",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // The audit of one program in one language.
    // The program starts in the other language; SwitchLanguage then turns
    // it to this one, as a user does in the settings window.
    void StartAudit(const std::string& program, bool chinese) {
        SetOption(L"Set", L"Language", chinese ? L"1" : L"0");
        const fs::path res = dir.path() / "res";
        audit =
            std::make_unique<TextAudit>(LanguageWords::Load(LanguageFiles(res, chinese)),
                                        LanguageWords::Load(LanguageFiles(res, !chinese)), chinese,
                                        fs::path(TEXT_AUDIT_SHOTS), program + "-" + (chinese ? "zh" : "en"));
        // Device names stay as they are in every language.
        for (int d = 0; d < kDemoCount; ++d) {
            const std::wstring product = DemoSpec(static_cast<Demo>(d)).product;
            audit->AddName(product);
            audit->AddName(product.substr(product.find(L'-') + 1));
        }
        // Each language's name in the language chooser is its own; the
        // unit of the polling rates is the same in both languages; "Null"
        // is the DPI table's text for a level the device does not report.
        for (const wchar_t* name : {L"简体中文", L"English", L"Hz", L"Null"})
            audit->AddName(name);
        AddDevices({kVX4, kVX2C, kVX2P, kVX0, kLT1, kMAT1});
        RegisterSpectrumView();
    }

    void Report() {
        std::printf("text audit %s: %d windows, %d texts checked, %zu faults\n", Prefix().c_str(),
                    audit->Windows(), audit->Texts(), audit->Faults().size());
        for (const std::string& fault : audit->Faults())
            ADD_FAILURE() << fault;
    }
    std::string Prefix() const { return program + "-" + language; }

    std::set<HWND> Shown() {
        std::set<HWND> shown;
        for (HWND h : win::EnumWindows())
            if (win::IsWindowVisible(h))
                shown.insert(h);
        return shown;
    }
    std::vector<HWND> NewSince(const std::set<HWND>& before) {
        std::vector<HWND> added;
        for (HWND h : win::EnumWindows())
            if (!before.count(h) && win::IsWindowVisible(h) && FindPaintManager(h))
                added.push_back(h);
        return added;
    }

    // The n-th control of that name among the shown windows (null when none).
    CControlUI* Named(const wchar_t* name, int n = 0, HWND in = nullptr) {
        std::vector<CControlUI*> found;
        for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers()) {
            if (in && pm->GetPaintWindow() != in)
                continue;
            if (!pm->GetRoot() || !win::IsWindowVisible(pm->GetPaintWindow()))
                continue;
            pm->UpdateLayout();
            struct Find {
                const wchar_t* name;
                std::vector<CControlUI*>* found;
            } find{name, &found};
            pm->GetRoot()->FindControl(
                [](CControlUI* c, LPVOID data) -> CControlUI* {
                    auto* f = static_cast<Find*>(data);
                    if (c->GetName() == f->name)
                        f->found->push_back(c);
                    return nullptr;
                },
                &find, UIFIND_ALL);
        }
        return n < static_cast<int>(found.size()) ? found[static_cast<std::size_t>(n)] : nullptr;
    }

    // What a user does to a control: a click in its middle when it is on
    // the screen, else its click notification.
    void Press(CControlUI* c) {
        CPaintManagerUI* pm = c->GetManager();
        pm->UpdateLayout();
        const RECT rc = c->GetPos();
        if (c->IsVisible() && !win::IsRectEmpty(rc)) {
            if (rightClick)
                host->RightClick(pm->GetPaintWindow(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            else
                host->Click(pm->GetPaintWindow(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        } else if (auto* combo = static_cast<CComboUI*>(c->GetInterface(L"Combo"))) {
            combo->Activate();
        } else {
            pm->SendNotify(c, DUI_MSGTYPE_CLICK);
        }
    }

    // Presses the control; every window it opens is checked (also a modal
    // one, from inside its loop), the steps run inside it each followed by
    // a check, then the new windows are closed; the windows shown are
    // checked again.
    void Visit(const std::string& step, CControlUI* c, std::vector<std::function<void(HWND)>> inside = {}) {
        if (!c) {
            std::printf("  %s: not reached\n", step.c_str());
            return;
        }
        const std::set<HWND> before = Shown();
        auto popup = std::make_shared<HWND>(nullptr);
        auto checkNew = [this, before, step, popup] {
            for (HWND h : NewSince(before)) {
                std::printf("    opened %s\n", win::WideToUtf8(win::GetClassName(h)).c_str());
                if (!*popup)
                    *popup = h;
                audit->CheckWindow(*host, h, step);
            }
        };
        host->QueueIdleAction(checkNew);
        for (std::size_t i = 0; i < inside.size(); ++i) {
            auto action = inside[i];
            host->QueueIdleAction([action, popup] {
                if (*popup)
                    action(*popup);
            });
            host->QueueIdleAction([this, before, step, i] {
                for (HWND h : NewSince(before))
                    audit->CheckWindow(*host, h, step + "-" + std::to_string(i + 1));
            });
        }
        host->QueueIdleAction([this, before] { CloseNew(before); });
        std::printf("  %s: %s%s\n", step.c_str(), win::WideToUtf8(c->GetName().str()).c_str(),
                    c->IsVisible() ? "" : " (hidden)");
        Press(c);
        host->RunUntilIdle();
        CloseNew(before);
        host->RunUntilIdle();
        audit->Check(*host, step + "-after");
    }
    void Visit(const std::string& step, const wchar_t* name, int n = 0,
               std::vector<std::function<void(HWND)>> inside = {}) {
        Visit(step, Named(name, n), std::move(inside));
    }
    void CloseNew(const std::set<HWND>& before) {
        std::vector<HWND> added = NewSince(before);
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            win::PostMessage(*it, win::WM_CLOSE, 0, 0);
    }
    // A step inside a popup: press the n-th control of that name in it.
    std::function<void(HWND)> Inside(const wchar_t* name, int n = 0) {
        return [this, name, n](HWND popup) {
            if (CControlUI* c = Named(name, n, popup))
                Press(c);
        };
    }
    // Every control of that name, pressed in turn with a check after each.
    // The device page's tabs, each in turn.
    void VisitTabs(const std::string& step) {
        for (const wchar_t* tab : {L"opt_mouse_keys", L"opt_mouse_adv", L"opt_mouse_light"})
            if (CControlUI* c = Named(tab))
                Visit(step + "-" + win::WideToUtf8(tab), c);
    }
    void VisitAll(const std::string& step, const wchar_t* name) {
        for (int n = 0;; ++n) {
            CControlUI* c = Named(name, n);
            if (!c)
                break;
            Visit(step + std::to_string(n), c);
        }
    }
    // The message boxes of each style with the texts the pages give them.
    void VisitMessageBoxes(HWND main) {
        const CDuiString tip = LanguageText(L"Mouse", L"Tip");
        const CDuiString ok = LanguageText(L"Mouse", L"MessageOK");
        const CDuiString cancel = LanguageText(L"Mouse", L"MessageCancel");
        for (int style : {0, 1, 2, 3}) {
            const std::string step = "msgbox-style" + std::to_string(style);
            host->QueueIdleAction([this, step] {
                HWND box = win::FindWindow(L"MsgWnd", nullptr);
                if (box)
                    audit->CheckWindow(*host, box, step);
                if (box)
                    win::PostMessage(box, win::WM_CLOSE, 0, 0);
            });
            ShowMsgBox(main, tip, LanguageText(L"Mouse", L"NoDevice"), style, ok, cancel);
            host->RunUntilIdle();
        }
        const std::set<HWND> before = Shown();
        ShowMsgBoxModeless(main, tip, LanguageText(L"Mouse", L"ImportErr"), ok, cancel);
        host->RunUntilIdle();
        for (HWND h : NewSince(before))
            audit->CheckWindow(*host, h, "msgbox-modeless");
        CloseNew(before);
        host->RunUntilIdle();
    }

    // The settings window's language chooser turns the program to the
    // language of the audit; every window is checked while the settings
    // window is still open, and again after it closed.
    void SwitchLanguage(bool chinese) {
        const std::set<HWND> before = Shown();
        host->QueueIdleAction([chinese] {
            const HWND setting = win::FindWindow(L"setting", nullptr);
            ASSERT_NE(setting, nullptr);
            auto* combo = static_cast<CComboUI*>(FindPaintManager(setting)->FindControl(L"btn_language"));
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < combo->GetCount(); ++i)
                if (combo->GetItemAt(i)->GetName() == (chinese ? L"lan_cn" : L"lan_en"))
                    combo->SelectItem(i, false, true);
        });
        host->QueueIdleAction([this] { audit->Check(*host, "language-switch"); });
        host->QueueIdleAction([this, before] { CloseNew(before); });
        Press(Named(L"btn_set"));
        host->RunUntilIdle();
        audit->Check(*host, "language-switched");
    }
    // The names of the user's own macros and groups, as the macro page
    // lists them, stay as they are.
    void KeepMacroNames() {
        for (int n = 0;; ++n) {
            CControlUI* row = nullptr;
            int seen = 0;
            for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers()) {
                if (!pm->GetRoot())
                    continue;
                std::vector<CControlUI*> nodes;
                pm->GetRoot()->FindControl(
                    [](CControlUI* c, LPVOID data) -> CControlUI* {
                        if (c->GetInterface(L"TreeNode"))
                            static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
                        return nullptr;
                    },
                    &nodes, UIFIND_ALL);
                for (CControlUI* node : nodes)
                    if (seen++ == n)
                        row = node;
            }
            if (!row)
                break;
            audit->AddName(static_cast<CTreeNodeUI*>(row->GetInterface(L"TreeNode"))->GetItemText().str());
        }
    }

    void SettingsAndVersion() {
        Visit("settings", L"btn_set", 0,
              {Inside(L"setting_pages", 0), Inside(L"setting_pages", 1), Inside(L"setting_pages", 2),
               Inside(L"setting_pages", 3), Inside(L"btn_language")});
        Visit("version", L"modal_popwnd_btn");
    }

    // The tree's context menus: a right click on the first group's row.
    void VisitTreeMenus() {
        for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers()) {
            if (!pm->GetRoot())
                continue;
            CControlUI* node = pm->GetRoot()->FindControl(
                [](CControlUI* c, LPVOID) -> CControlUI* {
                    return c->GetInterface(L"TreeNode") && c->IsVisible() ? c : nullptr;
                },
                nullptr, UIFIND_VISIBLE);
            if (!node)
                continue;
            rightClick = true;
            Visit("macro-group-menu", node);
            rightClick = false;
            return;
        }
    }

    std::unique_ptr<TextAudit> audit;
    std::string program, language;
    bool rightClick = false;
};

class BrislingTextAudit : public TextAuditTest, public ::testing::WithParamInterface<bool> {};
class WrenfoldTextAudit : public TextAuditTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BrislingTextAudit, EveryWindowShowsOnlyTheLanguageInUse) {
    program = "brisling";
    language = GetParam() ? "zh" : "en";
    StartAudit(program, GetParam());
    auto* w = new CK317MainWnd(MakeMousePage(), std::make_unique<MacroPage>());
    ASSERT_TRUE(w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690));
    ASSERT_TRUE(PumpUntil([&] { return !BarRows(w).empty() && !BarRows(w)[0].empty(); }));
    SwitchLanguage(GetParam());

    const auto rows = BarRows(w);
    int device = 0;
    for (const auto& row : rows)
        for (const auto& name : row) {
            const std::string step = "device" + std::to_string(device++);
            Visit(step, name.c_str());
            VisitTabs(step);
        }
    // The first mouse's page: popups, pickers, menus and lists.
    Visit("device-first", rows[0][0].c_str());
    Visit("tab-keys", L"opt_mouse_keys");
    // The key panel on the page, each of its lists in turn.
    Visit("key-panel", L"btn_MouseKey_Click1");
    for (int n = 0; n < 7; ++n)
        Visit("key-panel-list" + std::to_string(n), L"MouseKey_switch", n);
    Visit("tab-dpi", L"opt_mouse_adv");
    Visit("dpi-colour", L"btn_MouseAdv_Color0");
    Visit("tab-light", L"opt_mouse_light");
    Visit("light-colour", L"btn_MouseLed_ColVal0");
    Visit("light-mode", L"btn_MouseLed_LedModeBut");
    Visit("sound", L"SoundOpt");
    Visit("profiles", L"btn_Mouse_SelProfile");
    Visit("more", L"btn_Mouse_More");
    // The macro page and its menus.
    Press(Named(L"btn_Mac"));
    host->RunUntilIdle();
    KeepMacroNames();
    Visit("macro", L"btn_Mac");
    VisitTreeMenus();
    Visit("macro-group", L"opt_Macro_AddMacGroup");
    Visit("macro-new", L"opt_Macro_AddNewMac");
    SettingsAndVersion();
    VisitMessageBoxes(w->GetHWND());
    Report();
}

TEST_P(WrenfoldTextAudit, EveryWindowShowsOnlyTheLanguageInUse) {
    program = "wrenfold";
    language = GetParam() ? "zh" : "en";
    UseWrenfold();
    StartAudit(program, GetParam());
    WrenfoldPages pages;
    pages.mouse = MakeMousePage();
    pages.keyboard = MakeKeyboardPage();
    pages.pad = std::make_unique<PadUI>();
    pages.publicLed = std::make_unique<PublicLedUI>();
    pages.macro = std::make_unique<MacroPage>();
    auto* w = new CMainWnd(std::move(pages));
    ASSERT_TRUE(w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690));
    auto* row = static_cast<CContainerUI*>(w->PM().FindControl(L"device_item_hlayout"));
    ASSERT_TRUE(PumpUntil([&] { return row && row->GetCount() >= kDemoCount; }));
    SwitchLanguage(GetParam());

    // The shared lighting page.
    Visit("lighting", L"btn_console");
    Visit("lighting-colour", L"btn_PublicLed_ColVal0");
    for (int m = 0; m < 8; ++m) {
        const std::wstring mode = L"opt_PublicLed_Mode" + std::to_wstring(m);
        Visit("lighting-mode" + std::to_string(m), mode.c_str());
    }
    // Each device's page, its tabs, menus and pickers.
    std::vector<std::wstring> tiles;
    for (int i = 0; i < row->GetCount(); ++i)
        tiles.push_back(row->GetItemAt(i)->GetName().str());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::string step = "device" + std::to_string(i);
        Visit(step, tiles[i].c_str());
        for (const wchar_t* name : {L"btn_Mouse_More", L"btn_KB_More", L"btn_Pad_More"})
            Visit(step + "-more", name);
        Visit(step + "-keys", L"opt_mouse_keys");
        Visit(step + "-key-popup", L"btn_MouseKey_Click1", 0,
              {Inside(L"MouseKey_switch", 0), Inside(L"MouseKey_switch", 1), Inside(L"MouseKey_switch", 2),
               Inside(L"MouseKey_switch", 3), Inside(L"MouseKey_switch", 4), Inside(L"MouseKey_switch", 5),
               Inside(L"MouseKey_switch", 6)});
        Visit(step + "-keyboard-key", L"btn_KBKey_A");
        Visit(step + "-dpi", L"opt_mouse_adv");
        Visit(step + "-light", L"opt_mouse_light");
        for (const wchar_t* name : {L"btn_MouseLed_ColVal0", L"btn_KBLed_ColVal0", L"btn_PadLed_ColVal0"})
            Visit(step + "-colour", name);
        for (const wchar_t* name : {L"btn_KBLed_LedMode"})
            Visit(step + "-mode", name);
    }
    Press(Named(L"btn_Mac"));
    host->RunUntilIdle();
    KeepMacroNames();
    Visit("macro", L"btn_Mac");
    VisitTreeMenus();
    Visit("macro-group", L"opt_Macro_AddMacGroup");
    SettingsAndVersion();
    VisitMessageBoxes(w->GetHWND());
    Report();
}

// The audit finds what it looks for: a message box whose texts no language
// answers shows its key ("MessageOK"); a text of the other language and a cut text are
// found too.
TEST_F(TextAuditTest, TheAuditReportsKeysOtherLanguageAndCutTexts) {
    program = "selfcheck";
    language = "en";
    const fs::path res = dir.path() / "res";
    TextAudit check(LanguageWords::Load(LanguageFiles(res, false)),
                    LanguageWords::Load(LanguageFiles(res, true)), false, fs::path(TEXT_AUDIT_SHOTS),
                    "selfcheck");
    CurrentLanguage() = LanguageTexts(); // no language answers the box's keys
    auto* box = new CMsgWnd(1);
    ASSERT_NE(box->Create(nullptr, L"msgwnd", win::WS_POPUP | win::WS_VISIBLE, 0), nullptr);
    box->ShowWindow(true, false);
    box->SetMsg(L"确定");
    box->SetControlText(L"cancel_btn", L"A caption far too long for its button");
    host->RunUntilIdle();
    check.Check(*host, "box");
    std::string faults;
    for (const std::string& fault : check.Faults())
        faults += fault + "\n";
    EXPECT_NE(faults.find("confirm_btn: language key \"MessageOK\""), std::string::npos) << faults;
    EXPECT_NE(faults.find("MessageText: Chinese text"), std::string::npos) << faults;
    EXPECT_NE(faults.find("cancel_btn: wider than its control"), std::string::npos) << faults;
    EXPECT_EQ(check.Windows(), 1);
    win::DestroyWindow(box->GetHWND());
}

INSTANTIATE_TEST_SUITE_P(Languages, BrislingTextAudit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });
INSTANTIATE_TEST_SUITE_P(Languages, WrenfoldTextAudit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Chinese" : "English"; });

} // namespace
} // namespace brislingtest
