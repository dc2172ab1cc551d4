// Texts of controls by id. The program's IQueryControlText answers an id (a
// control's text as given) with the text to show, or null to show the id
// itself. A control asks its own window's lookup first (the paint
// manager's), then the process-wide one, then the library's table; so a
// window that registers a lookup of its own never blanks or replaces the
// texts of another. ReloadText makes every control of every window ask again.
#pragma once

#include "platform/dui/core/UIDefs.h"

#include <map>

namespace DuiLib {

class CPaintManagerUI;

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
    // The text for an id: the answer of the owner window's lookup, of the
    // process-wide interface, of the own table, or null.
    LPCTSTR GetText(LPCTSTR id, LPCTSTR type = nullptr, const CPaintManagerUI* owner = nullptr);
    // The text to show for id (the id itself when nobody knows it).
    CDuiString ResolveText(LPCTSTR id, LPCTSTR type, const CPaintManagerUI* owner = nullptr);
    void ReloadText();

private:
    IQueryControlText* m_pQuerypInterface = nullptr;
    std::map<CDuiString, CDuiString> m_texts;
};

} // namespace DuiLib
