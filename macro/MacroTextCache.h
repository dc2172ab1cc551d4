// The compact JSON text of each macro as macroConfig.json last held it,
// kept so that a save writes again only the macros that changed. A text is
// found by the macro's GUID and used only while the macro still equals the
// record it was made from; a copy of a cache starts empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "macro/MacroRecords.h"

class MacroTextCache {
public:
    MacroTextCache() = default;
    MacroTextCache(const MacroTextCache&) {}
    MacroTextCache& operator=(const MacroTextCache&) { return *this; }
    MacroTextCache(MacroTextCache&&) noexcept = default;
    MacroTextCache& operator=(MacroTextCache&&) noexcept = default;
    ~MacroTextCache() = default;

    // A round is one save: the texts of macros that no TextOf of the round
    // asked for are dropped at its end.
    void BeginRound() { ++m_Round; }
    void EndRound();
    // The macro's text: the kept one while the macro is unchanged, else
    // `make`'s (which may throw; nothing is kept then).
    std::shared_ptr<const std::string> TextOf(const MacroInfo& macro,
                                              const std::function<std::string()>& make);
    std::size_t size() const { return m_Entries.size(); }

private:
    struct Entry {
        MacroInfo source;
        std::shared_ptr<const std::string> text;
        std::uint64_t round = 0;
    };
    std::unordered_map<std::wstring, Entry> m_Entries;
    std::uint64_t m_Round = 0;
};
