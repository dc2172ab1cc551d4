// Which attribute class reads a "Controlinfo" entry. Brisling reads every
// entry with COptionAttributes. Wrenfold chooses by the entry's "type": the
// multi-device shell registers its classes ("button", "optver", "slider",
// "label"); "option", any other value and no "type" give COptionAttributes.
#pragma once

#include "uikit/ControlAttributes.h"

#include <functional>
#include <memory>
#include <string>

using ControlAttributesCreator = std::function<std::unique_ptr<CControlAttributes>()>;

// Registers (or replaces) the class for one "type" value.
void RegisterControlAttributesType(const std::string& type, ControlAttributesCreator creator);
// Forgets every registered type.
void ClearControlAttributesTypes();
// A new, empty attribute object for the entry.
std::unique_ptr<CControlAttributes> CreateControlAttributes(const LayoutJson& entry);
