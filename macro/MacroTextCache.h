// The compact JSON text of each macro as macroConfig.json last held it,
// kept so that a save writes again only the macros that changed. A text is
// found by the macro's GUID and used only while the macro still equals the
// record it was made from (a MacroSnapshot of it is kept, not the record);
// a copy of a cache starts empty.
//
// After a file is read, the texts of its macros can be made on a thread of
// their own (Prefill), so that the first save after a load does not make
// them all on the UI thread. The cache belongs to the UI thread; only the
// hand-over of prefilled texts is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "macro/MacroRecords.h"
#include "macro/MacroSnapshot.h"

class MacroTextCache {
public:
    // A macro's text made away from the UI thread, with what it was made from.
    struct PrefilledText {
        std::wstring guid;
        MacroSnapshot source;
        std::shared_ptr<const std::string> text;
    };
    using Prefilled = std::vector<PrefilledText>;

    MacroTextCache() = default;
    MacroTextCache(const MacroTextCache&) {}
    MacroTextCache& operator=(const MacroTextCache&) { return *this; }
    MacroTextCache(MacroTextCache&&) noexcept = default;
    MacroTextCache& operator=(MacroTextCache&&) noexcept = default;
    ~MacroTextCache() = default;

    // A round is one save: the texts of macros that no TextOf of the round
    // asked for are dropped at its end. A round first takes the prefilled
    // texts that are ready, where no text of the same GUID is kept yet.
    void BeginRound();
    void EndRound();
    // The macro's text: the kept one while the macro is unchanged, else
    // `make`'s (which may throw; nothing is kept then).
    std::shared_ptr<const std::string> TextOf(const MacroInfo& macro,
                                              const std::function<std::string()>& make);
    std::size_t size() const { return m_Entries.size(); }

    // Runs `make` on a thread of its own; its texts are taken by the next
    // round that starts after it has finished. A running prefill is stopped
    // first (its texts are dropped), and so is one still running when the
    // cache ends; `make` should give up early once its token says stop.
    void Prefill(std::function<Prefilled(std::stop_token)> make);
    // Whether no prefill is running (its texts wait for the next round).
    bool PrefillDone() const;

private:
    struct Entry {
        MacroSnapshot source;
        std::shared_ptr<const std::string> text;
        std::uint64_t round = 0;
    };
    // Where the prefill's thread leaves its texts.
    struct PrefillBox {
        mutable std::mutex lock;
        bool done = false;
        Prefilled texts;
    };
    void TakePrefilled();

    std::unordered_map<std::wstring, Entry> m_Entries;
    std::uint64_t m_Round = 0;
    std::shared_ptr<PrefillBox> m_Box;
    // Last: stopped and joined before the rest goes.
    std::jthread m_Worker;
};
