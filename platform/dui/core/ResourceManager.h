// Texts of controls by id. The program's IQueryControlText answers an id (a
// control's text as given) with the text to show, or null to show the id
// itself. ReloadText makes every control of every window ask again.
#pragma once

#include "platform/dui/core/UIDefs.h"

#include <map>

namespace DuiLib {

class IQueryControlText {
public:
    virtual ~IQueryControlText() = default;
    virtual LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) = 0;
};

class CResourceManager {
public:
    static CResourceManager* GetInstance();
    void SetTextQueryInterface(IQueryControlText* query) { m_pQuerypInterface = query; }
    IQueryControlText* GetTextQueryInterface() const { return m_pQuerypInterface; }
    // Texts of the library's own table, asked when the interface has none.
    void AddText(LPCTSTR id, LPCTSTR text);
    void ResetTextMap() { m_texts.clear(); }
    // The text for an id: the interface's answer, the own table's, or null.
    LPCTSTR GetText(LPCTSTR id, LPCTSTR type = nullptr);
    // The text to show for id (the id itself when nobody knows it).
    CDuiString ResolveText(LPCTSTR id, LPCTSTR type);
    void ReloadText();

private:
    IQueryControlText* m_pQuerypInterface = nullptr;
    std::map<CDuiString, CDuiString> m_texts;
};

} // namespace DuiLib
