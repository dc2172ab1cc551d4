#include "macro/MacroTextCache.h"

void MacroTextCache::EndRound() {
    std::erase_if(m_Entries, [this](const auto& entry) { return entry.second.round != m_Round; });
}

std::shared_ptr<const std::string> MacroTextCache::TextOf(const MacroInfo& macro,
                                                          const std::function<std::string()>& make) {
    Entry& entry = m_Entries[macro.MacroGuid.str()];
    if (!entry.text || !(entry.source == macro)) {
        // Made first: a text that cannot be made leaves the entry empty.
        entry.text.reset();
        auto text = std::make_shared<const std::string>(make());
        entry.source = macro;
        entry.text = std::move(text);
    }
    entry.round = m_Round;
    return entry.text;
}
