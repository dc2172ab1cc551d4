/*
 * Implements the option that also acts as a container, and the factory that skins use to create
 * it.
 */
#include "uikit/VerticalLayoutEx.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ContainerImpl.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cwchar>

using namespace DuiLib;

// The explicit instantiation generates here the container template's members for the option base.
template class DuiLib::TContainerUI<COptionUI>;

LPCTSTR CVerticalLayoutExUI::GetClass() const {
    return L"ContainerUI";
}

LPVOID CVerticalLayoutExUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"IContainer"))
        return static_cast<IContainerUI*>(this);
    // The UI library finds the members of an option group by "Option".
    if (Is(name, L"COptionUI") || Is(name, L"CVerticalLayoutExUI") || Is(name, L"Option"))
        return static_cast<COptionUI*>(this);
    return CControlUI::GetInterface(name);
}

void CVerticalLayoutExUI::SetEnabled(bool enable) {
    COptionUI::SetEnabled(enable);
    for (CControlUI* child : m_items)
        child->SetEnabled(enable);
    Invalidate();
}

void CVerticalLayoutExUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (Is(name, L"mousechild"))
        SetMouseChildEnabled(value && std::wcscmp(value, L"true") == 0);
    else if (!Is(name, L"vscrollbar") && !Is(name, L"hscrollbar"))
        TContainerUI::SetAttribute(name, value);
}

// For example, a 200-wide area with a child whose minimum is 50 and maximum is 150 gives a width
// of 150. A 30-wide area gives 50. A maximum below the minimum lets the minimum win. The child
// keeps the area's top-left corner.
RECT CVerticalLayoutExUI::PlaceChild(CControlUI* child, const RECT& area) {
    const int w = std::min(std::max(static_cast<int>(area.right - area.left), child->GetMinWidth()),
                           std::max(child->GetMinWidth(), child->GetMaxWidth()));
    const int h = std::min(std::max(static_cast<int>(area.bottom - area.top), child->GetMinHeight()),
                           std::max(child->GetMinHeight(), child->GetMaxHeight()));
    const RECT rc{area.left, area.top, area.left + w, area.top + h};
    child->SetPos(rc, false);
    return rc;
}

CControlUI* CreateUiKitControl(LPCTSTR tag) {
    if (tag && std::wcscmp(tag, L"VerticalLayoutEx") == 0)
        return static_cast<COptionUI*>(new CVerticalLayoutExUI);
    return nullptr;
}
