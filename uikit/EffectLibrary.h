// The loader of the window-effect library ("UiFeatureEffect.so" in the
// program's folder, platform/effect). One instance per process, made on
// first use; its destructor unloads the library at process exit. Without
// the library (or without one of its three entry points) nothing is
// animated and everything else works.
#pragma once

#include "platform/effect/UiEffect.h"
#include "platform/win/SharedLibrary.h"

#include <string>

class IUiEffectManagerImpl {
public:
    static IUiEffectManagerImpl& Instance();
    virtual ~IUiEffectManagerImpl();
    IUiEffectManagerImpl(const IUiEffectManagerImpl&) = delete;
    IUiEffectManagerImpl& operator=(const IUiEffectManagerImpl&) = delete;

    // Loads the library from the program's folder once; true while loaded.
    bool Load();
    // The same from another folder (with or without a trailing '/').
    bool LoadFrom(const std::string& folder);
    bool IsLoaded() const { return m_library.IsLoaded() || m_pGetAnimation != nullptr; }
    // Unloads the library (entry points cleared).
    void Unload();
    // Uses these entry points instead of a library (all three required);
    // for hosts that link an effect implementation in.
    bool UseEntryPoints(GetAnimationFn getAnimation, ReleaseAnimationFn releaseAnimation,
                        GetSurportAnimationTypeFn getSupportedTypes);

    // A new effect object, or null when nothing is loaded.
    IUIEffect* GetAnimation();
    // Frees an effect object and clears the pointer.
    void ReleaseAnimation(IUIEffect** effect);

private:
    IUiEffectManagerImpl() = default;

    win::SharedLibrary m_library;
    GetAnimationFn m_pGetAnimation = nullptr;
    ReleaseAnimationFn m_pReleaseAnimation = nullptr;
    GetSurportAnimationTypeFn m_pGetSurportAnimationType = nullptr;
};
