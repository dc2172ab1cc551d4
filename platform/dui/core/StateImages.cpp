/*
 * Implements the state-image helper: attribute names map to the five image slots, ForState picks
 * one by priority, Paint falls back to the normal image, and TrackHotState keeps the hot bit in
 * step with mouse enter and leave.
 */
#include "platform/dui/core/StateImages.h"

#include "platform/win/Text.h"

namespace DuiLib {

CStateImages::CStateImages(std::wstring_view prefix) : m_prefix(prefix) {}

bool CStateImages::SetAttribute(LPCTSTR name, LPCTSTR value) {
    const std::wstring_view n = name ? name : L"";
    // A name shorter than the prefix, or not starting with it (ignoring case), is refused; an
    // empty prefix lets every name through.
    if (n.size() < m_prefix.size() || !win::EqualsNoCase(n.substr(0, m_prefix.size()), m_prefix))
        return false;
    const std::wstring_view rest = n.substr(m_prefix.size());
    const struct {
        const wchar_t* name;
        CDuiString* slot;
    } slots[] = {{L"normalimage", &normal},
                 {L"hotimage", &hot},
                 {L"pushedimage", &pushed},
                 {L"focusedimage", &focused},
                 {L"disabledimage", &disabled}};
    for (const auto& s : slots) {
        if (win::EqualsNoCase(rest, s.name)) {
            *s.slot = value;
            return true;
        }
    }
    // The bare alias needs a prefix: with "thumb", "thumbimage" sets the normal image, while
    // without a prefix "image" returns false.
    if (!m_prefix.empty() && win::EqualsNoCase(rest, L"image")) {
        normal = value;
        return true;
    }
    return false;
}

const CDuiString& CStateImages::ForState(UINT state) const {
    const struct {
        UINT bit;
        const CDuiString* image;
    } order[] = {{UISTATE_DISABLED, &disabled},
                 {UISTATE_PUSHED, &pushed},
                 {UISTATE_HOT, &hot},
                 {UISTATE_FOCUSED, &focused}};
    for (const auto& o : order)
        if ((state & o.bit) && !o.image->IsEmpty())
            return *o.image;
    return normal;
}

bool CStateImages::Paint(CControlUI& control, HDC hDC, UINT state) const {
    const CDuiString& image = ForState(state);
    if (!image.IsEmpty() && control.DrawImage(hDC, image))
        return true;
    // The fallback runs only when the first choice was a state slot, which is told apart from
    // normal by its address.
    return &image != &normal && !normal.IsEmpty() && control.DrawImage(hDC, normal);
}

bool TrackHotState(UINT& state, const TEventUI& event, bool enabled) {
    if (event.Type == UIEVENT_MOUSEENTER) {
        if (enabled)
            state |= UISTATE_HOT;
        return true;
    }
    if (event.Type == UIEVENT_MOUSELEAVE) {
        state &= ~UISTATE_HOT;
        return true;
    }
    return false;
}

} // namespace DuiLib
