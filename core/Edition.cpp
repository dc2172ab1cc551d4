/*
 * Keeps the process's edition in an atomic, which stays Brisling until SetEdition changes it.
 */
#include "core/Edition.h"

#include <atomic>

namespace {
std::atomic<Edition> g_edition{Edition::Brisling};
}

void SetEdition(Edition edition) {
    g_edition.store(edition);
}
Edition CurrentEdition() {
    return g_edition.load();
}
