// The UI's outside files: a skin built into a shown window, a list of
// attributes set on one control of every kind, a layout file applied to a
// window; each window then laid out and painted.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "uikit/LayoutFile.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace fuzztargets {

namespace {

using namespace DuiLib;

// A window whose skin is the string it is given. It deletes itself when its final message arrives,
// so it must be made with new and never deleted by its caller.
class FuzzWindow : public WindowImplBase {
public:
    explicit FuzzWindow(std::wstring skin) : m_skin(std::move(skin)) {}
    // Gives Finish and Attributes access to the window's paint manager, so they can render it and
    // find its controls.
    CPaintManagerUI& PM() { return m_pm; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"FuzzSkinWnd"; }
    // Returns the string from construction unchanged, either a file name such as skin.xml or a
    // whole XML text such as kEveryControl.
    CDuiString GetSkinFile() override { return CDuiString(m_skin); }
    // The base class handles the message first; after that the object frees itself, so no pointer
    // to it may be used once the window is destroyed.
    void OnFinalMessage(HWND h) override {
        WindowImplBase::OnFinalMessage(h);
        delete this;
    }

private:
    std::wstring m_skin;
};

// One control of every kind the skins use, each named after its tag.
const wchar_t* const kEveryControl = LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300">
  <VerticalLayout name="VerticalLayout">
    <HorizontalLayout name="HorizontalLayout" height="40">
      <Control name="Control"/><Label name="Label" text="a label"/><Text name="Text" text="text"/>
      <Button name="Button" text="b"/><Option name="Option" group="g"/><CheckBox name="CheckBox"/>
    </HorizontalLayout>
    <TabLayout name="TabLayout" height="30"><Control/><Control/></TabLayout>
    <Edit name="Edit" height="24" text="edit"/>
    <Progress name="Progress" height="10" value="30"/>
    <Slider name="Slider" height="10" value="30"/>
    <Combo name="Combo" height="24"><ListLabelElement text="one"/><ListLabelElement text="two"/></Combo>
    <List name="List" height="60"><ListLabelElement text="row"/><ListContainerElement><Label text="x"/></ListContainerElement></List>
    <TreeView name="TreeView" height="40"><TreeNode text="node"><TreeNode text="child"/></TreeNode></TreeView>
    <ColorPalette name="ColorPalette" height="40"/>
  </VerticalLayout>
</Window>)";

// Five floating controls with fixed names and small fixed positions, for ApplyLayoutFile to find
// and move.
const wchar_t* const kLayoutTarget = LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300">
  <VerticalLayout name="layout_root">
    <Button name="btn_a" float="true" pos="1,1,5,5"/>
    <Option name="opt_b" float="true" pos="1,1,5,5"/>
    <Label name="lab_c" float="true" pos="1,1,5,5"/>
    <Edit name="edit_d" float="true" pos="1,1,5,5"/>
    <Control name="ctl_e" float="true" pos="1,1,5,5"/>
  </VerticalLayout>
</Window>)";

// Skin calls this before anything else, so the host from FuzzHost exists before the resource path
// is set or any window is opened.
CHeadlessHost& Host() {
    return FuzzHost();
}

// Lays the window out, paints it and closes it.
void Finish(FuzzWindow* window, HWND hwnd) {
    CHeadlessHost& host = Host();
    // Lets the pending messages run, so the window is laid out before it is painted.
    host.RunUntilIdle();
    // Only the painting matters here, so the rendered surface is destroyed at once.
    if (cairo_surface_t* surface = window->PM().RenderToSurface())
        cairo_surface_destroy(surface);
    win::DestroyWindow(hwnd);
    // A second run lets the destroy messages through, including the final one on which the window
    // deletes itself.
    host.RunUntilIdle();
}

FuzzWindow* Open(const std::wstring& skin, HWND& hwnd) {
    auto* window = new FuzzWindow(skin);
    hwnd = window->Create(nullptr, L"fuzz", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 400, 300);
    // Create returns a null handle on failure, and then nullptr is returned so that no caller
    // touches the freed object.
    return hwnd ? window : nullptr; // a window that was not created deleted itself
}

// The skin file and, after a NUL byte, a second file "other.xml" it may
// include.
void SkinFile(std::string_view text) {
    // Splits the input at its first NUL: "a\0b" gives skin.xml "a" and other.xml "b". With no NUL,
    // find gives npos, so skin.xml gets the whole text and other.xml is empty.
    const std::size_t nul = text.find('\0');
    WriteScratch("skin.xml", text.substr(0, nul));
    WriteScratch("other.xml", nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1));
    CDialogBuilder builder;
    // Builds the skin once on its own, without a window, and deletes the root control it returns.
    delete builder.Create(L"skin.xml");
    HWND hwnd = nullptr;
    if (FuzzWindow* window = Open(L"skin.xml", hwnd))
        Finish(window, hwnd);
}

// "name=value" lines set on the control of every kind.
void Attributes(std::string_view text) {
    HWND hwnd = nullptr;
    FuzzWindow* window = Open(kEveryControl, hwnd);
    if (!window)
        return;
    // The text is decoded from UTF-8 and split at '\n'. The last line counts even without a line
    // end, and start = end + 1 running past the size ends the loop.
    const std::wstring lines = win::Utf8ToWide(text);
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find(L'\n', start);
        if (end == std::wstring::npos)
            end = lines.size();
        const std::wstring line = lines.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find(L'=');
        if (eq == std::wstring::npos)
            continue;
        const std::wstring name = line.substr(0, eq);
        // Only the first '=' splits the line, so "text=a=b" sets text to "a=b"; lines without '='
        // are skipped.
        const std::wstring value = line.substr(eq + 1);
        for (const wchar_t* kind : {L"VerticalLayout", L"HorizontalLayout", L"Control", L"Label", L"Text",
                                    L"Button", L"Option", L"CheckBox", L"TabLayout", L"Edit",
                                    L"Progress", L"Slider", L"Combo", L"List", L"TreeView", L"ColorPalette"})
            if (CControlUI* control = window->PM().FindControl(kind))
                control->SetAttribute(name.c_str(), value.c_str());
    }
    Finish(window, hwnd);
}

void LayoutFile(std::string_view text) {
    const auto file = WriteScratch("layout.json", text);
    HWND hwnd = nullptr;
    FuzzWindow* window = Open(kLayoutTarget, hwnd);
    if (!window)
        return;
    // The file path is converted to a wide string for ApplyLayoutFile, and UpdateLayout then
    // applies the new positions before Finish paints.
    ApplyLayoutFile(&window->PM(), CDuiString(win::Utf8ToWide(file.string())));
    window->PM().UpdateLayout();
    Finish(window, hwnd);
}

} // namespace

int Skin(const std::uint8_t* data, std::size_t size) {
    Host();
    // The scratch folder becomes the resource path, with a trailing slash, so relative names such
    // as "skin.xml" and "other.xml" are found there.
    CPaintManagerUI::SetResourcePath(win::Utf8ToWide(ScratchFolder().string() + "/").c_str());
    const Input input = SplitInput(data, size);
    // The choice picks one of three cases; for example a choice of 4 gives 4 % 3 = 1, which runs
    // Attributes.
    switch (input.choice % 3) {
    case 0:
        SkinFile(input.file);
        break;
    case 1:
        Attributes(input.file);
        break;
    default:
        LayoutFile(input.file);
        break;
    }
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
