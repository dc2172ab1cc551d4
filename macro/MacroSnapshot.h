// A compact copy of a macro record, kept to tell later whether a macro is
// still exactly the record it was taken from. A record holds its step
// arrays and record tables whole (some 3 KB), though most of it is zero:
// the snapshot keeps each of them only up to its last byte that is not
// zero, and everything else of the record but its GUID (whoever keeps a
// snapshot finds it by the GUID). Comparing is exact: no hash, no sample.
#pragma once

#include <string>

#include "macro/MacroRecords.h"

class MacroSnapshot {
public:
    // Matches no macro.
    MacroSnapshot() = default;
    explicit MacroSnapshot(const MacroInfo& macro);

    // Whether `macro` equals, its GUID aside, the record this was taken from.
    bool Matches(const MacroInfo& macro) const;
    // Bytes kept.
    std::size_t size() const { return m_Bytes.size(); }

private:
    std::string m_Bytes;
};
