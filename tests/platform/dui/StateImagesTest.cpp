// State images, shared by the button, option, combo, edit and the slider's
// thumb: which attribute sets which image, which image a state shows, and the
// controls drawing them with the normal image as the fallback.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

// Each case builds images with the given prefix and sets "x.png"; SetAttribute must return true
// only for accepted names, case ignored. With prefix "thumb", both "thumbimage" and
// "thumbnormalimage" fill normal and a bare "hotimage" is refused; without a prefix,
// "thumbhotimage" is refused.
TEST(StateImages, AttributesByNameWithoutCase) {
    const struct {
        const wchar_t* prefix;
        const wchar_t* name;
        // Pointer to the member the value should land in; for a null entry only the false return
        // is checked.
        CDuiString CStateImages::*slot; // null: refused
    } cases[] = {
        {L"", L"normalimage", &CStateImages::normal},
        {L"", L"HotImage", &CStateImages::hot},
        {L"", L"pushedimage", &CStateImages::pushed},
        {L"", L"focusedimage", &CStateImages::focused},
        {L"", L"DISABLEDIMAGE", &CStateImages::disabled},
        {L"", L"image", nullptr},
        {L"", L"foreimage", nullptr},
        {L"", L"thumbhotimage", nullptr},
        {L"thumb", L"thumbimage", &CStateImages::normal},
        {L"thumb", L"thumbnormalimage", &CStateImages::normal},
        {L"thumb", L"ThumbHotImage", &CStateImages::hot},
        {L"thumb", L"thumbpushedimage", &CStateImages::pushed},
        {L"thumb", L"hotimage", nullptr},
        {L"thumb", L"thumb", nullptr},
        {L"thumb", L"", nullptr},
    };
    for (const auto& c : cases) {
        CStateImages images(c.prefix);
        EXPECT_EQ(images.SetAttribute(c.name, L"x.png"), c.slot != nullptr) << c.prefix << "/" << c.name;
        if (c.slot) {
            EXPECT_EQ(images.*c.slot, CDuiString(L"x.png")) << c.prefix << "/" << c.name;
        }
    }
}

// The chosen image goes by priority: disabled, then pushed, then hot, then focused, then normal.
// An empty image is passed over for the next one, so noHot with FOCUSED|HOT shows "f" and
// normalOnly with DISABLED|PUSHED shows "n".
TEST(StateImages, DisabledThenPushedThenHotThenFocusedElseNormal) {
    CStateImages all;
    all.normal = L"n";
    all.hot = L"h";
    all.pushed = L"p";
    all.focused = L"f";
    all.disabled = L"d";
    CStateImages normalOnly;
    normalOnly.normal = L"n";
    // A copy keeps every other image, so clearing hot isolates the fall-through from hot to
    // focused.
    CStateImages noHot = all;
    noHot.hot.Empty();
    const struct {
        const CStateImages* images;
        UINT state;
        const wchar_t* shown;
    } cases[] = {
        {&all, 0, L"n"},
        {&all, UISTATE_HOT, L"h"},
        {&all, UISTATE_HOT | UISTATE_PUSHED, L"p"},
        {&all, UISTATE_FOCUSED, L"f"},
        {&all, UISTATE_FOCUSED | UISTATE_HOT, L"h"},
        {&all, UISTATE_DISABLED | UISTATE_HOT | UISTATE_PUSHED | UISTATE_FOCUSED, L"d"},
        {&all, UISTATE_SELECTED | UISTATE_CAPTURED, L"n"},
        {&noHot, UISTATE_FOCUSED | UISTATE_HOT, L"f"},
        {&noHot, UISTATE_HOT, L"n"},
        {&normalOnly, UISTATE_DISABLED | UISTATE_PUSHED, L"n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.images->ForState(c.state), CDuiString(c.shown)) << c.state;
}

class StateImagesDrawTest : public DuiTest {
protected:
    // Renders the whole window to the same PNG each call, so each reading reflects the controls'
    // current state.
    DWORD PixelAt(SkinWindow* w, POINT pt) {
        const auto file = temp.path() / "state.png";
        EXPECT_TRUE(host->RenderWindowToPng(w->GetHWND(), file.string()));
        cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
        const unsigned char* d = cairo_image_surface_get_data(s);
        // Bytes per row come from the stride, which can exceed width times four; the pixel is read
        // as one 32-bit ARGB word, compared as 0xAARRGGBB.
        const DWORD v =
            *reinterpret_cast<const std::uint32_t*>(d + pt.y * cairo_image_surface_get_stride(s) + pt.x * 4);
        cairo_surface_destroy(s);
        return v;
    }
};

// The two images crop different 10x10 squares of the same file; the tests expect them to draw
// opaque green and opaque red.
constexpr const wchar_t* kGreen = L"file='quad.png' source='10,10,20,20'";
constexpr const wchar_t* kRed = L"file='quad.png' source='0,0,10,10'";

TEST_F(StateImagesDrawTest, EveryControlShowsItsDisabledImageAndFallsBackToNormal) {
    SkinWindow* w = OpenAllControls();
    const struct {
        const wchar_t* control;
        const wchar_t* normalAttribute;
        const wchar_t* disabledAttribute;
    } cases[] = {
        {L"btn_ok", L"normalimage", L"disabledimage"},
        {L"opt_b", L"normalimage", L"disabledimage"},
        {L"edit_name", L"normalimage", L"disabledimage"},
        {L"combo_sel", L"normalimage", L"disabledimage"},
    };
    for (const auto& c : cases) {
        CControlUI* control = Find(w, c.control);
        ASSERT_NE(control, nullptr) << c.control;
        // With no background colour, border or text, the middle pixel comes from the state image
        // alone.
        control->SetBkColor(0);
        control->SetBorderSize(0);
        control->SetText(L"");
        control->SetAttribute(c.normalAttribute, kGreen);
        control->SetAttribute(c.disabledAttribute, kRed);
        const RECT rc = control->GetPos();
        // The centre of the control's rectangle; for example, 10,20,110,40 gives 60,30.
        const POINT middle{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        EXPECT_EQ(PixelAt(w, middle), 0xFF00FF00u) << c.control;
        control->SetEnabled(false);
        EXPECT_EQ(PixelAt(w, middle), 0xFFFF0000u) << c.control;
        // A disabled image that cannot be drawn gives way to the normal one.
        control->SetAttribute(c.disabledAttribute, L"missing.png");
        EXPECT_EQ(PixelAt(w, middle), 0xFF00FF00u) << c.control;
        // Re-enabled so the window returns to its enabled state before the next control is
        // checked.
        control->SetEnabled(true);
    }
}

// A selected option under the pointer draws its selected colour, not its hot one.
TEST_F(StateImagesDrawTest, ASelectedOptionKeepsItsSelectedColourUnderThePointer) {
    SkinWindow* w = OpenAllControls();
    auto* option = Find<COptionUI>(w, L"opt_b");
    option->SetBkColor(0);
    option->SetBorderSize(0);
    option->SetText(L"");
    option->SetAttribute(L"hotbkcolor", L"#FF00FF00");
    option->SetAttribute(L"selectedbkcolor", L"#FFFF0000");
    const RECT rc = option->GetPos();
    const POINT middle{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // Running until idle lets the hover state reach the option before the window is rendered.
    host->MouseMove(w->GetHWND(), middle.x, middle.y);
    host->RunUntilIdle();
    EXPECT_EQ(PixelAt(w, middle), 0xFF00FF00u); // hot, not selected
    option->Selected(true, false);
    EXPECT_EQ(PixelAt(w, middle), 0xFFFF0000u); // selected and hot
    // Forty pixels past the bottom-right corner takes the pointer off the option, leaving only the
    // selected state.
    host->MouseMove(w->GetHWND(), rc.right + 40, rc.bottom + 40);
    host->RunUntilIdle();
    EXPECT_EQ(PixelAt(w, middle), 0xFFFF0000u); // selected
}

// When the edit is both hot and focused, the focused image wins, although hot outranks focused in
// ForState.
TEST_F(StateImagesDrawTest, FocusedEditShowsItsFocusedImageOverTheHotOne) {
    SkinWindow* w = OpenAllControls();
    auto* edit = Find<CEditUI>(w, L"edit_name");
    edit->SetBkColor(0);
    edit->SetBorderSize(0);
    edit->SetNormalImage(kGreen);
    edit->SetHotImage(kRed);
    edit->SetFocusedImage(L"file='quad.png' source='0,0,10,10' fade='128'");
    const RECT rc = edit->GetPos();
    const POINT middle{(rc.left + rc.right) / 2, rc.top + 3};
    host->MouseMove(w->GetHWND(), middle.x, middle.y);
    host->RunUntilIdle();
    EXPECT_EQ(PixelAt(w, middle), 0xFFFF0000u); // hot
    edit->SetFocus();
    host->RunUntilIdle();
    // A fade of 128 keeps the focused image from drawing as the pure red of the hot one, so only
    // inequality is checked.
    EXPECT_NE(PixelAt(w, middle), 0xFFFF0000u); // the faded focused image
}

// The thumb draws its normal, hot and pushed images as the pointer moves over it and presses it.
TEST_F(StateImagesDrawTest, SliderThumbFollowsHotAndPushed) {
    SkinWindow* w = OpenAllControls();
    auto* slider = Find<CSliderUI>(w, L"slider_val");
    slider->SetAttribute(L"thumbimage", kGreen);
    slider->SetAttribute(L"thumbhotimage", kRed);
    slider->SetAttribute(L"thumbpushedimage", L"file='quad.png' source='0,0,10,10' fade='128'");
    // The getter returns the attribute's text unchanged.
    EXPECT_EQ(slider->GetThumbImage(), CDuiString(kGreen));
    const RECT thumb = slider->GetThumbRect();
    const POINT middle{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    EXPECT_EQ(PixelAt(w, middle), 0xFF00FF00u);
    host->MouseMove(w->GetHWND(), middle.x, middle.y);
    host->RunUntilIdle();
    EXPECT_EQ(PixelAt(w, middle), 0xFFFF0000u);
    // Pressing on the thumb makes it pushed; the faded image matches neither solid colour.
    host->LeftDown(w->GetHWND(), middle.x, middle.y);
    host->RunUntilIdle();
    const DWORD pushed = PixelAt(w, middle);
    EXPECT_NE(pushed, 0xFFFF0000u);
    EXPECT_NE(pushed, 0xFF00FF00u);
    // Releasing the button leaves the slider no longer pushed.
    host->LeftUp(w->GetHWND(), middle.x, middle.y);
    host->RunUntilIdle();
}

} // namespace
} // namespace duitest
