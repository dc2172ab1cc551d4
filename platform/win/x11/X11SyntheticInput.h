// Synthetic key and mouse input through the XTest extension: keys by the
// keycode the keymap gives the scan code (or the virtual key when the scan
// code is 0), buttons, relative moves (exactly by the pixels given, without
// pointer acceleration) and absolute ones, wheel clicks.
#pragma once

#include "platform/win/SyntheticInput.h"
#include "platform/win/x11/X11Display.h"
#include "platform/win/x11/X11KeyboardLayout.h"

#include <memory>

namespace win::x11 {

class X11SyntheticInput : public SyntheticInputService {
public:
    // Null when the server lacks XTest.
    static std::shared_ptr<X11SyntheticInput> Create(std::shared_ptr<X11Display> display,
                                                     std::shared_ptr<X11KeyboardLayout> layout);
    void Key(const SyntheticKey& key) override;
    void Mouse(const SyntheticMouse& mouse) override;

private:
    X11SyntheticInput(std::shared_ptr<X11Display> display, std::shared_ptr<X11KeyboardLayout> layout);
    void Button(unsigned button, bool press);

    std::shared_ptr<X11Display> m_display;
    std::shared_ptr<X11KeyboardLayout> m_layout;
};

} // namespace win::x11
