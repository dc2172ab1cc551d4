// A window of one skin file with a "SpectrumView" in it, for the tests of
// the spectrum view on the headless and the GTK host.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "mouse/sound/ui/SpectrumView.h"
#include "platform/dui/UIlib.h"
#include "platform/win/Text.h"

namespace spectrumtest {

class SpectrumWindow : public DuiLib::WindowImplBase {
public:
    explicit SpectrumWindow(const std::filesystem::path& skin) : m_skin(win::Utf8ToWide(skin.string())) {}
    DuiLib::CPaintManagerUI& PM() { return m_pm; }
    CSpectrumViewUI* View() {
        DuiLib::CControlUI* control = m_pm.FindControl(L"SpectrumView");
        return control ? static_cast<CSpectrumViewUI*>(control->GetInterface(L"SpectrumView")) : nullptr;
    }

protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"SpectrumTestWnd"; }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(m_skin); }

private:
    std::wstring m_skin;
};

// Writes a skin: a window of the size with a vertical layout of the
// attributes holding the view with its attributes.
inline std::filesystem::path WriteSkin(const std::filesystem::path& file, const std::string& size,
                                       const std::string& layout, const std::string& view) {
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window size=\"" << size
                        << "\"><VerticalLayout " << layout << "><SpectrumView name=\"SpectrumView\" " << view
                        << " /></VerticalLayout></Window>";
    return file;
}

} // namespace spectrumtest
