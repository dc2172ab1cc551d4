/*
 * Turns skin XML into a tree of controls. A document is loaded from text or a file into m_doc,
 * then Create walks it. A Window root first passes its attributes, fonts, defaults and styles to
 * the paint manager. Parse then turns each element child into a control through the factory or the
 * callback, applies its attributes through ApplyElement and recurses into its children. Include
 * elements run a nested builder that shares the outer build's Budget and carries on its depth
 * counters, so the limits hold across files. Errors are kept in m_error, where the last one set
 * wins, so a build can return controls and still leave an error.
 */
#include "platform/dui/core/DialogBuilder.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/Container.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/win/Text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace DuiLib {
namespace {

// Limits on nesting and on how much one build may make. Parse, Include and Budget check them, and
// reaching one leaves an error message.
constexpr int kMaxDepth = 64;
constexpr int kMaxIncludeDepth = 8;
// An Include count above this is refused outright. A count of zero or less still includes once.
constexpr int kMaxIncludeCount = 1000;
constexpr int kMaxIncludes = 4096;
constexpr int kMaxControls = 100000;
// Font sizes in a Window's Font elements are clamped to 1 through this value.
constexpr int kMaxFontSize = 1000;

// Converts pugixml's UTF-8 to a wide string. A null pointer gives an empty string.
std::wstring W(const char* utf8) {
    return win::Utf8ToWide(utf8 ? utf8 : "");
}

bool TagIs(const pugi::xml_node& node, const char* name) {
    return std::string_view(node.name()) == name;
}

} // namespace

// What one whole build may still make. It is decremented before each include repeat and each
// control. Once either count goes below zero, spent is set, and every loop up the call chain
// checks it and stops.
struct CDialogBuilder::Budget {
    int includes = kMaxIncludes;
    int controls = kMaxControls;
    bool spent = false; // a limit was reached: the build stops
};

CDialogBuilder::CDialogBuilder() = default;
CDialogBuilder::~CDialogBuilder() = default;

bool CDialogBuilder::LoadString(LPCTSTR xml) {
    // A fresh document replaces any earlier one. A failed load then leaves no document, so a later
    // argument-less Create reports the error instead of reusing old XML.
    m_doc = std::make_unique<pugi::xml_document>();
    const std::string utf8 = win::WideToUtf8(xml ? xml : L"");
    pugi::xml_parse_result r = m_doc->load_buffer(utf8.data(), utf8.size());
    if (!r) {
        m_error =
            CDuiString(L"XML error at offset " + std::to_wstring(r.offset) + L": " + W(r.description()));
        m_doc.reset();
        return false;
    }
    return true;
}

bool CDialogBuilder::LoadFile(LPCTSTR file) {
    std::wstring name = file ? file : L"";
    // Backslashes become slashes, so a Windows-style name such as skins\main.xml resolves as a
    // path here.
    std::replace(name.begin(), name.end(), L'\\', L'/');
    std::filesystem::path path(win::WideToUtf8(name));
    std::error_code ec;
    // A relative name is tried under the resource path first. If no regular file is there, the
    // name is kept as given and opened relative to the current directory. The error_code overload
    // keeps is_regular_file from throwing.
    if (!path.is_absolute()) {
        const std::filesystem::path inResources =
            std::filesystem::path(win::WideToUtf8(CPaintManagerUI::GetResourcePath().str())) / path;
        if (std::filesystem::is_regular_file(inResources, ec))
            path = inResources;
    }
    m_doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result r = m_doc->load_file(path.c_str());
    if (!r) {
        // Not-found and I/O failures get their own message. Any other status is reported as a
        // parse error with its offset.
        if (r.status == pugi::status_file_not_found || r.status == pugi::status_io_error)
            m_error = CDuiString(L"cannot open skin file " + win::Utf8ToWide(path.string()));
        else
            m_error = CDuiString(L"XML error in " + win::Utf8ToWide(path.string()) + L" at offset " +
                                 std::to_wstring(r.offset) + L": " + W(r.description()));
        m_doc.reset();
        return false;
    }
    return true;
}

CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR type, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    (void)type;
    m_error.Empty();
    // Text whose first character is '<' is parsed as XML. Anything else, null included, is treated
    // as a file name.
    const bool isText = xml && *xml == L'<';
    if (!(isText ? LoadString(xml) : LoadFile(xml)))
        return nullptr;
    return Create(callback, manager, parent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    if (!m_doc) {
        if (m_error.IsEmpty())
            m_error = L"no skin loaded";
        return nullptr;
    }
    m_pCallback = callback;
    // The outermost build owns the budget its includes share.
    Budget own;
    // Only a build that finds no budget is outermost. Nested include builders arrive with the
    // parent's budget pointer already set and keep the parent's depth.
    const bool outermost = m_budget == nullptr;
    if (outermost) {
        m_budget = &own;
        m_depth = 0;
    }
    // Clears the pointer to the stack Budget on every return path. It never outlives own, and the
    // next top-level Create starts with the full limits.
    struct Release {
        CDialogBuilder& builder;
        bool outermost;
        ~Release() {
            if (outermost)
                builder.m_budget = nullptr;
        }
    } release{*this, outermost};
    pugi::xml_node root = m_doc->document_element();
    if (!root) {
        m_error = L"empty skin";
        return nullptr;
    }
    // A Window root configures the manager, only when one is given, and its element children
    // become the top-level controls.
    if (TagIs(root, "Window")) {
        if (manager)
            ApplyWindow(root, manager);
        CControlUI* result = Parse(root, parent, manager);
        if (!result && m_error.IsEmpty())
            m_error = L"the skin has no control";
        return result;
    }
    // A sub-skin: the root element is a control itself.
    pugi::xml_document wrapper;
    // Parse only looks at a node's children. The root control is therefore copied under a
    // throwaway parent so it is built like any child.
    pugi::xml_node holder = wrapper.append_child("Wrapper");
    holder.append_copy(root);
    CControlUI* result = Parse(holder, parent, manager);
    if (!result && m_error.IsEmpty())
        m_error = L"the skin has no control";
    return result;
}

bool CDialogBuilder::BuildInto(CControlUI* control, IDialogBuilderCallback* callback,
                               CPaintManagerUI* manager) {
    m_error.Empty();
    const pugi::xml_node root = m_doc ? m_doc->document_element() : pugi::xml_node();
    // A Window root is refused, because only a sub-skin's root describes a single control that can
    // be built onto.
    if (!control || !root || TagIs(root, "Window")) {
        m_error = L"no sub-skin to build onto a control";
        return false;
    }
    m_pCallback = callback;
    Budget own;
    // Like an outermost Create, this starts a fresh budget and depth, and the pointer is cleared
    // again before returning.
    m_budget = &own;
    m_depth = 0;
    ApplyElement(root, W(root.name()), control, manager);
    m_budget = nullptr;
    return true;
}

void CDialogBuilder::ApplyElement(const pugi::xml_node& node, const std::wstring& tag, CControlUI* control,
                                  CPaintManagerUI* manager) {
    if (manager) {
        // The manager's default attribute list for this tag is applied first, then the element's
        // own attributes in document order. Any child elements are then built into the control as
        // its children.
        const CDuiString defaults = manager->GetDefaultAttributeList(tag.c_str());
        if (!defaults.IsEmpty())
            control->ApplyAttributeList(defaults);
    }
    for (pugi::xml_attribute a : node.attributes())
        control->SetAttribute(W(a.name()).c_str(), W(a.value()).c_str());
    if (node.first_child())
        Parse(node, control, manager);
}

void CDialogBuilder::ApplyWindow(const pugi::xml_node& node, CPaintManagerUI* manager) {
    // A known window attribute reaches its setter only when its value parses, and an unparsable
    // value is skipped silently. Any other name is kept as a custom window attribute.
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string name = a.name();
        const std::wstring value = W(a.value());
        RECT rc{};
        SIZE sz{};
        DWORD color = 0;
        int n = 0;
        if (name == "size") {
            if (ParseSize(value, sz))
                manager->SetInitSize(sz.cx, sz.cy);
        } else if (name == "sizebox") {
            if (ParseRect(value, rc))
                manager->SetSizeBox(rc);
        } else if (name == "caption") {
            if (ParseRect(value, rc))
                manager->SetCaptionRect(rc);
        } else if (name == "roundcorner") {
            if (ParseSize(value, sz))
                manager->SetRoundCorner(sz.cx, sz.cy);
        } else if (name == "mininfo") {
            if (ParseSize(value, sz))
                manager->SetMinInfo(sz.cx, sz.cy);
        } else if (name == "maxinfo") {
            if (ParseSize(value, sz))
                manager->SetMaxInfo(sz.cx, sz.cy);
        } else if (name == "showshadow") {
            manager->SetShowShadow(ParseBool(value));
        } else if (name == "alpha") {
            if (ParseInt(value, n))
                manager->SetTransparent(n);
        } else if (name == "disabledfontcolor") {
            if (ParseColor(value, color))
                manager->SetDefaultDisabledColor(color);
        } else if (name == "defaultfontcolor") {
            if (ParseColor(value, color))
                manager->SetDefaultFontColor(color);
        } else if (name == "linkfontcolor") {
            if (ParseColor(value, color))
                manager->SetDefaultLinkFontColor(color);
        } else if (name == "selectedcolor") {
            if (ParseColor(value, color))
                manager->SetDefaultSelectedBkColor(color);
        } else {
            manager->AddWindowCustomAttribute(W(a.name()).c_str(), value.c_str());
        }
    }
    for (pugi::xml_node child : node.children()) {
        if (TagIs(child, "Font")) {
            // A Font with a missing or negative id is not registered, but it can still set the
            // default font. Size is 12 when the attribute is missing, and the result is clamped,
            // so size="0" becomes 1.
            const int id = child.attribute("id").as_int(-1);
            const std::wstring face = W(child.attribute("name").value());
            int size = 12;
            ParseInt(W(child.attribute("size").as_string("12")), size);
            size = std::clamp(size, 1, kMaxFontSize);
            const bool bold = ParseBool(W(child.attribute("bold").value()));
            const bool underline = ParseBool(W(child.attribute("underline").value()));
            const bool italic = ParseBool(W(child.attribute("italic").value()));
            const bool isDefault = ParseBool(W(child.attribute("default").value()));
            if (id >= 0)
                manager->AddFont(id, face.c_str(), size, bold, underline, italic);
            if (isDefault)
                manager->SetDefaultFont(face.c_str(), size, bold, underline, italic);
        } else if (TagIs(child, "Default")) {
            manager->AddDefaultAttributeList(W(child.attribute("name").value()).c_str(),
                                             W(child.attribute("value").value()).c_str());
        } else if (TagIs(child, "Style")) {
            manager->AddStyle(W(child.attribute("name").value()).c_str(),
                              W(child.attribute("value").value()).c_str());
        }
    }
}

CControlUI* CDialogBuilder::Parse(const pugi::xml_node& node, CControlUI* parent, CPaintManagerUI* manager) {
    // m_depth counts the Parse calls that are open, including those of builders for enclosing
    // files. Going past the limit stops this level without building any of its children.
    if (++m_depth > kMaxDepth) {
        --m_depth;
        m_error = CDuiString(L"controls nested deeper than " + std::to_wstring(kMaxDepth) + L" levels");
        return nullptr;
    }
    CControlUI* first = nullptr;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::wstring tag = W(child.name());
        // Resource elements read by ApplyWindow, and nested Window elements, are not controls.
        if (tag == L"Font" || tag == L"Default" || tag == L"Style" || tag == L"Image" || tag == L"Window")
            continue;
        // An Include's controls go to the same parent. Its first control becomes this level's
        // first if none came before it.
        if (tag == L"Include") {
            CControlUI* c = Include(child, parent, manager);
            if (!first)
                first = c;
            if (m_budget->spent)
                break;
            continue;
        }
        // The allowance is spent before creation, so an element past the limit ends the build even
        // if its tag is unknown.
        if (--m_budget->controls < 0) {
            m_budget->spent = true;
            m_error = CDuiString(L"more than " + std::to_wstring(kMaxControls) + L" controls");
            break;
        }
        // Lookup order is the tag in the factory, then the C<tag>UI name, then the callback. For
        // the tag Button that means Button, then CButtonUI.
        CControlUI* control = CControlFactory::GetInstance()->CreateControl(CDuiString(tag));
        if (!control)
            control = CControlFactory::GetInstance()->CreateControl(CDuiString(L"C" + tag + L"UI"));
        if (!control && m_pCallback)
            control = m_pCallback->CreateControl(tag.c_str());
        // An unknown tag is skipped with a message on stderr and the build goes on. The error
        // stays set even if the build returns controls.
        if (!control) {
            m_error = CDuiString(L"unknown control tag <" + tag + L">");
            std::fprintf(stderr, "dui: skin: unknown control tag <%s>, skipped\n", child.name());
            continue;
        }
        if (manager)
            control->SetManager(manager, nullptr, false);
        // Attributes and children are applied before the control joins its parent, so the
        // container receives a fully built control.
        ApplyElement(child, tag, control, manager);
        if (parent) {
            // Containers decide where a child goes (a tree node takes a
            // node as its child node).
            auto* container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
            // When the parent is not a container or refuses the child, the control is deleted
            // here, so it is neither placed nor leaked.
            if (!container || !container->Add(control)) {
                m_error = CDuiString(L"<" + tag + L"> cannot be placed in its parent");
                delete control;
                continue;
            }
        } else if (manager) {
            control->SetManager(nullptr, nullptr, false);
            control->SetManager(manager, nullptr, false);
        }
        if (!first)
            first = control;
        // Without a parent there is nowhere to put siblings, so only the first control element is
        // built.
        if (!parent || m_budget->spent)
            break; // one root control, or the build stops
    }
    --m_depth;
    return first;
}

CControlUI* CDialogBuilder::Include(const pugi::xml_node& node, CControlUI* parent, CPaintManagerUI* manager) {
    // A file that includes itself recurses until this limit. The innermost Include then returns
    // nothing and the chain unwinds.
    if (m_includeDepth >= kMaxIncludeDepth) {
        m_error = CDuiString(L"includes nested deeper than " + std::to_wstring(kMaxIncludeDepth) + L" levels");
        return nullptr;
    }
    const std::wstring source = W(node.attribute("source").value());
    int count = 1;
    // A missing or unparsable count means one copy. A count of 0 or less still runs the loop once
    // through std::max.
    if (node.attribute("count") && !ParseInt(W(node.attribute("count").value()), count))
        count = 1;
    if (count > kMaxIncludeCount) {
        m_error = CDuiString(L"Include of " + source + L" repeats more than " + std::to_wstring(kMaxIncludeCount) +
                             L" times");
        return nullptr;
    }
    CControlUI* first = nullptr;
    for (int i = 0; i < std::max(1, count); ++i) {
        if (--m_budget->includes < 0) {
            m_budget->spent = true;
            m_error = CDuiString(L"more than " + std::to_wstring(kMaxIncludes) + L" includes");
            break;
        }
        // Each repeat loads the source afresh in its own builder. It shares this build's Budget,
        // continues its control depth and has an include depth one higher.
        CDialogBuilder sub;
        sub.m_budget = m_budget;
        sub.m_depth = m_depth;
        sub.m_includeDepth = m_includeDepth + 1;
        CControlUI* c = sub.Create(source.c_str(), nullptr, m_pCallback, manager, parent);
        // Errors from the nested build are carried up so that the outermost Create reports them.
        if (!sub.GetLastErrorMessage().IsEmpty())
            m_error = sub.GetLastErrorMessage();
        // A repeat that made nothing, or a spent budget, stops the remaining repeats.
        if (!c || m_budget->spent)
            break;
        if (!first)
            first = c;
    }
    return first;
}

} // namespace DuiLib
