#include "mouse/ui/MousePage.h"

#include "mouse/ui/MouseUI.h"

std::unique_ptr<IMousePage> MakeMousePage() {
    return std::make_unique<MouseUI>();
}
