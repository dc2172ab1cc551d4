// Creators of controls by skin tag. Every control class of the library
// registers its tag beside its own code, one line each:
//     const ControlTag<CButtonUI> kButtonTag(L"Button");
// and programs add their custom controls with RegistControl. The builder asks
// for the tag, then for "C<tag>UI". The library is linked into programs as a
// whole archive (platform/dui/CMakeLists.txt), so a registration is kept even
// when a program names a tag only in a skin.
#pragma once

#include "platform/dui/core/UIDefs.h"

#include <map>

namespace DuiLib {

using CreateClass = CControlUI* (*)();

class CControlFactory {
public:
    static CControlFactory* GetInstance();
    // Null for an unknown name (names compare without case).
    CControlUI* CreateControl(const CDuiString& className);
    void RegistControl(const CDuiString& className, CreateClass creator);

private:
    std::map<std::wstring, CreateClass> m_creators; // lower-case names
};

// Registers T under a skin tag when the program starts.
template <class T> class ControlTag {
public:
    explicit ControlTag(LPCTSTR tag) {
        CControlFactory::GetInstance()->RegistControl(CDuiString(tag), &Create);
    }

private:
    static CControlUI* Create() { return new T; }
};

} // namespace DuiLib
