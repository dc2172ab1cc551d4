#include "mouse/ui/MousePage.h"

#include "core/Edition.h"

#include "mouse/ui/MouseUI.h"
#include "mouse/ui/PopMouseKey.h"
#include "mouse/ui/SoundWaveEngine.h"

std::unique_ptr<IMousePage> MakeMousePage(ApplyWindowRunner applyWindow) {
    auto page = std::make_unique<MouseUI>();
    page->SetApplyWindow(std::move(applyWindow));
    // Brisling assigns keys in the key panel on the page and has
    // sound-reactive lighting; Wrenfold's page opens the key-selection popup.
    if (!IsWrenfold()) {
        page->SetKeyPanel(std::make_unique<PopMouseKey>());
        page->SetSoundEngine(std::make_unique<SoundWaveEngine>());
    }
    return page;
}
