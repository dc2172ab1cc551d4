// Shared pieces of the UI library tests: a headless host per test, a temp
// resource folder with a generated image, and a skinned test window that
// records the notifications it receives.
#pragma once

#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/ScopedTempDir.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duitest {

using namespace DuiLib;

// One received notification, with the sender's state at that moment.
struct Note {
    std::wstring type;
    std::wstring sender;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Set only when the sender has the Option interface.
    bool senderSelected = false; // options and check boxes
};

// Built by SkinWindow::CreateControl for the class name "MyCustom".
class CustomControl : public CControlUI {
public:
    LPCTSTR GetClass() const override { return L"MyCustomUI"; }
};

// Registered with the control factory in DuiTest::SetUp under "CFactoryThingUI".
class FactoryControl : public CControlUI {
public:
    LPCTSTR GetClass() const override { return L"FactoryThingUI"; }
    static CControlUI* Create() { return new FactoryControl; }
};

// A skinned window; deletes itself when destroyed.
class SkinWindow : public WindowImplBase {
public:
    explicit SkinWindow(std::wstring skin) : m_skin(std::move(skin)) {}

    std::vector<Note> notes;
    bool initCalled = false;
    // Notification types left out of notes; setfocus and killfocus are recorded anyway while
    // recordFocus is set.
    std::vector<std::wstring> ignored{L"setfocus", L"killfocus", L"mouseenter", L"mouseleave", L"timer"};
    bool recordFocus = false;
    // Called for every notification, including ignored ones, before the base class handles it.
    std::function<void(TNotifyUI&)> onNotify;

    void Notify(TNotifyUI& msg) override {
        Note n;
        n.type = msg.sType.str();
        n.sender = msg.pSender ? msg.pSender->GetName().str() : L"";
        n.wParam = msg.wParam;
        n.lParam = msg.lParam;
        if (msg.pSender)
            if (auto* o = static_cast<COptionUI*>(msg.pSender->GetInterface(L"Option")))
                n.senderSelected = o->IsSelected();
        bool skip = false;
        for (auto& t : ignored)
            if (t == n.type && !(recordFocus && (t == L"setfocus" || t == L"killfocus")))
                skip = true;
        if (!skip)
            notes.push_back(n);
        if (onNotify)
            onNotify(msg);
        WindowImplBase::Notify(msg);
    }

    // Only the notifications of these types, in order.
    std::vector<Note> Of(std::initializer_list<const wchar_t*> types) const {
        std::vector<Note> out;
        for (auto& n : notes)
            for (auto* t : types)
                if (n.type == t)
                    out.push_back(n);
        return out;
    }

    // Any other class name gets nullptr.
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        if (std::wstring(pstrClass) == L"MyCustom")
            return new CustomControl;
        return nullptr;
    }

    CPaintManagerUI& PM() { return m_pm; }

    // Messages of the program range that reached the window.
    std::vector<std::pair<UINT, LPARAM>> custom;
    std::vector<std::wstring> menuClicks;
    // WM_MOUSEHOVER and WM_MOUSELEAVE as they reached the window.
    std::vector<std::pair<UINT, LPARAM>> pointer;
    // Hover and leave messages are recorded but left unhandled; messages from WM_USER up to but
    // not including WM_APP are recorded and marked handled, and for a menu click with a wParam,
    // that wParam is read as a MenuCmd and its name is kept.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
        if (uMsg == win::WM_MOUSEHOVER || uMsg == win::WM_MOUSELEAVE)
            pointer.emplace_back(uMsg, lParam);
        if (uMsg >= win::WM_USER && uMsg < win::WM_APP) {
            custom.emplace_back(uMsg, lParam);
            if (uMsg == UIMSG_MENUCLICK && wParam)
                menuClicks.push_back(reinterpret_cast<const MenuCmd*>(wParam)->szName);
            bHandled = true;
        }
        return 0;
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"DuiTestWnd"; }
    CDuiString GetSkinFile() override { return CDuiString(m_skin); }
    void InitWindow() override { initCalled = true; }
    // The window deletes itself once it is destroyed, so it must be allocated with new, and any
    // pointer to it is invalid after destruction.
    void OnFinalMessage(HWND h) override {
        WindowImplBase::OnFinalMessage(h);
        delete this;
    }

private:
    std::wstring m_skin;
};

inline std::wstring Fixture(const char* name) {
    return win::Utf8ToWide(std::string(DUI_FIXTURES) + "/" + name);
}

// A 20x20 image: red top-left quarter, green elsewhere.
inline void WriteQuadPng(const std::filesystem::path& file) {
    // Paints the whole surface green, then fills the 10x10 top-left quarter red.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 10, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
}

class DuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installs the headless host, writes quad.png to the temp folder, makes that folder the
        // resource path, and registers the factory control.
        host = CHeadlessHost::Install(true);
        WriteQuadPng(temp.path() / "quad.png");
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide(temp.path().string()).c_str());
        CControlFactory::GetInstance()->RegistControl(L"CFactoryThingUI", &FactoryControl::Create);
    }
    void TearDown() override {
        // Every window is destroyed, then the host runs until idle so final messages, including
        // each SkinWindow's self-deletion, are processed before the host is removed.
        for (HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
        CResourceManager::GetInstance()->SetTextQueryInterface(nullptr);
        SetUIHost(nullptr);
    }

    // Creates the all-controls window, shown, with "windowinit" delivered.
    SkinWindow* OpenAllControls() {
        auto* w = new SkinWindow(Fixture("all_controls.xml"));
        HWND h = w->Create(nullptr, L"All controls", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 400, 300);
        EXPECT_NE(h, nullptr);
        host->RunUntilIdle();
        // Cleared, so a test sees only the notifications that come after the window is open.
        w->notes.clear();
        return w;
    }

    // The cast is unchecked: T must be the control's real type, and a missing name gives nullptr.
    template <class T = CControlUI> T* Find(SkinWindow* w, const wchar_t* name) {
        return static_cast<T*>(w->PM().FindControl(name));
    }

    std::shared_ptr<CHeadlessHost> host;
    testsupport::ScopedTempDir temp;
};

} // namespace duitest
