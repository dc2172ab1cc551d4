// Wrenfold's main window for tests: Brisling's test folder (BrislingTest)
// with the Wrenfold edition, its layout attribute classes and Wrenfold's own
// files over the shared runtime tree, as its program folder holds them.
#pragma once

#include "BrislingTestSupport.h"

#include "uikit/ControlAttributesFactory.h"
#include "uikit/LayoutAttributeClasses.h"

namespace brislingtest {

class WrenfoldFolderTest : public BrislingTest {
protected:
    void SetUp() override {
        BrislingTest::SetUp();
        SetEdition(Edition::Wrenfold);
        RegisterLayoutAttributeClasses();
        fs::copy(fs::path(SOURCE_ROOT) / "res-wrenfold", dir.path() / "res",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        BrislingTest::TearDown();
        ClearControlAttributesTypes();
        SetEdition(Edition::Brisling);
    }
};

} // namespace brislingtest
