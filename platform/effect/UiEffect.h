// The window-effect library's interface: an effect object that plays an
// animation over a 32-bit image and reports every frame to its caller.
// The library is loaded at run time (dlopen); these declarations are shared
// by the library and by its users. Nothing here depends on the UI library.
#pragma once

#include <cstdint>

// Effect numbers the library plays.
constexpr int kUiEffectFade = 1;       // alpha from 0 to full (shown) or back
constexpr int kUiEffectSlideLeft = 7;  // content moves leftwards: enters from the right edge
constexpr int kUiEffectSlideRight = 8; // content moves rightwards: leaves over the right edge

// One animation. The pixels are premultiplied ARGB, 4 bytes per pixel in the
// order B, G, R, A, rows of `stride` bytes. The library keeps a copy of the
// pixels as they are when the animation is added and writes each frame
// into the same buffer.
struct UiEffectParam {
    void* owner = nullptr;        // the caller's object (the callback owner)
    void* bitmap = nullptr;       // the caller's off-screen bitmap (opaque here)
    void* dc = nullptr;           // the drawing context on that bitmap (opaque here)
    std::uint8_t* bits = nullptr; // pixel data
    int width = 0;
    int height = 0;
    int stride = 0;
    int effect = 0;     // one of the effect numbers above
    bool show = true;   // true: the content appears; false: it goes
    int frameRate = 30; // frames per second
};

// Called by the library on the thread that runs the animation.
class IUIEffectCallBack {
public:
    // Before the first frame.
    virtual void OnUiEffectBegin(std::intptr_t key, int effect) = 0;
    // After the last frame (finished non-zero) or when the animation was
    // dropped (finished zero).
    virtual void OnUiEffectEnd(std::intptr_t finished) = 0;
    // A new frame lies in the pixel buffer: draw it now.
    virtual void OnUiEffectDraw() = 0;

protected:
    ~IUIEffectCallBack() = default;
};

// The effect object that GetAnimation hands out; ReleaseAnimation frees it.
class IUIEffect {
public:
    // Adds one animation; false for an unknown effect or bad pixels.
    virtual bool AppendAnimation(const UiEffectParam& param) = 0;
    // Drops the animation added for this owner.
    virtual bool DependAnimation(void* owner) = 0;
    // Drops every animation that has not run.
    virtual bool ClearAllAnimation() = 0;
    // Plays the added animations to the end, frame by frame, calling back
    // for every frame; returns when they are done. userData is handed back
    // to nothing (reserved, 0).
    virtual bool Animation(IUIEffectCallBack* callback, std::intptr_t userData) = 0;

protected:
    ~IUIEffect() = default;
};

// The three entry points the library exports (C names).
extern "C" {
using GetAnimationFn = IUIEffect* (*)();
using ReleaseAnimationFn = bool (*)(IUIEffect** effect);
// Writes up to `capacity` effect numbers; returns how many the library plays.
using GetSurportAnimationTypeFn = int (*)(int* types, int capacity);
}

// The library's file name, looked up in the program's folder.
inline constexpr const char* kUiEffectLibraryName = "UiFeatureEffect.so";
