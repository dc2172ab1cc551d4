// Notification routing by message maps: a class declares which notification
// types (and control names) go to which of its member functions; maps chain
// to the base class's map. Virtual windows route notifications of controls
// that carry a "virtualwnd" name to another pump.
#pragma once

#include "platform/dui/core/UIDefs.h"

#include <map>

namespace DuiLib {

class CNotifyPump;
// A map entry calls its handler through a small function made per member.
using DUI_PMSG = void (*)(CNotifyPump* pump, TNotifyUI& msg);

template <class T> struct DuiMemberClass;
template <class C> struct DuiMemberClass<void (C::*)(TNotifyUI&)> { using type = C; };

template <auto Member> void DuiMsgThunk(CNotifyPump* pump, TNotifyUI& msg) {
    using C = typename DuiMemberClass<decltype(Member)>::type;
    if (C* object = dynamic_cast<C*>(pump))
        (object->*Member)(msg);
}

struct DUI_MSGMAP_ENTRY {
    LPCTSTR sMsgType;
    LPCTSTR sCtrlName; // empty: any control
    DUI_PMSG pfn;
};

struct DUI_MSGMAP {
    const DUI_MSGMAP* pBaseMap;
    const DUI_MSGMAP_ENTRY* lpEntries;
};

#define DUI_DECLARE_MESSAGE_MAP()                                                                            \
private:                                                                                                     \
    static const DuiLib::DUI_MSGMAP_ENTRY _messageEntries[];                                                 \
                                                                                                             \
protected:                                                                                                   \
    static const DuiLib::DUI_MSGMAP messageMap;                                                              \
    const DuiLib::DUI_MSGMAP* GetMessageMap() const override;                                                \
                                                                                                             \
public:                                                                                                      \
    static const DuiLib::DUI_MSGMAP* GetThisMessageMap() {                                                   \
        return &messageMap;                                                                                  \
    }

#define DUI_BEGIN_MESSAGE_MAP(theClass, baseClass)                                                           \
    const DuiLib::DUI_MSGMAP* theClass::GetMessageMap() const {                                              \
        return &theClass::messageMap;                                                                        \
    }                                                                                                        \
    const DuiLib::DUI_MSGMAP theClass::messageMap = {baseClass::GetThisMessageMap(),                         \
                                                     &theClass::_messageEntries[0]};                         \
    const DuiLib::DUI_MSGMAP_ENTRY theClass::_messageEntries[] = {
#define DUI_END_MESSAGE_MAP()                                                                                \
    { nullptr, nullptr, nullptr }                                                                            \
    }                                                                                                        \
    ;

#define DUI_ON_MSGTYPE(msgtype, memberFxn) {msgtype, L"", &DuiLib::DuiMsgThunk<&memberFxn>},
#define DUI_ON_MSGTYPE_CTRNAME(msgtype, ctrname, memberFxn)                                                  \
    {msgtype, ctrname, &DuiLib::DuiMsgThunk<&memberFxn>},
#define DUI_ON_CLICK_CTRNAME(ctrname, memberFxn)                                                             \
    {DUI_MSGTYPE_CLICK, ctrname, &DuiLib::DuiMsgThunk<&memberFxn>},
#define DUI_ON_SELECTCHANGED_CTRNAME(ctrname, memberFxn)                                                     \
    {DUI_MSGTYPE_SELECTCHANGED, ctrname, &DuiLib::DuiMsgThunk<&memberFxn>},

class CNotifyPump {
public:
    virtual ~CNotifyPump() = default;
    bool AddVirtualWnd(CDuiString name, CNotifyPump* object);
    bool RemoveVirtualWnd(CDuiString name);
    // Routes the notification: a virtual window's pump first, then this
    // object's map chain. True when a handler ran.
    bool NotifyPump(TNotifyUI& msg);
    bool LoopDispatch(TNotifyUI& msg);
    static const DUI_MSGMAP* GetThisMessageMap() { return &messageMap; }

protected:
    // The root of every map chain; a class with a map of its own declares it
    // with DUI_DECLARE_MESSAGE_MAP().
    static const DUI_MSGMAP messageMap;
    virtual const DUI_MSGMAP* GetMessageMap() const;

private:
    static const DUI_MSGMAP_ENTRY _messageEntries[];
    std::map<CDuiString, CNotifyPump*> m_virtualWnds;
};

} // namespace DuiLib
