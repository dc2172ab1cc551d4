// The program profiles tests build their device and model objects with.
#pragma once

#include "core/EditionProfile.h"

namespace testsupport {

// The profile of the edition the test has set (Brisling unless it set one).
inline const EditionProfile& CurrentProfile() {
    return EditionProfile::Of(CurrentEdition());
}
inline const EditionProfile& BrislingProfile() {
    return EditionProfile::Of(Edition::Brisling);
}
inline const EditionProfile& WrenfoldProfile() {
    return EditionProfile::Of(Edition::Wrenfold);
}

} // namespace testsupport
