// Builds control trees from skin XML (pugixml). A "Window" root sets the
// window's size, caption, corners, limits, alpha and holds Font, Default and
// Style elements; control elements nest as the tree does. Tags are looked up
// in the control factory ("<tag>", then "C<tag>UI"; the library's controls
// are registered there), then handed to the callback's CreateControl.
// Sub-skins (rows, nodes, menus) use the same builder. A malformed file, an unknown tag or a missing file
// gives a clear error (GetLastErrorMessage) and no partial tree is lost or leaked.
// A build and the builds of its includes share their limits: controls nest at
// most 64 deep and includes 8 deep, across files (a file that includes itself
// stops there), an Include repeats at most 1000 times, one build makes at most
// 4096 includes and 100000 controls. A limit reached gives its error and the
// build ends with what it made.
#pragma once

#include "platform/dui/core/UIDefs.h"

#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace DuiLib {

class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
};

class CDialogBuilder {
public:
    CDialogBuilder();
    ~CDialogBuilder();
    CDialogBuilder(const CDialogBuilder&) = delete;
    CDialogBuilder& operator=(const CDialogBuilder&) = delete;

    // xml is a file name (resource path first) or XML text starting with '<'.
    // With a parent container, the top-level controls are added to it.
    // Returns the first top-level control, or null on an error.
    CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    // Builds again from the document loaded by the last Create.
    CControlUI* Create(IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                       CControlUI* parent = nullptr);
    // Builds the sub-skin loaded by the last Create onto `control`, a
    // control of its root's kind made elsewhere: the root's default and
    // own attributes are applied to it and the root's controls added to
    // it. False (with an error) without a sub-skin loaded.
    bool BuildInto(CControlUI* control, IDialogBuilderCallback* callback = nullptr,
                   CPaintManagerUI* manager = nullptr);
    bool LoadFile(LPCTSTR file);
    bool LoadString(LPCTSTR xml);
    const CDuiString& GetLastErrorMessage() const { return m_error; }

private:
    struct Budget;
    CControlUI* Parse(const pugi::xml_node& node, CControlUI* parent, CPaintManagerUI* manager);
    // A skin element's defaults (the manager's for its tag), attributes and
    // child elements onto a control made for it.
    void ApplyElement(const pugi::xml_node& node, const std::wstring& tag, CControlUI* control,
                      CPaintManagerUI* manager);
    CControlUI* Include(const pugi::xml_node& node, CControlUI* parent, CPaintManagerUI* manager);
    void ApplyWindow(const pugi::xml_node& node, CPaintManagerUI* manager);

    std::unique_ptr<pugi::xml_document> m_doc;
    IDialogBuilderCallback* m_pCallback = nullptr;
    CDuiString m_error;
    int m_depth = 0;            // control nesting, counted on in included files
    int m_includeDepth = 0;     // includes this build is nested in
    Budget* m_budget = nullptr; // what the whole build may still make
};

} // namespace DuiLib
