// Wrenfold's main window on the display: the program folder with
// Wrenfold's own files over the shared tree, its layout attribute classes,
// and what its display tests look at (the device row, the page in front).
#pragma once

#include "shell/WrenfoldMainWnd.h"
#include "uikit/ControlAttributesFactory.h"
#include "uikit/LayoutAttributeClasses.h"
#include "support/DisplayTestSupport.h"

namespace displaytest {

class WrenfoldWindowOnDisplay : public MainWindowOnDisplay {
protected:
    // Prepare for Wrenfold: its own files first, the shared tree only adds
    // what they lack.
    void PrepareWrenfold() {
        Prepare(Edition::Wrenfold, {"res-wrenfold", "res"});
        if (Prepared())
            RegisterLayoutAttributeClasses();
    }
    void TearDown() override {
        MainWindowOnDisplay::TearDown();
        ClearControlAttributesTypes();
    }
    DuiLib::CContainerUI* Row() {
        return static_cast<DuiLib::CContainerUI*>(Control(L"device_item_hlayout"));
    }
    int TabItem() {
        auto* tab = static_cast<DuiLib::CTabLayoutUI*>(Control(L"tab_main"));
        return tab ? tab->GetCurSel() : -1;
    }
};

} // namespace displaytest
