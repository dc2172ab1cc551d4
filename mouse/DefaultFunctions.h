// The default function of a mouse button: what the button does again when
// the function it was given goes away (its macro deleted, its recorded key
// combination or gun macro no longer there), and the function that names
// the button in a macro's list of bound keys. Both programs take it from
// here.
//
// It is the function the mouse's factory settings (ResetMouseConfig.json)
// give that button in that profile, so that a button falls back to what it
// did when the mouse was new. A factory function that binds something kept
// beside the key entry cannot serve: a macro of the store (50: the one just
// deleted, or one the user never chose), a recorded key combination (100)
// or a gun macro (150 + n) is named by a GUID the fallback does not have,
// and Wrenfold binds neither of the last two. Such a button takes the
// function its device's feature file gives it (K<n>_DEF of
// DeviceFeature.ini), which the shipped mice keep to the button's factory
// function of the first profile where that is a function of its own; and
// when that too is a binding, or unknown, it does nothing (0).
#pragma once

#include <optional>

#include "mouse/MouseConfigData.h"

// Whether a function code is a function of its own: one of the device's
// functions, the media keys or the preset macros and the left-button macro
// the program ships (0 to 49), not a binding (50 and above).
bool IsStandaloneMouseFunction(int code);

// The default function of a button whose factory function in the profile
// is `factory` (nullopt when the factory settings do not say) and whose
// feature-file default is `featureDefault`.
int DefaultMouseFunction(std::optional<int> factory, int featureDefault);

// The factory functions of every button and profile, from
// <folder>/Config/ResetMouseConfig.json, into record.FactoryFunctions. A
// file that is missing or cannot be read whole gives none (every entry
// nullopt): the buttons then fall back to their feature-file defaults.
// False in that case.
bool ReadFactoryFunctions(MouseConfigData& record, const DuiLib::CDuiString& folder,
                          const EditionProfile& profile);
