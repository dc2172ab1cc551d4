// The shared lighting's part for each device kind, as device writers over
// the synchronisation's state: the persistent phase (identity and register
// reads, the kind's lighting image without a save, then the device's name)
// and the live frames. Chosen by the device's kind from one table.
#pragma once

#include <filesystem>
#include <memory>

#include "device/DeviceWriter.h"
#include "multidevice/PublicLedApply.h"

// The writer of an entry's kind, over `apply` (which it changes as the
// synchronisation goes on); null for a kind without one.
std::unique_ptr<DeviceWriter> MakeSharedLightingWriter(PublicLedApply& apply, const DevEntry& entry,
                                                       const PublicLedConfigData& settings);

// The settings file of the page of an entry's device (its marks say what
// became of a write of the device); empty for a kind without a page or a
// folder that is not one plain name.
std::filesystem::path PageSettingsFileOf(const DevEntry& entry);
