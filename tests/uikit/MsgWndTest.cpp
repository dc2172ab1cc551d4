// The message box: which skin each style loads, the answer of each button,
// the texts, the quit flag and the modeless box.
#include "UiKitTestSupport.h"

#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

namespace uikittest {
namespace {

class MsgWndTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        owner = Open(L"msg2.xml");
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        // The language is reset before the base teardown, so texts loaded by one test with
        // UseLanguage do not carry into the next test.
        CurrentLanguage() = LanguageTexts();
        UiKitTest::TearDown();
    }
    // Finds the box by window class "MsgWnd" and title "msgwnd". It returns null once the box is
    // gone, which the tests use to check that every way out closes it.
    static HWND Box() { return win::FindWindow(L"MsgWnd", L"msgwnd"); }
    static void UseLanguage(const char* file) {
        CurrentLanguage() = LanguageTexts::Load(std::filesystem::path(RES_ROOT) / "Language" / file);
    }
    // A control the skin lacks counts as not shown instead of being dereferenced.
    static bool Shown(HWND box, const wchar_t* name) {
        CControlUI* c = FindPaintManager(box)->FindControl(name);
        return c && c->IsVisible();
    }
    TestWindow* owner = nullptr;
};

TEST_F(MsgWndTest, StyleChoosesTheSkin) {
    struct Case {
        Edition edition;
        int style;
        const wchar_t* skin;
    };
    // Under Brisling, styles 0 to 3 each pick their own skin, and out-of-range styles such as 7
    // and -1 fall back to msg2.xml. Under Wrenfold only style 1 differs, and styles 2 and 3 also
    // get msg2.xml.
    const Case cases[] = {{Edition::Brisling, 0, L"msg2.xml"}, {Edition::Brisling, 1, L"msg.xml"},
                          {Edition::Brisling, 2, L"msg3.xml"}, {Edition::Brisling, 3, L"msg4.xml"},
                          {Edition::Brisling, 7, L"msg2.xml"}, {Edition::Brisling, -1, L"msg2.xml"},
                          {Edition::Wrenfold, 1, L"msg.xml"},  {Edition::Wrenfold, 2, L"msg2.xml"},
                          {Edition::Wrenfold, 3, L"msg2.xml"}};
    for (const auto& c : cases) {
        SetEdition(c.edition);
        EXPECT_STREQ(CMsgWnd::SkinForStyle(c.style), c.skin) << c.style;
    }
    // The edition is set back to Brisling so the boxes built below load the four Brisling skins
    // checked above.
    SetEdition(Edition::Brisling);
    // Every skin loads and has the controls the box uses.
    for (int style : {0, 1, 2, 3}) {
        auto* box = new CMsgWnd(style);
        ASSERT_NE(box->Create(nullptr, L"msgwnd", win::WS_POPUP, 0), nullptr) << style;
        for (const wchar_t* name :
             {L"MessageTitle", L"MessageText", L"confirm_btn", L"cancel_btn", L"closebtn"})
            EXPECT_NE(box->GetPaintManager().FindControl(name), nullptr) << style << " " << name;
        win::DestroyWindow(box->GetHWND());
    }
}

TEST_F(MsgWndTest, EachWayOutGivesItsAnswer) {
    struct Case {
        const wchar_t* button; // null: the window is closed
        int answer;
    };
    // Only confirm answers 1. Cancel, the close button and a plain WM_CLOSE (the null case) all
    // answer 0.
    const Case cases[] = {{L"confirm_btn", 1}, {L"cancel_btn", 0}, {L"closebtn", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        owner->custom.clear();
        // ShowMsgBox is modal and returns only when the box closes, so the click is queued as an
        // idle action that runs inside its loop once the box exists.
        host->QueueIdleAction([&] {
            if (c.button)
                ClickControl(Box(), c.button);
            else
                win::PostMessage(Box(), win::WM_CLOSE, 0, 0);
        });
        const int answer = ShowMsgBox(owner->GetHWND(), L"", L"", 1, L"", L"");
        EXPECT_EQ(answer, c.answer) << (c.button ? win::WideToUtf8(c.button) : "close");
        EXPECT_EQ(Box(), nullptr);
        // The owner's event is checked only after draining the queue. Each way out must deliver
        // exactly one kMsgBoxPageEvent.
        host->RunUntilIdle();
        ASSERT_EQ(owner->custom.size(), 1u);
        EXPECT_EQ(owner->custom[0].first, kMsgBoxPageEvent);
    }
}

TEST_F(MsgWndTest, TextsReplaceTheSkinsOnlyWhenGiven) {
    UseLanguage("lan_en.ini");
    std::wstring title, text, confirm;
    host->QueueIdleAction([&] {
        title = TextOf(Box(), L"MessageTitle");
        text = TextOf(Box(), L"MessageText");
        confirm = TextOf(Box(), L"confirm_btn");
        ClickControl(Box(), L"confirm_btn");
    });
    // Only the title and the confirm caption are passed. The empty message is expected to stay
    // empty, and each given text replaces the skin's.
    ShowMsgBox(owner->GetHWND(), L"Careful", L"", 3, L"Go", L"");
    EXPECT_EQ(title, L"Careful");
    EXPECT_EQ(text, L"");
    EXPECT_EQ(confirm, L"Go");
}

// A question shows confirm and cancel, a notice its one button; without
// captions from the caller every text is the language's, in both
// languages and both programs.
TEST_F(MsgWndTest, EachStyleShowsItsButtonsCaptionedInTheLanguage) {
    struct Case {
        Edition edition;
        const char* file;
        const wchar_t *tip, *ok, *cancel;
    };
    // These are the expected title, confirm caption and cancel caption for each edition and
    // language file. The same pairs are expected under both editions.
    const Case cases[] = {{Edition::Brisling, "lan_en.ini", L"Notice", L"OK", L"Cancel"},
                          {Edition::Brisling, "lan_cn.ini", L"提示", L"确定", L"取消"},
                          {Edition::Wrenfold, "lan_en.ini", L"Notice", L"OK", L"Cancel"},
                          {Edition::Wrenfold, "lan_cn.ini", L"提示", L"确定", L"取消"}};
    for (const Case& c : cases) {
        SetEdition(c.edition);
        UseLanguage(c.file);
        for (int style : {0, 1, 2, 3}) {
            const std::string what = std::string(c.file) + " style " + std::to_string(style);
            bool cancelShown = false;
            std::wstring title, confirm, cancel;
            host->QueueIdleAction([&] {
                title = TextOf(Box(), L"MessageTitle");
                confirm = TextOf(Box(), L"confirm_btn");
                cancel = TextOf(Box(), L"cancel_btn");
                cancelShown = Shown(Box(), L"cancel_btn");
                ClickControl(Box(), L"confirm_btn");
            });
            // Every style answers 1 on confirm, including the notices whose only button is
            // confirm.
            EXPECT_EQ(ShowMsgBox(owner->GetHWND(), L"", L"text", style, L"", L""), 1) << what;
            EXPECT_EQ(title, c.tip) << what;
            EXPECT_EQ(confirm, c.ok) << what;
            // Only style 1 shows cancel, so the cancel caption is compared only when that button
            // is visible.
            EXPECT_EQ(cancelShown, style == 1) << what;
            if (cancelShown) {
                EXPECT_EQ(cancel, c.cancel) << what;
            }
            // Drains the owner event the box posts, so it does not land in the next style's
            // iteration.
            host->RunUntilIdle();
        }
        // The modeless notice: one button, the language's caption, whatever
        // captions the caller hands over.
        CMsgWnd* box = ShowMsgBoxModeless(owner->GetHWND(), L"", L"x", L"ignored", L"ignored too");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(TextOf(box->GetHWND(), L"confirm_btn"), c.ok) << c.file;
        EXPECT_FALSE(Shown(box->GetHWND(), L"cancel_btn")) << c.file;
        win::DestroyWindow(box->GetHWND());
        host->RunUntilIdle();
    }
    SetEdition(Edition::Brisling);
}

TEST_F(MsgWndTest, QuitFlagEndsTheLoopOnConfirmOnly) {
    struct Case {
        const wchar_t* button;
        int exitCode;
    };
    const Case cases[] = {{L"confirm_btn", 0}, {L"closebtn", 0}, {L"cancel_btn", 7}};
    for (const auto& c : cases) {
        // The second constructor argument is the quit flag under test. The box is shown
        // modelessly, so this test runs its own message loop.
        auto* box = new CMsgWnd(1, 1);
        ASSERT_NE(box->Create(owner->GetHWND(), L"msgwnd", win::WS_POPUP, win::WS_EX_TOOLWINDOW), nullptr);
        box->ShowWindow(true, false);
        host->QueueIdleAction([&] { ClickControl(Box(), c.button); });
        bool loopDone = false;
        // This is a fallback: it posts exit code 7 if the loop is still running when it runs. An
        // exit code of 0 therefore shows the box ended the loop first, as with confirm and the
        // close button; cancel leaves the loop to the fallback's 7.
        host->QueueIdleAction([&] {
            if (!loopDone)
                win::PostQuitMessage(7);
        });
        MSG msg;
        while (win::GetMessage(msg))
            win::DispatchMessage(msg);
        loopDone = true;
        EXPECT_EQ(static_cast<int>(msg.wParam), c.exitCode) << win::WideToUtf8(c.button);
        // In every case the box is gone after the loop, cancel included.
        EXPECT_EQ(Box(), nullptr) << win::WideToUtf8(c.button);
        host->RunUntilIdle();
    }
}

// Records the code the box closes with.
class CloseRecorder : public IMessageFilterUI {
public:
    // -1 means no WM_CLOSE has been seen yet. Only the first close's wParam is kept.
    int code = -1;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) override {
        if (uMsg == win::WM_CLOSE && code < 0)
            code = static_cast<int>(wParam);
        // The handled flag is not set and 0 is returned, so the box still processes the close
        // itself.
        return 0;
    }
};

TEST_F(MsgWndTest, ModelessBoxReturnsAtOnceAndPostsItsAnswerWhenClicked) {
    UseLanguage("lan_en.ini");
    // The answer travels as the WM_CLOSE wParam: 1 for confirm, 0 for the close button.
    for (const auto& [button, code] : {std::pair{L"confirm_btn", 1}, std::pair{L"closebtn", 0}}) {
        CMsgWnd* box = ShowMsgBoxModeless(owner->GetHWND(), L"Tip", L"Too much data", L"ignored", L"Close");
        ASSERT_NE(box, nullptr);
        const HWND h = box->GetHWND();
        EXPECT_TRUE(win::IsWindowVisible(h));
        EXPECT_EQ(TextOf(h, L"MessageText"), L"Too much data");
        EXPECT_EQ(TextOf(h, L"confirm_btn"), L"OK");
        CloseRecorder recorder;
        box->GetPaintManager().AddMessageFilter(&recorder);
        ClickControl(h, button);
        // The close arrives through the queue, so the recorder is read only after running until
        // idle.
        host->RunUntilIdle();
        EXPECT_EQ(recorder.code, code);
        EXPECT_FALSE(win::IsWindow(h));
    }
}

} // namespace
} // namespace uikittest
