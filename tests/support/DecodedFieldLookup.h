// A decoded register field by name, for the tests that check what an
// image's fields hold.
#pragma once

#include <string_view>

#include "device/RegisterLayout.h"

namespace testsupport {

// The field of that name; null when it was not decoded.
inline const DecodedField* FindField(const DecodedFields& fields, std::string_view name) {
    for (const DecodedField& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

} // namespace testsupport
