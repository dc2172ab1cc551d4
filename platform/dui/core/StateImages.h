// The images a control shows by state (normal, hot, pushed, focused,
// disabled), one helper for every control that has them: the attributes that
// set them, the choice by state and the drawing with its fallback.
// TStateImagesUI adds the usual accessors (GetNormalImage, SetHotImage, ...)
// and attributes to a control class.
#pragma once

#include "platform/dui/core/Control.h"

#include <string>
#include <string_view>

namespace DuiLib {

class CStateImages {
public:
    // Attribute names are the prefix and "normalimage", "hotimage",
    // "pushedimage", "focusedimage", "disabledimage"; with a prefix (the
    // slider's "thumb"), the prefix and "image" names the normal one too.
    explicit CStateImages(std::wstring_view prefix = L"");

    // Takes the attribute when it names one of the images (without case).
    bool SetAttribute(LPCTSTR name, LPCTSTR value);

    // The image for a state (UISTATE_ bits): disabled, pushed, hot, focused,
    // the first that is set in the state and not empty; else the normal one.
    const CDuiString& ForState(UINT state) const;

    // Draws ForState(state) into the control; a state image that cannot be
    // drawn gives way to the normal one. False when nothing was drawn.
    bool Paint(CControlUI& control, HDC hDC, UINT state) const;

    CDuiString normal;
    CDuiString hot;
    CDuiString pushed;
    CDuiString focused;
    CDuiString disabled;

private:
    std::wstring m_prefix;
};

// Mouse entering a control sets UISTATE_HOT in its state (only while the
// control is enabled); leaving clears it. True for those two events, after
// which the control repaints and hands the event on as usual.
bool TrackHotState(UINT& state, const TEventUI& event, bool enabled);

// A control class with state images: accessors, attributes and the state
// image painter. The state is the control's own (hot, pushed) plus disabled
// and focused.
template <class TBase> class TStateImagesUI : public TBase {
public:
    using TBase::TBase;

    CDuiString GetNormalImage() const { return m_stateImages.normal; }
    void SetNormalImage(LPCTSTR image) { SetStateImage(m_stateImages.normal, image); }
    CDuiString GetHotImage() const { return m_stateImages.hot; }
    void SetHotImage(LPCTSTR image) { SetStateImage(m_stateImages.hot, image); }
    CDuiString GetPushedImage() const { return m_stateImages.pushed; }
    void SetPushedImage(LPCTSTR image) { SetStateImage(m_stateImages.pushed, image); }
    CDuiString GetFocusedImage() const { return m_stateImages.focused; }
    void SetFocusedImage(LPCTSTR image) { SetStateImage(m_stateImages.focused, image); }
    CDuiString GetDisabledImage() const { return m_stateImages.disabled; }
    void SetDisabledImage(LPCTSTR image) { SetStateImage(m_stateImages.disabled, image); }

    void SetAttribute(LPCTSTR name, LPCTSTR value) override {
        if (m_stateImages.SetAttribute(name, value))
            this->Invalidate();
        else
            TBase::SetAttribute(name, value);
    }

protected:
    // The control's UISTATE_ bits with disabled and focused added.
    UINT ImageState(UINT ownState) const {
        return ownState | (this->IsEnabled() ? 0 : UISTATE_DISABLED) |
               (this->IsFocused() ? UISTATE_FOCUSED : 0);
    }
    bool PaintStateImage(HDC hDC, UINT state) { return m_stateImages.Paint(*this, hDC, state); }

    CStateImages m_stateImages;

private:
    void SetStateImage(CDuiString& slot, LPCTSTR image) {
        slot = image;
        this->Invalidate();
    }
};

} // namespace DuiLib
