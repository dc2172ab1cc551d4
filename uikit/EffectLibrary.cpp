/*
 * Keeps one process-wide loader that binds three effect entry points and forwards effect creation
 * and release to them. The entry points come either from a shared library opened by path or from
 * function pointers the host gives. IsLoaded counts either source as loaded, so Load and LoadFrom
 * return true at once when entry points are already set. UseEntryPoints unloads first, which
 * replaces any opened library.
 */
#include "uikit/EffectLibrary.h"

#include "platform/dui/core/PaintManager.h"
#include "platform/win/Debug.h"
#include "platform/win/Text.h"

IUiEffectManagerImpl& IUiEffectManagerImpl::Instance() {
    static IUiEffectManagerImpl instance;
    return instance;
}

IUiEffectManagerImpl::~IUiEffectManagerImpl() {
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
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kUiEffectLibraryName;
    win::SharedLibrary library = win::SharedLibrary::Open(path);
    if (!library)
        return false;
    auto getAnimation = library.Function<GetAnimationFn>("GetAnimation");
    auto releaseAnimation = library.Function<ReleaseAnimationFn>("ReleaseAnimation");
    auto getTypes = library.Function<GetSurportAnimationTypeFn>("GetSurportAnimationType");
    // The opened library is kept only when all three functions resolve; otherwise the local goes
    // out of scope without being moved into m_library.
    if (!getAnimation || !releaseAnimation || !getTypes) {
        win::OutputDebugStringA("effect library " + path + " lacks an entry point\n");
        return false;
    }
    // Members are set only after every check passed, so a failed load leaves nothing half set.
    m_library = std::move(library);
    m_pGetAnimation = getAnimation;
    m_pReleaseAnimation = releaseAnimation;
    m_pGetSurportAnimationType = getTypes;
    return true;
}

bool IUiEffectManagerImpl::UseEntryPoints(GetAnimationFn getAnimation, ReleaseAnimationFn releaseAnimation,
                                          GetSurportAnimationTypeFn getSupportedTypes) {
    // Unloads before checking, so a call with a null pointer also drops whatever was bound and
    // returns false.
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
    m_library.Close();
}

IUIEffect* IUiEffectManagerImpl::GetAnimation() {
    return m_pGetAnimation ? m_pGetAnimation() : nullptr;
}

// The caller's pointer is set to null even when no release entry point is bound.
void IUiEffectManagerImpl::ReleaseAnimation(IUIEffect** effect) {
    if (!effect || !*effect)
        return;
    if (m_pReleaseAnimation)
        m_pReleaseAnimation(effect);
    *effect = nullptr;
}
