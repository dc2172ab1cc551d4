// The lighting files that ship in res/ read back to exactly what the
// records write; the factory files hold the factory values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "multidevice/PadConfigData.h"
#include "multidevice/PublicLedConfigData.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedTempDir;

// The files are read straight from the source tree's res folder rather than from a seeded copy, so
// the checks cover the files as they ship.
const fs::path kRes = fs::path(SOURCE_ROOT) / "res";

TEST(ShippedLightingFiles, PadFilesAreTheFactoryValues) {
    // Both pad files must round-trip byte for byte; only the Reset file must also equal what
    // SetDefaults produces.
    for (const char* name : {"Padconfig.json", "ResetPadconfig.json"}) {
        const fs::path file = kRes / "PadDock" / "DemoPad" / "Config" / name;
        const std::string shipped = ScopedTempDir::Read(file);
        PadConfigData data;
        data.ReadPadConfig(nlohmann::json::parse(shipped));
        PadConfigData factory;
        factory.SetDefaults();
        nlohmann::json written, expected;
        data.WritePadConfig(written);
        factory.WritePadConfig(expected);
        if (std::string(name).starts_with("Reset")) {
            EXPECT_EQ(written, expected) << name;
        }
        // Comparing dump(4) with the raw file text also pins the layout: a four-space indent and
        // no newline after the last brace, because dump adds none.
        EXPECT_EQ(written.dump(4), shipped) << name;
    }
    // The brightness ceiling is read from the pad's own folder; the shipped value is 7.
    EXPECT_EQ(PadConfigData::ReadBrightMax(kRes / "PadDock" / "DemoPad"), 7);
}

TEST(ShippedLightingFiles, SharedLightingFilesReadAsWritten) {
    for (const char* name : {"PublicLedconfig.json", "ResetPublicLedconfig.json"}) {
        const std::string shipped = ScopedTempDir::Read(kRes / "Home" / "LightShow" / name);
        PublicLedConfigData data;
        data.ReadPublicLedConfig(nlohmann::json::parse(shipped));
        // Only the factory file is held to fixed values: 12 LEDs and brightness 3.
        if (std::string(name).starts_with("Reset")) {
            EXPECT_EQ(data.led_num, 12);
            EXPECT_EQ(data.brightnessvalue, 3);
        }
        nlohmann::json written;
        data.WritePublicLedConfig(written);
        EXPECT_EQ(written.dump(4), shipped) << name;
    }
}

} // namespace
