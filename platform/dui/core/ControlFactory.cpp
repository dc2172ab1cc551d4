/*
 * Keeps one process-wide map from lower-cased tag to creator function; registration and lookup
 * both lower-case the name.
 */
#include "platform/dui/core/ControlFactory.h"

#include "platform/win/Text.h"

namespace DuiLib {

CControlFactory* CControlFactory::GetInstance() {
    static CControlFactory instance;
    return &instance;
}

CControlUI* CControlFactory::CreateControl(const CDuiString& className) {
    auto it = m_creators.find(win::ToLower(className.str()));
    // Unknown names and null creators both give null.
    return (it == m_creators.end() || !it->second) ? nullptr : it->second();
}

void CControlFactory::RegistControl(const CDuiString& className, CreateClass creator) {
    m_creators[win::ToLower(className.str())] = creator;
}

} // namespace DuiLib
