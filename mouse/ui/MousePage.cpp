#include "mouse/ui/MousePage.h"

#include "mouse/ui/MouseUI.h"
#include "mouse/ui/PopMouseKey.h"
#include "mouse/ui/SoundWaveEngine.h"

std::unique_ptr<IMousePage> MakeMousePage() {
    auto page = std::make_unique<MouseUI>();
    page->SetKeyPanel(std::make_unique<PopMouseKey>());
    page->SetSoundEngine(std::make_unique<SoundWaveEngine>());
    return page;
}
