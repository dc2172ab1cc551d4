// The program profiles tests build their device and model objects with.
#pragma once

#include "core/EditionProfile.h"

#include <ostream>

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

// A parameter of the program a test runs as prints as the program's name.
inline void PrintTo(Edition edition, std::ostream* os) {
    *os << (edition == Edition::Wrenfold ? "Wrenfold" : "Brisling");
}
