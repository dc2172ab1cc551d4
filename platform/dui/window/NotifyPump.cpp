/*
 * Sends a notification to the first message-map entry whose type matches, and whose control name
 * matches too when the entry names one. The search starts at the object's own map and walks to its
 * base maps. A notification tagged with a virtual window name is offered first to the pump
 * registered under that name.
 */
#include "platform/dui/window/NotifyPump.h"

#include "platform/dui/core/Control.h"

namespace DuiLib {

const DUI_MSGMAP CNotifyPump::messageMap = {nullptr, &CNotifyPump::_messageEntries[0]};
// The root table holds only its terminator, so a search that reaches it matches nothing.
const DUI_MSGMAP_ENTRY CNotifyPump::_messageEntries[] = {{nullptr, nullptr, nullptr}};
const DUI_MSGMAP* CNotifyPump::GetMessageMap() const {
    return &CNotifyPump::messageMap;
}

bool CNotifyPump::AddVirtualWnd(CDuiString name, CNotifyPump* object) {
    // A name already registered keeps its pump and the new one is refused.
    if (m_virtualWnds.count(name))
        return false;
    m_virtualWnds[name] = object;
    return true;
}

bool CNotifyPump::RemoveVirtualWnd(CDuiString name) {
    return m_virtualWnds.erase(name) != 0;
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
    const CDuiString sender = msg.pSender ? msg.pSender->GetName() : CDuiString();
    for (const DUI_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
        for (const DUI_MSGMAP_ENTRY* e = map->lpEntries; e && e->sMsgType; ++e) {
            if (!(msg.sType == e->sMsgType))
                continue;
            // A null or empty control name matches any sender. A notification with no sender
            // compares as an empty name, so it reaches only those entries.
            if (e->sCtrlName && *e->sCtrlName && !(sender == e->sCtrlName))
                continue;
            // The first match wins. A derived class's map is searched before its base's, so it
            // overrides a base handler for the same type.
            e->pfn(this, msg);
            return true;
        }
    }
    return false;
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
    if (!msg.sVirtualWnd.IsEmpty()) {
        auto it = m_virtualWnds.find(msg.sVirtualWnd);
        // If the virtual window's pump has no handler, the notification falls through to this
        // object's own map.
        if (it != m_virtualWnds.end() && it->second && it->second->LoopDispatch(msg))
            return true;
    }
    return LoopDispatch(msg);
}

} // namespace DuiLib
