// The effect library itself: its entry points, and a slide that ends on the
// picture it started from.
#include "uikit/EffectLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#ifdef EFFECT_LIBRARY_DIR
namespace {

// Counts the begin, draw and end calls that Animation makes, and on each draw copies `size` bytes
// from `bits`, so the test can compare every frame with the first picture. Point `bits` and `size`
// at the animated buffer before calling Animation; with the defaults (null and 0) each recorded
// frame is empty.
class CountingCallback final : public IUIEffectCallBack {
public:
    int begins = 0, draws = 0, ends = 0;
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint8_t* bits = nullptr;
    std::size_t size = 0;
    void OnUiEffectBegin(std::intptr_t, int) override { ++begins; }
    // Only end calls with a non-zero `finished` are counted, so `ends == 1` means the slide ran to
    // its end.
    void OnUiEffectEnd(std::intptr_t finished) override { ends += finished ? 1 : 0; }
    void OnUiEffectDraw() override {
        ++draws;
        frames.emplace_back(bits, bits + size);
    }
};

class EffectLibraryTest : public ::testing::Test {
protected:
    // Unloads first so every test starts from an unloaded manager, whatever an earlier test left;
    // TearDown unloads again.
    void SetUp() override {
        IUiEffectManagerImpl::Instance().Unload();
        ASSERT_TRUE(IUiEffectManagerImpl::Instance().LoadFrom(EFFECT_LIBRARY_DIR));
    }
    void TearDown() override { IUiEffectManagerImpl::Instance().Unload(); }
};

TEST_F(EffectLibraryTest, SlideEndsOnTheOriginalPicture) {
    IUIEffect* effect = IUiEffectManagerImpl::Instance().GetAnimation();
    ASSERT_NE(effect, nullptr);
    // 4 x 2 pixels, each a distinct opaque colour.
    std::vector<std::uint8_t> pixels(4 * 2 * 4);
    // The fourth byte of each pixel (i % 4 == 3) is 255; the others are i + 1. The bytes run 1, 2,
    // 3, 255, 5, 6, 7, 255 and so on up to 31, so no two pixels are equal and any shift shows up
    // in a frame.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i + 1);
    const auto original = pixels;
    UiEffectParam param;
    param.bits = pixels.data();
    param.width = 4;
    param.height = 2;
    // 4 pixels × 4 bytes = 16 bytes, exactly one row.
    param.stride = 16;
    param.effect = kUiEffectSlideLeft;
    param.show = true;
    param.frameRate = 30;
    CountingCallback cb;
    cb.bits = pixels.data();
    cb.size = pixels.size();
    ASSERT_TRUE(effect->AppendAnimation(param));
    // The expectations right after this line rely on Animation having made all its callbacks
    // before it returns.
    ASSERT_TRUE(effect->Animation(&cb, 0));
    EXPECT_EQ(cb.begins, 1);
    EXPECT_EQ(cb.ends, 1);
    ASSERT_GE(cb.draws, 2);
    EXPECT_NE(cb.frames.front(), original);  // the first frame is still moving
    EXPECT_EQ(pixels, original);             // the last one is the picture
    EXPECT_FALSE(effect->Animation(&cb, 0)); // nothing left to play

    param.effect = 99;
    // An effect number that AppendAnimation does not know is refused.
    EXPECT_FALSE(effect->AppendAnimation(param));
    param.effect = kUiEffectSlideRight;
    param.stride = 8; // shorter than a row
    EXPECT_FALSE(effect->AppendAnimation(param));
    // ReleaseAnimation takes the pointer's address and sets the caller's pointer to null.
    IUiEffectManagerImpl::Instance().ReleaseAnimation(&effect);
    EXPECT_EQ(effect, nullptr);
}

TEST_F(EffectLibraryTest, MissingFolderLeavesNothingLoaded) {
    IUiEffectManagerImpl::Instance().Unload();
    // A failed LoadFrom leaves the manager unloaded, so GetAnimation has nothing to hand out.
    EXPECT_FALSE(IUiEffectManagerImpl::Instance().LoadFrom("/nonexistent-folder"));
    EXPECT_FALSE(IUiEffectManagerImpl::Instance().IsLoaded());
    EXPECT_EQ(IUiEffectManagerImpl::Instance().GetAnimation(), nullptr);
}

} // namespace
#endif
