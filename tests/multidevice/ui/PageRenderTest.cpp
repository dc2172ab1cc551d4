// Both lighting pages drawn in English and Simplified Chinese on the
// headless host (the pictures land beside the test binary): every control
// text comes from the language file, and the pictures are drawn.
#include "LightingPageHost.h"

namespace lightingtest {
namespace {

struct RenderCase {
    const char* language;
    const char* suffix;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.suffix;
}

class PageRender : public LightingPageTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(PageRender, EveryTextIsTranslatedAndThePicturesShow) {
    // The pad in the mode that shows every control.
    const fs::path config = dir.path() / "res" / "PadDock" / "DemoPad" / "Config" / "Padconfig.json";
    PadConfigData pad;
    pad.LoadPadConfig(config);
    pad.curselmode = 8;
    pad.ledcolorgroup[1].ledcolor = 0xFF00A2E8;
    pad.ledcolorgroup[2].ledcolor = 0xFF24FF00;
    pad.ledcolorgroup[4].enable = 0;
    ASSERT_TRUE(pad.SavePadConfig(config));
    AddDevices({DemoMouse(), DemoKeyboard(), DemoPad()});
    ASSERT_NE(Open(GetParam().language, 2), nullptr);
    window->publicLed.ShowDevices({{L"Mouse", true, 255}, {L"Keyboard", true, 256}, {L"Pad", false, 1}});
    for (int tab = 0; tab < 2; ++tab) {
        window->ShowTab(tab);
        host->RunUntilIdle();
        window->PM().UpdateLayout();
        // No control shows a text id of the skin.
        const std::vector<std::wstring> ids = {L"pad_", L"pl_"};
        std::function<void(CControlUI*)> walk = [&](CControlUI* c) {
            const std::wstring text = c->GetText().str();
            if (c->IsVisible()) {
                for (const std::wstring& id : ids) {
                    EXPECT_NE(text.rfind(id, 0), 0u)
                        << win::WideToUtf8(c->GetName().str()) << " shows " << win::WideToUtf8(text);
                }
            }
            if (auto* container = static_cast<CContainerUI*>(c->GetInterface(L"Container")))
                for (int i = 0; i < container->GetCount(); ++i)
                    walk(container->GetItemAt(i));
        };
        walk(window->PM().GetRoot());
        const std::string file = std::string(TEST_OUTPUT_DIR) +
                                 (tab == 0 ? "/publicled-page-" : "/pad-page-") + GetParam().suffix + ".png";
        EXPECT_TRUE(window->PM().RenderToPng(file));
    }
    EXPECT_FALSE(Control(L"img_pad")->GetBkImage().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, PageRender,
                         ::testing::Values(RenderCase{"lan_en.ini", "en"}, RenderCase{"lan_cn.ini", "cn"}));

} // namespace
} // namespace lightingtest
