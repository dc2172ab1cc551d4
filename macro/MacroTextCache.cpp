#include "macro/MacroTextCache.h"

void MacroTextCache::BeginRound() {
    TakePrefilled();
    ++m_Round;
}

void MacroTextCache::EndRound() {
    std::erase_if(m_Entries, [this](const auto& entry) { return entry.second.round != m_Round; });
}

std::shared_ptr<const std::string> MacroTextCache::TextOf(const MacroInfo& macro,
                                                          const std::function<std::string()>& make) {
    Entry& entry = m_Entries[macro.MacroGuid.str()];
    if (!entry.text || !entry.source.Matches(macro)) {
        // Made first: a text that cannot be made leaves the entry empty.
        entry.text.reset();
        auto text = std::make_shared<const std::string>(make());
        entry.source = MacroSnapshot(macro);
        entry.text = std::move(text);
    }
    entry.round = m_Round;
    return entry.text;
}

void MacroTextCache::Prefill(std::function<Prefilled(std::stop_token)> make) {
    // The running one is stopped and waited for; its box is dropped.
    m_Worker = std::jthread();
    auto box = std::make_shared<PrefillBox>();
    m_Box = box;
    m_Worker = std::jthread([box, make = std::move(make)](std::stop_token stop) {
        Prefilled texts = make(stop);
        std::lock_guard<std::mutex> hold(box->lock);
        box->texts = std::move(texts);
        box->done = true;
    });
}

bool MacroTextCache::PrefillDone() const {
    if (!m_Box)
        return true;
    std::lock_guard<std::mutex> hold(m_Box->lock);
    return m_Box->done;
}

void MacroTextCache::TakePrefilled() {
    if (!m_Box)
        return;
    Prefilled texts;
    {
        std::lock_guard<std::mutex> hold(m_Box->lock);
        if (!m_Box->done)
            return;
        texts = std::move(m_Box->texts);
    }
    m_Box.reset();
    m_Worker = std::jthread(); // it has finished: joins at once
    // A text a save made since is newer than the file's: it stays.
    for (PrefilledText& prefilled : texts) {
        if (!prefilled.text)
            continue;
        auto [at, added] = m_Entries.try_emplace(std::move(prefilled.guid));
        if (!added)
            continue;
        at->second.source = std::move(prefilled.source);
        at->second.text = std::move(prefilled.text);
        at->second.round = m_Round;
    }
}
