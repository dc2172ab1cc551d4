// Shared helpers of the UI kit tests: a headless host with a manual clock,
// a skinned window built from a skin file, and clicks on named controls.
#pragma once

#include "core/Edition.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/ScopedTempDir.h"
#include "uikit/Language.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace uikittest {

using namespace DuiLib;

// A skinned window for tests; deletes itself when destroyed.
class TestWindow : public WindowImplBase {
public:
    explicit TestWindow(std::wstring skin) : m_skin(std::move(skin)) {}
    std::function<CControlUI*(LPCTSTR)> createControl;
    std::vector<std::pair<UINT, WPARAM>> custom; // program messages received

    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        return createControl ? createControl(pstrClass) : nullptr;
    }
    CPaintManagerUI& PM() { return m_pm; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"UiKitTestWnd"; }
    CDuiString GetSkinFile() override { return CDuiString(m_skin); }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) override {
        if (uMsg >= win::WM_USER && uMsg < win::WM_APP) {
            custom.emplace_back(uMsg, wParam);
            bHandled = true;
        }
        return 0;
    }
    void OnFinalMessage(HWND h) override {
        WindowImplBase::OnFinalMessage(h);
        delete this;
    }

private:
    std::wstring m_skin;
};

class UiKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = CHeadlessHost::Install(true);
        SetEdition(Edition::Brisling);
        // No language loaded, as in a program whose main window has not
        // started: a text given to a window is shown as it stands, whatever
        // language a test before this one left loaded.
        CurrentLanguage() = LanguageTexts{};
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide(std::string(RES_ROOT) + "/").c_str());
    }
    void TearDown() override {
        for (HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
        SetEdition(Edition::Brisling);
        CurrentLanguage() = LanguageTexts{};
        SetUIHost(nullptr);
    }

    // Opens a shown window with a skin (a file name or XML text).
    TestWindow* Open(const std::wstring& skin, int cx = 400, int cy = 300) {
        auto* w = new TestWindow(skin);
        w->createControl = createControl;
        HWND h = w->Create(nullptr, L"test", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, cx, cy);
        EXPECT_NE(h, nullptr);
        host->RunUntilIdle();
        return h ? w : nullptr;
    }

    // Clicks the middle of a named control of a window (queued input).
    bool ClickControl(HWND hwnd, const wchar_t* name) {
        CPaintManagerUI* pm = FindPaintManager(hwnd);
        if (!pm)
            return false;
        pm->UpdateLayout();
        CControlUI* c = pm->FindControl(name);
        if (!c)
            return false;
        const RECT rc = c->GetPos();
        host->Click(hwnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        return true;
    }

    static std::wstring TextOf(HWND hwnd, const wchar_t* name) {
        CPaintManagerUI* pm = FindPaintManager(hwnd);
        CControlUI* c = pm ? pm->FindControl(name) : nullptr;
        return c ? c->GetText().str() : L"<missing>";
    }

    std::function<CControlUI*(LPCTSTR)> createControl;
    std::shared_ptr<CHeadlessHost> host;
};

} // namespace uikittest
