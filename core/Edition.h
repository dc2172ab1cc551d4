// The two programs share one code base. The entry point sets the edition
// once at start-up; shared code that behaves differently in Wrenfold asks it.
#pragma once

enum class Edition { Brisling, Wrenfold };

void SetEdition(Edition edition);
Edition CurrentEdition();
inline bool IsWrenfold() {
    return CurrentEdition() == Edition::Wrenfold;
}
