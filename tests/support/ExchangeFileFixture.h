// What the exchange-file tests of every page share: a headless host with the
// skins of res/, a copy of a device's shipped settings file in a scratch
// folder, and the texts of the boxes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "uikit/ConfigExchange.h"
#include "support/ScopedTempDir.h"

namespace testsupport {

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExchangeFileFixture : public ::testing::Test {
protected:
    // `shipped`: the settings file under res/ the test starts from; it is
    // copied into the scratch folder as `name` (the member `config`).
    void Prepare(const std::filesystem::path& shipped, const std::string& name) {
        host = DuiLib::CHeadlessHost::Install(true);
        const std::filesystem::path res = std::filesystem::path(SOURCE_ROOT) / "res";
        DuiLib::CPaintManagerUI::SetResourcePath(win::Utf8ToWide(res.string() + "/").c_str());
        config = dir.path() / name;
        std::filesystem::copy_file(res / shipped, config);
        texts.error = L"Error";
        texts.importErr = L"ImportErr";
        texts.exportErr = L"ExportErr";
    }
    void TearDown() override {
        CloseAll();
        DuiLib::SetUIHost(nullptr);
    }
    void CloseAll() {
        for (win::HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
    }
    bool ErrorShown() {
        host->RunUntilIdle();
        return win::FindWindow(L"MsgWnd", nullptr) != nullptr;
    }

    ScopedTempDir dir;
    std::shared_ptr<DuiLib::CHeadlessHost> host;
    std::filesystem::path config;
    ExchangeTexts texts;
};

} // namespace testsupport
