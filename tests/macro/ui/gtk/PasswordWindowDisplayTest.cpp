// The password window of the protected macro group import under X with the
// GTK host: its look in English and Simplified Chinese (kept as
// screenshots), a wrong password typed through XTest shows the tip and
// keeps the window, the right one decrypts the file and closes it. Skipped
// without a display.
#include <gtest/gtest.h>

#include <string>

#include "macro/EncryptedGroupFile.h"
#include "macro/ui/PassWordWnd.h"
#include "platform/dui/host/UIHost.h"
#include "shell/WindowLanguage.h"
#include "uikit/Language.h"
#include "support/DisplayTestSupport.h"

#include <X11/keysym.h>

namespace {

using namespace displaytest;

constexpr int kWidth = 400;
constexpr int kHeight = 236;
const std::string kPlain = R"({"GroupName":"protected"})";

class PasswordWindowOnDisplay : public MainWindowOnDisplay {
protected:
    void SetUp() override {
        Prepare(Edition::Brisling, {"res"});
        if (!Prepared())
            return;
        file = dir.Write("group.Macro.Config.Encrypt", macrotest::Encrypt(kPlain, "fish")).string();
    }
    void TearDown() override {
        MainWindowOnDisplay::TearDown();
        CurrentLanguage() = LanguageTexts{};
    }

    // The window in decrypt mode on `language`'s texts, shown at 40,30.
    void Open(int language) {
        CurrentLanguage() = LoadLanguage(language);
        auto* window = new PassWordWnd;
        window->SetDecrypt(file, &plain);
        ASSERT_TRUE(window->Create(nullptr, L"PassWordWnd", 0x96C80000, 0, 40, 30, kWidth, kHeight));
        hwnd = window->GetHWND();
        pm = DuiLib::FindPaintManager(hwnd);
        ASSERT_TRUE(pm);
        ASSERT_TRUE(PumpUntil([&] { return Viewable(); }));
    }
    void Type(const std::string& text) {
        Display* d = probe->get();
        for (char c : text) {
            const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(c));
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
        }
        XSync(d, False);
    }
    // Waits until every message and GTK event (the repaint too) is handled.
    static void Settle() {
        PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); });
    }
    bool TipShown() {
        DuiLib::CControlUI* tip = Control(L"label_tip");
        return tip && tip->IsVisible();
    }

    std::string file;
    std::string plain;
};

TEST_F(PasswordWindowOnDisplay, AWrongPasswordShowsTheTipAndTheRightOneDecrypts) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    EXPECT_EQ(Text(L"label_title"), L"Protected macro group");
    EXPECT_EQ(Text(L"check_show"), L"Show password");
    ASSERT_TRUE(ClickOn(L"edit_pwd"));
    Type("wrong");
    ASSERT_TRUE(PumpUntil([&] { return Text(L"edit_pwd") == L"wrong"; }));
    ASSERT_TRUE(ClickOn(L"btn_ok"));
    ASSERT_TRUE(PumpUntil([&] { return TipShown(); }));
    EXPECT_TRUE(win::IsWindow(hwnd)); // the window stays for another try
    EXPECT_TRUE(plain.empty());
    Settle();
    Screenshot(TEST_BINARY_DIR "/password-window-en.png", kWidth, kHeight);

    // Typing again hides the tip; the right password closes the window.
    ASSERT_TRUE(ClickOn(L"edit_pwd"));
    Display* d = probe->get();
    for (int i = 0; i < 5; ++i) {
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_BackSpace), True, CurrentTime);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_BackSpace), False, CurrentTime);
    }
    Type("fish");
    ASSERT_TRUE(PumpUntil([&] { return Text(L"edit_pwd") == L"fish"; }));
    EXPECT_FALSE(TipShown());
    ASSERT_TRUE(ClickOn(L"btn_ok"));
    ASSERT_TRUE(PumpUntil([&] { return !win::IsWindow(hwnd); }));
    EXPECT_EQ(plain, kPlain);
}

TEST_F(PasswordWindowOnDisplay, TheChineseTextsFitTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    EXPECT_EQ(Text(L"label_title"), L"加密的宏分组");
    EXPECT_EQ(Text(L"check_show"), L"显示密码");
    ASSERT_TRUE(ClickOn(L"btn_ok")); // nothing typed: wrong
    ASSERT_TRUE(PumpUntil([&] { return TipShown(); }));
    EXPECT_EQ(Text(L"label_tip"), L"密码错误");
    Settle();
    Screenshot(TEST_BINARY_DIR "/password-window-cn.png", kWidth, kHeight);
    ASSERT_TRUE(ClickOn(L"btn_cancel"));
    ASSERT_TRUE(PumpUntil([&] { return !win::IsWindow(hwnd); }));
    EXPECT_TRUE(plain.empty());
}

} // namespace
