/*
 * Holds one process-wide set of effect entry points, taken either from a shared library opened
 * with dlopen or from functions handed in directly. GetAnimation and ReleaseAnimation forward to
 * that set, and Unload drops whichever set is held.
 */
#include "shell/uikit/EffectLibrary.h"

#include "platform/dui/core/PaintManager.h"
#include "platform/win/Debug.h"
#include "platform/win/Text.h"

#include <dlfcn.h>

IUiEffectManagerImpl& IUiEffectManagerImpl::Instance() {
    static IUiEffectManagerImpl instance;
    return instance;
}

IUiEffectManagerImpl::~IUiEffectManagerImpl() {
    // The module is closed when the singleton is destroyed at process exit.
    Unload();
}

bool IUiEffectManagerImpl::Load() {
    if (IsLoaded())
        return true;
    return LoadFrom(win::WideToUtf8(DuiLib::CPaintManagerUI::GetInstancePath().str()));
}

bool IUiEffectManagerImpl::LoadFrom(const std::string& folder) {
    if (IsLoaded())
        return true;
    std::string path = folder;
    // A folder without a trailing slash gets one, so "plugins" and "plugins/" give the same path.
    // An empty folder leaves the bare library name, which dlopen then resolves by its own search
    // rules.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kUiEffectLibraryName;
    // RTLD_NOW resolves every symbol at load, so a library with unresolved references fails here
    // rather than on a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;
    auto getAnimation = reinterpret_cast<GetAnimationFn>(dlsym(module, "GetAnimation"));
    auto releaseAnimation = reinterpret_cast<ReleaseAnimationFn>(dlsym(module, "ReleaseAnimation"));
    auto getTypes = reinterpret_cast<GetSurportAnimationTypeFn>(dlsym(module, "GetSurportAnimationType"));
    // All three entry points are needed; if any is missing, the module is closed and nothing is
    // kept.
    if (!getAnimation || !releaseAnimation || !getTypes) {
        win::OutputDebugStringA("effect library " + path + " lacks an entry point\n");
        dlclose(module);
        return false;
    }
    m_hModule = module;
    m_pGetAnimation = getAnimation;
    m_pReleaseAnimation = releaseAnimation;
    m_pGetSurportAnimationType = getTypes;
    return true;
}

bool IUiEffectManagerImpl::UseEntryPoints(GetAnimationFn getAnimation, ReleaseAnimationFn releaseAnimation,
                                          GetSurportAnimationTypeFn getSupportedTypes) {
    // Any loaded module is closed first, so afterwards no module is held and the pointers come
    // from the caller. A null argument leaves the manager empty.
    Unload();
    if (!getAnimation || !releaseAnimation || !getSupportedTypes)
        return false;
    m_pGetAnimation = getAnimation;
    m_pReleaseAnimation = releaseAnimation;
    m_pGetSurportAnimationType = getSupportedTypes;
    return true;
}

void IUiEffectManagerImpl::Unload() {
    m_pGetAnimation = nullptr;
    m_pReleaseAnimation = nullptr;
    m_pGetSurportAnimationType = nullptr;
    if (m_hModule)
        dlclose(m_hModule);
    m_hModule = nullptr;
}

IUIEffect* IUiEffectManagerImpl::GetAnimation() {
    return m_pGetAnimation ? m_pGetAnimation() : nullptr;
}

// The caller's pointer is cleared even when no release function is set.
void IUiEffectManagerImpl::ReleaseAnimation(IUIEffect** effect) {
    if (!effect || !*effect)
        return;
    if (m_pReleaseAnimation)
        m_pReleaseAnimation(effect);
    *effect = nullptr;
}
