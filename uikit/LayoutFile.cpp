/*
 * Loads layout JSON files and applies them to a paint manager's controls. ApplyLayoutFile drives
 * one record through a fixed order: the image folder first, then Parse of the document, then
 * Apply, then the entry names. A file that cannot be read or parsed still goes through Parse and
 * Apply, with an empty document.
 */
#include "uikit/LayoutFile.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "platform/win/JsonParse.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"

#include <filesystem>

using DuiLib::CDuiString;
using DuiLib::CPaintManagerUI;

LayoutJson ReadLayoutFile(const CDuiString& path) {
    const std::filesystem::path file(win::WideToUtf8(path.str()));
    std::string error;
    const auto text = win::ReadFileBytes(file, win::kMaxJsonBytes, &error);
    if (!text) {
        win::OutputDebugStringA("layout file " + error + "\n");
        win::MessageBox(nullptr, L"无法打开json文件", L"", win::MB_OK);
        return LayoutJson();
    }
    auto document = win::ParseJsonText<LayoutJson>(*text, &error);
    if (!document) {
        win::OutputDebugStringA("layout file " + file.string() + ": " + error + "\n");
        return LayoutJson();
    }
    return std::move(*document);
}

std::vector<CDuiString> ApplyLayoutFile(CPaintManagerUI* pm, const CDuiString& path,
                                        CContainerAttributes& record) {
    const std::wstring& p = path.str();
    const auto slash = p.find_last_of(L"/\\");
    // For "res\Home\Home.json" the folder is "res\Home\" with its separator kept; a bare file name
    // gives an empty folder.
    record.SetImageFolder(slash == std::wstring::npos ? CDuiString() : CDuiString(p.substr(0, slash + 1)));
    const LayoutJson document = ReadLayoutFile(path);
    record.Parse(document);
    record.Apply(pm);
    return record.GetCtrlNames();
}

std::vector<CDuiString> ApplyLayoutFile(CPaintManagerUI* pm, const CDuiString& path) {
    // A fresh record is used for each call, so nothing from an earlier file carries over.
    CContainerAttributes record;
    return ApplyLayoutFile(pm, path, record);
}

std::vector<CDuiString> LoadHomeLayout(CPaintManagerUI* pm) {
    return ApplyLayoutFile(pm, CDuiString(win::ProgramPathW(kHomeLayoutFile)));
}
