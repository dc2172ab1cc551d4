#include "mouse/ui/MousePage.h"

#include "core/Edition.h"

#include "mouse/ui/MouseUI.h"
#include "mouse/ui/PopMouseKey.h"
#include "mouse/ui/SoundWaveEngine.h"

std::unique_ptr<IMousePage> MakeMousePage(ApplyWindowRunner applyWindow) {
    auto page = std::make_unique<MouseUI>();
    page->SetApplyWindow(std::move(applyWindow));
    page->SetKeyPanel(std::make_unique<PopMouseKey>());
    // Sound-reactive lighting is Brisling's alone.
    if (!IsWrenfold())
        page->SetSoundEngine(std::make_unique<SoundWaveEngine>());
    return page;
}
