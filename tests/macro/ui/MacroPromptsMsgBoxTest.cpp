// The macro store's prompts through the UI kit's boxes.
#include "uikit/UiKitTestSupport.h"

#include "macro/ui/MacroPromptsMsgBox.h"
#include "uikit/MsgWnd.h"

namespace uikittest {
namespace {

// Each test opens msg2.xml as the owner window and hands its HWND to a fresh MacroPromptsMsgBox,
// so every box shown can be checked for its parent.
class MacroPromptsMsgBoxTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        owner = Open(L"msg2.xml");
        ASSERT_NE(owner, nullptr);
    }
    // Every prompt gets distinct fixed texts, so a test can tell which control each text lands in:
    // the title, the body text, the confirm button or the cancel button.
    static MacroPrompt Prompt(MacroPromptKind kind, int style) {
        MacroPrompt p;
        p.kind = kind;
        p.style = style;
        p.textKey = L"Exceed";
        p.title = L"Tip";
        p.text = L"More than limit";
        p.confirm = L"Yes";
        p.cancel = L"No";
        return p;
    }
    TestWindow* owner = nullptr;
};

TEST_F(MacroPromptsMsgBoxTest, ModalPromptShowsTheStylesBoxAndReturnsTheAnswer) {
    MacroPromptsMsgBox prompts(owner->GetHWND());
    // The same modal prompt runs twice: clicking confirm_btn must make Show return 1, and clicking
    // cancel_btn must make it return 0.
    for (const auto& [button, answer] : {std::pair{L"confirm_btn", 1}, std::pair{L"cancel_btn", 0}}) {
        std::wstring title, confirm;
        bool hasCancel = false;
        // Show blocks inside the box's modal loop, so the checks and the click are queued before
        // it as an idle action that runs inside that loop; the captured results are read once Show
        // returns.
        host->QueueIdleAction([&] {
            HWND box = win::FindWindow(L"MsgWnd", L"msgwnd");
            EXPECT_EQ(win::GetParent(box), owner->GetHWND());
            title = TextOf(box, L"MessageTitle");
            confirm = TextOf(box, L"confirm_btn");
            hasCancel = FindPaintManager(box)->FindControl(L"cancel_btn")->IsVisible();
            ClickControl(box, button);
        });
        EXPECT_EQ(prompts.Show(Prompt(MacroPromptKind::ModalBox, 1)), answer);
        EXPECT_EQ(title, L"Tip");
        EXPECT_EQ(confirm, L"Yes");
        EXPECT_TRUE(hasCancel);
    }
}

TEST_F(MacroPromptsMsgBoxTest, ModelessPromptAnswersZeroAndLeavesTheBoxOpen) {
    MacroPromptsMsgBox prompts(owner->GetHWND());
    // A modeless box does not wait for a click: Show returns 0 at once and the window stays open.
    EXPECT_EQ(prompts.Show(Prompt(MacroPromptKind::ModelessBox, 0)), 0);
    const HWND box = win::FindWindow(L"MsgWnd", L"msgwnd");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(win::IsWindowVisible(box));
    EXPECT_EQ(TextOf(box, L"MessageText"), L"More than limit");
    EXPECT_EQ(TextOf(box, L"cancel_btn"), L"No");
}

TEST_F(MacroPromptsMsgBoxTest, SystemPromptUsesThePlainBox) {
    MacroPromptsMsgBox prompts(owner->GetHWND());
    // The plain box's answer is queued before Show; IDOK comes back from Show as 1.
    host->QueueMessageBoxAnswer(win::IDOK);
    EXPECT_EQ(prompts.Show(Prompt(MacroPromptKind::SystemBox, 0)), 1);
    const auto texts = host->MessageBoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(L"More than limit"), std::wstring::npos);
    // No MsgWnd window may appear for the system kind.
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);
}

} // namespace
} // namespace uikittest
