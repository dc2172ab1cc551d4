// The DPI notification on a manual clock: placement, the 2000 ms countdown,
// hover, the slide effects, and working without the effect library.
#include "UiKitTestSupport.h"

#include "uikit/AnimLayout.h"
#include "uikit/EffectLibrary.h"
#include "uikit/PopPush.h"

#include <vector>

namespace uikittest {
namespace {

// An effect library stand-in that records what it is asked to play; with
// `hold` set an animation keeps running until Finish.
struct FakeEffects {
    // Each Animation call appends its (effect, show) pair here, in order.
    static inline std::vector<std::pair<int, bool>> played;
    static inline bool hold = false;
    // This holds the callback of an animation kept running by `hold`. Finish clears it before
    // ending, so a second Finish does nothing.
    static inline IUIEffectCallBack* running = nullptr;
    static void Finish() {
        if (auto* cb = running) {
            running = nullptr;
            cb->OnUiEffectEnd(1);
        }
    }
};

class FakeEffect final : public IUIEffect {
public:
    bool AppendAnimation(const UiEffectParam& p) override {
        // Frames without pixels, or with zero or negative size, are refused, and no animation is
        // recorded for them.
        if (!p.bits || p.width <= 0 || p.height <= 0)
            return false;
        m_pending = {p.effect, p.show};
        return true;
    }
    bool DependAnimation(void*) override { return true; }
    bool ClearAllAnimation() override { return true; }
    // Plays synchronously: begin with the appended effect, draw once, then end with 1 at once
    // unless `hold` defers the end to Finish.
    bool Animation(IUIEffectCallBack* cb, std::intptr_t) override {
        FakeEffects::played.push_back(m_pending);
        cb->OnUiEffectBegin(0, m_pending.first);
        cb->OnUiEffectDraw();
        if (FakeEffects::hold)
            FakeEffects::running = cb;
        else
            cb->OnUiEffectEnd(1);
        return true;
    }

private:
    std::pair<int, bool> m_pending{};
};

// These three functions stand in for the library's exports and are handed to the effect manager in
// SetUp. Release deletes what Get allocated and nulls the caller's pointer.
extern "C" IUIEffect* FakeGetAnimation() {
    return new FakeEffect;
}
extern "C" bool FakeReleaseAnimation(IUIEffect** e) {
    delete static_cast<FakeEffect*>(*e);
    *e = nullptr;
    return true;
}
// Reports zero supported types.
extern "C" int FakeTypes(int*, int) {
    return 0;
}

class PopPushTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        // The work area is 1600 by 860. The popup's expected bottom-right placement is computed
        // from it: 1600 − 300 = 1300 and 860 − 118 = 742.
        host->SetWorkArea(RECT{0, 0, 1600, 860});
        FakeEffects::played.clear();
        FakeEffects::hold = false;
        FakeEffects::running = nullptr;
        // Every test starts from an empty record and the fake entry points. TearDown ends any held
        // animation before the windows are torn down, and unloads the manager afterwards.
        IUiEffectManagerImpl::Instance().UseEntryPoints(&FakeGetAnimation, &FakeReleaseAnimation, &FakeTypes);
    }
    void TearDown() override {
        FakeEffects::Finish();
        UiKitTest::TearDown();
        IUiEffectManagerImpl::Instance().Unload();
    }

    // slot.Get hands out the popup, making it when needed (see WindowThatIsGoneIsMadeAgain). Fixed
    // captions are set so text checks have known values.
    CPopPush* Make() {
        CPopPush* push = slot.Get();
        EXPECT_NE(push, nullptr);
        if (push) {
            push->SetDpiCaption(L"Current DPI");
            push->SetProfileCaption(L"Profile 2");
        }
        return push;
    }

    static DpiPushInfo Info(int level, const wchar_t* value) {
        DpiPushInfo info;
        info.nLevel = level;
        info.strValue = value;
        info.strDevName = L"Demo Mouse";
        // The slider value equals the level, and the maximum is 9, which differs from the skin's
        // 5.
        info.nSliderValue = level;
        info.nSliderMax = 9;
        return info;
    }

    CSliderUI* Slider(CPopPush* push) {
        return static_cast<CSliderUI*>(push->GetPaintManager().FindControl(L"slider_dpi"));
    }

    PopPushSlot slot;
};

TEST_F(PopPushTest, FirstShowSlidesInAtTheBottomRightWithoutTakingFocus) {
    // The owner is shown and activated so the test can check that the popup leaves focus with it.
    TestWindow* owner = Open(L"msg2.xml"); // the window the user works in
    ASSERT_NE(owner, nullptr);
    owner->ShowWindow(true, true);
    CPopPush* push = Make();
    ASSERT_NE(push, nullptr);
    const HWND h = push->GetHWND();
    EXPECT_TRUE(win::IsTopmost(h));
    EXPECT_FALSE(win::IsWindowVisible(h));
    push->ShowDpiChange(Info(3, L"1600"));
    host->RunUntilIdle();
    EXPECT_TRUE(push->IsShown());
    EXPECT_TRUE(push->IsPlaced());
    const auto state = host->GetWindowState(h);
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.activated);
    EXPECT_EQ(win::GetFocus(), owner->GetHWND());
    EXPECT_EQ(state.rect, (RECT{1300, 742, 1600, 860}));
    EXPECT_EQ(TextOf(h, L"dpilevel"), L"3");
    EXPECT_EQ(TextOf(h, L"dpivalue"), L"1600");
    EXPECT_EQ(TextOf(h, L"dev_name"), L"Demo Mouse");
    EXPECT_EQ(TextOf(h, L"DPIText"), L"Current DPI");
    EXPECT_EQ(TextOf(h, L"curmode"), L"Profile 2");
    // A first show keeps the skin's maximum of 5 even though the info says 9. A change arriving
    // while the popup is shown refreshes it, as the next test checks.
    EXPECT_EQ(Slider(push)->GetMaxValue(), 5); // the skin's
    EXPECT_EQ(Slider(push)->GetValue(), 3);
    ASSERT_EQ(FakeEffects::played.size(), 1u);
    EXPECT_EQ(FakeEffects::played[0], (std::pair{CPopPush::kSlideInEffect, true}));
}

TEST_F(PopPushTest, TwoChangesFifteenHundredApartHideItAtThirtyFiveHundred) {
    CPopPush* push = Make();
    push->ShowDpiChange(Info(1, L"800"));
    host->RunUntilIdle();
    // The second change restarts the 2000 ms countdown: 1500 + 2000 = 3500. At 1999 ms after it
    // the popup is still shown; at 2000 it hides.
    host->AdvanceTime(1500);
    push->ShowDpiChange(Info(2, L"1200"));
    host->RunUntilIdle();
    EXPECT_EQ(TextOf(push->GetHWND(), L"dpivalue"), L"1200");
    EXPECT_EQ(Slider(push)->GetMaxValue(), 9); // refreshed while shown
    host->AdvanceTime(1999);
    EXPECT_TRUE(push->IsShown());
    host->AdvanceTime(1);
    EXPECT_FALSE(push->IsShown());
    const auto state = host->GetWindowState(push->GetHWND());
    EXPECT_FALSE(state.visible);
    // A hidden popup has an empty rect. The next show places it in the corner again with its 300
    // by 118 size.
    EXPECT_EQ(state.rect, (RECT{0, 0, 0, 0}));
    ASSERT_EQ(FakeEffects::played.size(), 2u);
    EXPECT_EQ(FakeEffects::played[1], (std::pair{CPopPush::kSlideOutEffect, false}));
    // Shown again: back in the corner with its size, sliding in.
    push->ShowDpiChange(Info(4, L"3200"));
    host->RunUntilIdle();
    EXPECT_EQ(host->GetWindowState(push->GetHWND()).rect, (RECT{1300, 742, 1600, 860}));
    ASSERT_EQ(FakeEffects::played.size(), 3u);
    EXPECT_EQ(FakeEffects::played[2], (std::pair{CPopPush::kSlideInEffect, true}));
}

TEST_F(PopPushTest, HoverPausesTheCountdownAndLeavingRestartsIt) {
    CPopPush* push = Make();
    push->ShowDpiChange(Info(1, L"800"));
    host->RunUntilIdle();
    host->AdvanceTime(1000);
    host->MouseMove(push->GetHWND(), 20, 60);
    host->RunUntilIdle();
    // Hover counts only after the pointer rests for kHoverTimeMs. From then on, time passing does
    // not hide the popup.
    host->AdvanceTime(CMouseTracker::kHoverTimeMs); // the pointer rests: hover
    host->AdvanceTime(5000);
    EXPECT_TRUE(push->IsShown());
    // A change while hovered updates the popup but does not start a countdown.
    push->ShowDpiChange(Info(2, L"1200")); // a change while hovered keeps waiting
    host->AdvanceTime(5000);
    EXPECT_TRUE(push->IsShown());
    host->MouseLeave(push->GetHWND());
    host->RunUntilIdle();
    // Leaving starts a full 2000 ms again, whatever time had passed before the hover.
    host->AdvanceTime(1999);
    EXPECT_TRUE(push->IsShown());
    host->AdvanceTime(1);
    EXPECT_FALSE(push->IsShown());
}

TEST_F(PopPushTest, APointerMovingOverItWithoutRestingDoesNotPauseTheCountdown) {
    CPopPush* push = Make();
    push->ShowDpiChange(Info(1, L"800"));
    host->RunUntilIdle();
    // Each move comes one millisecond short of the hover delay, so hover never fires. The loop
    // ends after ten moves or as soon as the popup hides.
    for (int i = 0; i < 10 && push->IsShown(); ++i) {
        host->MouseMove(push->GetHWND(), 20 + i, 60);
        host->RunUntilIdle();
        host->AdvanceTime(CMouseTracker::kHoverTimeMs - 1);
    }
    EXPECT_FALSE(push->IsShown());
}

TEST_F(PopPushTest, CloseButtonHidesAndClosingTheWindowIsRefused) {
    CPopPush* push = Make();
    push->ShowDpiChange(Info(1, L"800"));
    host->RunUntilIdle();
    // WM_CLOSE is refused: the window survives and stays shown. Only the close button hides it,
    // and the slot keeps the same popup afterwards.
    win::PostMessage(push->GetHWND(), win::WM_CLOSE, 0, 0);
    host->RunUntilIdle();
    EXPECT_TRUE(win::IsWindow(push->GetHWND()));
    EXPECT_TRUE(push->IsShown());
    ASSERT_TRUE(ClickControl(push->GetHWND(), L"btn_close"));
    host->RunUntilIdle();
    EXPECT_FALSE(push->IsShown());
    EXPECT_EQ(slot.Get(), push);
}

TEST_F(PopPushTest, NoSecondEffectWhileASlideRuns) {
    // With `hold` set, the slide-in stays running. HidePush and a new change during that slide
    // must not start a second effect, and after Finish the popup is still shown.
    FakeEffects::hold = true;
    CPopPush* push = Make();
    push->ShowDpiChange(Info(1, L"800"));
    host->RunUntilIdle();
    ASSERT_TRUE(push->GetAnimLayout()->IsAnimating());
    push->HidePush();
    push->ShowDpiChange(Info(2, L"1200"));
    host->RunUntilIdle();
    EXPECT_EQ(FakeEffects::played.size(), 1u);
    FakeEffects::Finish();
    EXPECT_FALSE(push->GetAnimLayout()->IsAnimating());
    EXPECT_TRUE(push->IsShown());
}

TEST_F(PopPushTest, WorksWithoutTheEffectLibrary) {
    IUiEffectManagerImpl::Instance().Unload();
    testsupport::ScopedTempDir empty;
    // Loading from an empty directory fails. The popup still gets an AnimLayout without an effect,
    // is placed, and hides on the timer with nothing played.
    EXPECT_FALSE(IUiEffectManagerImpl::Instance().LoadFrom(empty.path().string()));
    CPopPush* push = Make();
    ASSERT_NE(push->GetAnimLayout(), nullptr);
    EXPECT_FALSE(push->GetAnimLayout()->HasEffect());
    push->ShowDpiChange(Info(5, L"6400"));
    host->RunUntilIdle();
    EXPECT_TRUE(push->IsShown());
    EXPECT_EQ(host->GetWindowState(push->GetHWND()).rect, (RECT{1300, 742, 1600, 860}));
    host->AdvanceTime(2000);
    EXPECT_FALSE(push->IsShown());
    EXPECT_TRUE(FakeEffects::played.empty());
}

TEST_F(PopPushTest, WindowThatIsGoneIsMadeAgain) {
    CPopPush* first = Make();
    const HWND h = first->GetHWND();
    // Destroying the window empties the slot (Peek does not create), so the next Make builds a new
    // window with a new handle.
    win::DestroyWindow(h);
    EXPECT_EQ(slot.Peek(), nullptr);
    CPopPush* second = Make();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetHWND(), h);
}

// Pixels are four bytes each, alpha last. Pixel 0 is all zero and stays transparent. Pixel 1 has
// alpha 0 but a colour byte of 10, so it becomes 255. Pixel 2 keeps its alpha of 128.
TEST(AnimLayoutAlpha, TransparentPixelWithColourBecomesOpaque) {
    CBitmapUI bitmap(3, 1);
    BYTE* p = bitmap.GetBits();
    const BYTE pixels[12] = {0, 0, 0, 0, 10, 0, 0, 0, 1, 2, 3, 128};
    std::copy(std::begin(pixels), std::end(pixels), p);
    AnimLayout::FixOpaqueAlpha(bitmap);
    p = bitmap.GetBits();
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(p[7], 255);
    EXPECT_EQ(p[11], 128);
}

#ifdef EFFECT_LIBRARY_DIR
// This runs only when the build defines EFFECT_LIBRARY_DIR. The real library must redraw more than
// three times during the slide and finish within RunUntilIdle, and it must not be animating once
// the timer hides the popup.
TEST_F(PopPushTest, TheEffectLibrarySlidesThePopupInAndOut) {
    IUiEffectManagerImpl::Instance().Unload();
    ASSERT_TRUE(IUiEffectManagerImpl::Instance().LoadFrom(EFFECT_LIBRARY_DIR));
    CPopPush* push = Make();
    ASSERT_TRUE(push->GetAnimLayout()->HasEffect());
    const int before = host->GetWindowState(push->GetHWND()).invalidations;
    push->ShowDpiChange(Info(2, L"1200"));
    host->RunUntilIdle();
    EXPECT_GT(host->GetWindowState(push->GetHWND()).invalidations, before + 3);
    EXPECT_FALSE(push->GetAnimLayout()->IsAnimating());
    host->AdvanceTime(2000);
    EXPECT_FALSE(push->IsShown());
    EXPECT_FALSE(push->GetAnimLayout()->IsAnimating());
}
#endif

} // namespace
} // namespace uikittest
