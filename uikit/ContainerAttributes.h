// A layout JSON file in memory: the container it dresses ("Containerinfo":
// name, size, background image and the three sheet images) and one
// attribute object per "Controlinfo" entry, in file order. Apply dresses
// the controls of a paint manager; GetCtrlNames lists the entries' names.
//
// Image names in a layout file are plain file names (one path component,
// no quotes); they are found in the image folder given with
// SetImageFolder (the layout file's own folder when the file was read with
// ApplyLayoutFile), or through the UI library's resource path without one.
#pragma once

#include "uikit/ControlAttributes.h"

#include <memory>
#include <vector>

class CContainerAttributes {
public:
    CContainerAttributes();
    virtual ~CContainerAttributes();
    CContainerAttributes(const CContainerAttributes&) = delete;
    CContainerAttributes& operator=(const CContainerAttributes&) = delete;

    // Reads the document. An error in "Containerinfo" or "Controlinfo"
    // (missing key, wrong type, bad image name) ends the reading and goes
    // to the debugger output; what was read stays.
    void Parse(const LayoutJson& root);
    void Parse(const nlohmann::json& root);
    // False (and a debugger line) when the container control is missing.
    bool Apply(DuiLib::CPaintManagerUI* pm);
    std::vector<DuiLib::CDuiString> GetCtrlNames() const;

    void SetImageFolder(const DuiLib::CDuiString& folder);

    DuiLib::CDuiString GetContainName() const;
    std::int32_t GetWidth() const { return m_width; }
    std::int32_t GetHeight() const { return m_height; }
    const std::vector<std::unique_ptr<CControlAttributes>>& GetAttributes() const { return m_attributes; }

private:
    void ParseContainer(const LayoutJson& info);
    DuiLib::CDuiString ImagePath(const std::string& name) const;

    std::string m_containname;
    std::string m_bkimage;
    std::string m_normalimage;
    std::string m_overimage;
    std::string m_downimage;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::vector<std::unique_ptr<CControlAttributes>> m_attributes;
    bool m_bkimageRead = false; // the background is applied only when it was read
    std::wstring m_imageFolder;
};
