// Shows the UI library's demo window on the chosen host (GTK when a display
// is present and DUI_HOST is not "headless") and runs until it is closed.
// With --png <file> it renders the window to a PNG instead and exits (also
// without a display).
#include "apps/dui-demo/window/DemoWindow.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string png;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
    }
    DuiLib::gtk::RegisterGtkHost();
    std::printf("dui-demo: host %s\n", DuiLib::UIHost().GetName());

    dui_demo::CDemoWindow window;
    if (!window.Create(nullptr, L"UI library demo", DuiLib::UI_WNDSTYLE_DIALOG, 0, 100, 100, 320, 240)) {
        std::fprintf(stderr, "dui-demo: the window could not be created\n");
        return 1;
    }
    if (!png.empty()) {
        const bool ok = DuiLib::UIHost().RenderWindowToPng(window.GetHWND(), png);
        std::printf("dui-demo: %s %s\n", ok ? "wrote" : "could not write", png.c_str());
        return ok ? 0 : 1;
    }
    if (std::strcmp(DuiLib::UIHost().GetName(), "gtk") != 0) {
        std::printf("dui-demo: no display to show the window on; use --png <file>\n");
        return 0;
    }
    window.CenterWindow();
    window.ShowModal();
    return 0;
}
