// The window-effect library: plays slide and fade animations over a 32-bit
// image, frame by frame, on the calling thread.
#include "platform/effect/UiEffect.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

// Length of every animation; Animation turns it into a frame count, so at 30 frames per second it
// plays 30 * 200 / 1000 = 6 frames.
constexpr int kDurationMs = 200;
// The effects AppendAnimation accepts, in the order GetSurportAnimationType reports them.
constexpr int kSupported[] = {kUiEffectFade, kUiEffectSlideLeft, kUiEffectSlideRight};

bool IsSupported(int effect) {
    return std::find(std::begin(kSupported), std::end(kSupported), effect) != std::end(kSupported);
}

// One queued animation: the caller's parameters plus a packed copy of the pixels taken by
// AppendAnimation. Every frame is computed from this copy, so frames never build on the buffer
// they overwrite.
struct Running {
    UiEffectParam param;
    std::vector<std::uint8_t> original; // rows packed, width * 4 bytes each
};

// Writes frame t (0..1 of the way) of one animation into its pixel buffer.
void DrawFrame(const Running& a, double t) {
    const UiEffectParam& p = a.param;
    const int rowBytes = p.width * 4;
    // Fade scales all four bytes, alpha included, as premultiplied pixels need: with k = 0.5 a
    // byte of 200 becomes 100. At t = 1 a shown fade restores the copy and a hidden one leaves all
    // zeros.
    if (p.effect == kUiEffectFade) {
        const double k = p.show ? t : 1.0 - t;
        for (int y = 0; y < p.height; ++y) {
            const std::uint8_t* src = a.original.data() + static_cast<std::size_t>(y) * rowBytes;
            std::uint8_t* dst = p.bits + static_cast<std::size_t>(y) * p.stride;
            for (int i = 0; i < rowBytes; ++i)
                dst[i] = static_cast<std::uint8_t>(src[i] * k + 0.5);
        }
        return;
    }
    // Horizontal slides: the content drawn `offset` pixels to the right.
    const double moved = p.show ? 1.0 - t : t;
    // SlideLeft shown gives +1, so at t = 0.25 and width 100 the offset is 75 and the content
    // enters from the right. SlideRight hidden also gives +1 and leaves over the right edge. The
    // other two pairs give -1 and move over the left edge.
    const int direction = (p.effect == kUiEffectSlideLeft) == p.show ? 1 : -1;
    const int offset = static_cast<int>(direction * moved * p.width);
    const int from = std::max(0, -offset);              // first source column shown
    const int to = std::min(p.width, p.width - offset); // end of the source columns shown
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* dst = p.bits + static_cast<std::size_t>(y) * p.stride;
        // The row is cleared first so uncovered columns are transparent; with offset 75, source
        // columns 0..24 land at 75..99.
        std::memset(dst, 0, static_cast<std::size_t>(rowBytes));
        if (to <= from)
            continue;
        const std::uint8_t* src = a.original.data() + static_cast<std::size_t>(y) * rowBytes;
        std::memcpy(dst + static_cast<std::size_t>(from + offset) * 4,
                    src + static_cast<std::size_t>(from) * 4, static_cast<std::size_t>(to - from) * 4);
    }
}

class Effect final : public IUIEffect {
public:
    // The stride check guarantees each row holds width * 4 bytes. Calling DependAnimation before
    // the push makes a second animation for the same owner replace the first.
    bool AppendAnimation(const UiEffectParam& param) override {
        if (!IsSupported(param.effect) || !param.bits || param.width <= 0 || param.height <= 0 ||
            param.stride < param.width * 4)
            return false;
        Running a;
        a.param = param;
        const int rowBytes = param.width * 4;
        a.original.resize(static_cast<std::size_t>(rowBytes) * param.height);
        for (int y = 0; y < param.height; ++y)
            std::memcpy(a.original.data() + static_cast<std::size_t>(y) * rowBytes,
                        param.bits + static_cast<std::size_t>(y) * param.stride,
                        static_cast<std::size_t>(rowBytes));
        DependAnimation(param.owner);
        m_animations.push_back(std::move(a));
        return true;
    }

    // Returns true only when something was removed; a null owner matches every animation added
    // with a null owner.
    bool DependAnimation(void* owner) override {
        const auto before = m_animations.size();
        std::erase_if(m_animations, [owner](const Running& a) { return a.param.owner == owner; });
        return m_animations.size() != before;
    }

    bool ClearAllAnimation() override {
        m_animations.clear();
        return true;
    }

    // Swapping empties the queue, so a second call with nothing newly added returns false. The
    // frame rate, and the owner and effect passed to OnUiEffectBegin, come from the first
    // animation only. Frames run at t = 1/frames up to 1, so the last frame is the end state; it
    // sleeps between frames but not after the last.
    bool Animation(IUIEffectCallBack* callback, std::intptr_t userData) override {
        (void)userData;
        if (m_animations.empty())
            return false;
        std::vector<Running> running;
        running.swap(m_animations);
        const int rate = std::clamp(running.front().param.frameRate, 1, 120);
        const int frames = std::max(1, rate * kDurationMs / 1000);
        const auto interval = std::chrono::milliseconds(1000 / rate);
        if (callback)
            callback->OnUiEffectBegin(reinterpret_cast<std::intptr_t>(running.front().param.owner),
                                      running.front().param.effect);
        for (int f = 1; f <= frames; ++f) {
            const double t = static_cast<double>(f) / frames;
            for (const auto& a : running)
                DrawFrame(a, t);
            if (callback)
                callback->OnUiEffectDraw();
            if (f < frames)
                std::this_thread::sleep_for(interval);
        }
        if (callback)
            callback->OnUiEffectEnd(1);
        return true;
    }

private:
    std::vector<Running> m_animations;
};

} // namespace

extern "C" {

// Returns null when allocation fails.
__attribute__((visibility("default"))) IUIEffect* GetAnimation() {
    return new (std::nothrow) Effect;
}

// The pointer must come from GetAnimation, since it is deleted as an Effect; the caller's pointer
// is nulled.
__attribute__((visibility("default"))) bool ReleaseAnimation(IUIEffect** effect) {
    if (!effect || !*effect)
        return false;
    delete static_cast<Effect*>(*effect);
    *effect = nullptr;
    return true;
}

// Always returns 3; a null array or a small capacity only limits the writes, so a null call works
// as a count query.
__attribute__((visibility("default"))) int GetSurportAnimationType(int* types, int capacity) {
    const int count = static_cast<int>(std::size(kSupported));
    for (int i = 0; types && i < capacity && i < count; ++i)
        types[i] = kSupported[i];
    return count;
}

} // extern "C"
