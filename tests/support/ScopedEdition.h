// Sets the program's edition for one test scope and restores Brisling, the
// edition every test starts from, when the scope ends.
#pragma once

#include "core/Edition.h"

namespace testsupport {

class ScopedEdition {
public:
    explicit ScopedEdition(Edition edition) { SetEdition(edition); }
    ~ScopedEdition() { SetEdition(Edition::Brisling); }
    ScopedEdition(const ScopedEdition&) = delete;
    ScopedEdition& operator=(const ScopedEdition&) = delete;
};

} // namespace testsupport
