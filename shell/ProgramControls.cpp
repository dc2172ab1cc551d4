#include "shell/ProgramControls.h"

#include "core/Edition.h"
#include "mouse/sound/ui/SpectrumView.h"
#include "uikit/LayoutAttributeClasses.h"

void RegisterProgramControls() {
    // The mouse page's skin names the spectrum view by class (Wrenfold's
    // page never shows it, but its skin is read the same way).
    RegisterSpectrumView();
    // Wrenfold's layout files give buttons, labels, sliders and options
    // attributes of their own.
    if (IsWrenfold())
        RegisterLayoutAttributeClasses();
}
