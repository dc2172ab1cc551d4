/*
 * Reads a JSON layout file and applies it to a paint manager through a CContainerAttributes
 * record, returning the control names the record collected.
 */
#include "shell/uikit/LayoutFile.h"

#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "platform/win/Text.h"

#include <filesystem>
#include <fstream>

using DuiLib::CDuiString;
using DuiLib::CPaintManagerUI;

LayoutJson ReadLayoutFile(const CDuiString& path) {
    std::ifstream in(std::filesystem::path(win::WideToUtf8(path.str())), std::ios::binary);
    // A file that cannot be opened shows a message box and yields an empty document. A parse error
    // below also yields an empty document, so the record always receives a document to parse.
    if (!in) {
        win::MessageBox(nullptr, L"无法打开json文件", L"", win::MB_OK);
        return LayoutJson();
    }
    try {
        return LayoutJson::parse(in);
    } catch (const std::exception& error) {
        win::OutputDebugStringA("layout file " + win::WideToUtf8(path.str()) + ": " + error.what() + "\n");
        return LayoutJson();
    }
}

std::vector<CDuiString> ApplyLayoutFile(CPaintManagerUI* pm, const CDuiString& path,
                                        CContainerAttributes& record) {
    const std::wstring& p = path.str();
    const auto slash = p.find_last_of(L"/\\");
    // The image folder is the path up to and including its last slash or backslash, so
    // "skin\home.json" gives "skin\"; a bare file name gives an empty folder.
    record.SetImageFolder(slash == std::wstring::npos ? CDuiString() : CDuiString(p.substr(0, slash + 1)));
    const LayoutJson document = ReadLayoutFile(path);
    record.Parse(document);
    record.Apply(pm);
    return record.GetCtrlNames();
}

std::vector<CDuiString> ApplyLayoutFile(CPaintManagerUI* pm, const CDuiString& path) {
    CContainerAttributes record;
    return ApplyLayoutFile(pm, path, record);
}

std::vector<CDuiString> LoadHomeLayout(CPaintManagerUI* pm) {
    return ApplyLayoutFile(pm, kHomeLayoutFile);
}
