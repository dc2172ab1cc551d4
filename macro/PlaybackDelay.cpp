#include "macro/PlaybackDelay.h"
#include "platform/win/ProgramPaths.h"

#include <algorithm>
#include <system_error>
#include <utility>

RandomDelaySettings ValidPlaybackDelay(RandomDelaySettings settings) {
    RandomDelayBounds& b = settings.bounds;
    b.min = std::clamp(b.min, 0, kRandomDelayHigh);
    b.max = std::clamp(b.max, 0, kRandomDelayHigh);
    if (b.max < b.min)
        std::swap(b.min, b.max);
    return settings;
}

int StepDelay(std::uint16_t ownDelay, std::uint8_t state, const RandomDelaySettings& settings,
              std::mt19937& engine) {
    const bool keyOrButton = state == 1 || state == 2;
    if (!settings.use || !keyOrButton)
        return ownDelay;
    std::uniform_int_distribution<int> draw(settings.bounds.min, settings.bounds.max);
    return std::min(ownDelay + draw(engine), kRandomDelayHigh);
}

std::optional<PlaybackDelaySettings::Stamp> PlaybackDelaySettings::StampOfFile() {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(win::ProgramPath(kMacroSettingsFile), error);
    if (error)
        return std::nullopt;
    const auto size = std::filesystem::file_size(win::ProgramPath(kMacroSettingsFile), error);
    if (error)
        return std::nullopt;
    return Stamp{time, size};
}

RandomDelaySettings PlaybackDelaySettings::Current() {
    const unsigned writes = RandomDelayWrites();
    const std::optional<Stamp> stamp = StampOfFile();
    if (m_read && writes == m_writes && stamp == m_stamp)
        return m_settings;
    m_read = true;
    m_writes = writes;
    m_stamp = stamp;
    m_settings = ValidPlaybackDelay(ReadRandomDelaySettings());
    return m_settings;
}
