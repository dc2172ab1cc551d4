// Creators of controls by class name, for custom controls named in skins
// (the builder asks for the tag and for "C<tag>UI").
#pragma once

#include "platform/dui/core/UIDefs.h"

#include <map>

namespace DuiLib {

using CreateClass = CControlUI* (*)();

class CControlFactory {
public:
    static CControlFactory* GetInstance();
    // Null for an unknown name.
    CControlUI* CreateControl(const CDuiString& className);
    void RegistControl(const CDuiString& className, CreateClass creator);

private:
    std::map<std::wstring, CreateClass> m_creators; // lower-case names
};

} // namespace DuiLib
