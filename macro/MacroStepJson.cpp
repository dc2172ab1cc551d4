// The macData object: a step table's fourteen keys in JSON.
#include <algorithm>

#include "macro/MacroStore.h"
#include "macro/MacroText.h"

namespace {

template <typename T> T Cut(const nlohmann::json& value) {
    return static_cast<T>(JsonNumber(value));
}

// A step array of the object; a missing key or an array shorter than the
// step table throws, entries past the table are ignored.
const nlohmann::json& StepArray(const nlohmann::json& object, const char* key) {
    const nlohmann::json& array = object.at(key);
    array.at(kMacroMaxSteps - 1); // throws for a short array (or a non-array)
    return array;
}

} // namespace

void MacroStore::WriteStepJson(const MacroStepTable& table, nlohmann::json& object) {
    try {
        object["rptType"] = table.rptType;
        object["macRpt"] = table.macRpt;
        object["num"] = table.num;
        object["numXY"] = table.numXY;
        object["numWhl"] = table.numWhl;
        object["numCpi"] = table.numCpi;
        object["numMedia"] = table.numMedia;
        object["numLed"] = table.numLed;
        object["YStepEn"] = table.YStepEn;
        object["YStep"] = table.YStep;
        nlohmann::json sta = nlohmann::json::array();
        nlohmann::json val = nlohmann::json::array();
        nlohmann::json ext = nlohmann::json::array();
        nlohmann::json dly = nlohmann::json::array();
        for (int i = 0; i < kMacroMaxSteps; ++i) {
            sta.push_back(table.macSta[i]);
            val.push_back(table.macVal[i]);
            ext.push_back(nlohmann::json::array({table.extVal[i][0], table.extVal[i][1]}));
            dly.push_back(table.macDly[i]);
        }
        object["macSta"] = std::move(sta);
        object["macVal"] = std::move(val);
        object["extVal"] = std::move(ext);
        object["macDly"] = std::move(dly);
    } catch (const nlohmann::json::exception&) {
        // The object keeps what was written before the error.
    }
}

void MacroStore::ReadStepJson(const nlohmann::json& object, MacroStepTable& table) {
    table.num = Cut<std::uint16_t>(object.at("num"));
    table.numMedia = Cut<std::uint16_t>(object.at("numMedia"));
    table.rptType = Cut<std::uint8_t>(object.at("rptType"));
    table.macRpt = Cut<std::uint16_t>(object.at("macRpt"));
    table.numXY = Cut<std::uint16_t>(object.at("numXY"));
    table.numWhl = Cut<std::uint16_t>(object.at("numWhl"));
    table.numCpi = Cut<std::uint16_t>(object.at("numCpi"));
    table.numLed = Cut<std::uint8_t>(object.at("numLed"));
    table.YStepEn = Cut<std::uint8_t>(object.at("YStepEn"));
    table.YStep = Cut<std::uint8_t>(object.at("YStep"));
    const nlohmann::json& sta = StepArray(object, "macSta");
    const nlohmann::json& val = StepArray(object, "macVal");
    const nlohmann::json& ext = StepArray(object, "extVal");
    const nlohmann::json& dly = StepArray(object, "macDly");
    for (int i = 0; i < kMacroMaxSteps; ++i) {
        table.macSta[i] = Cut<std::uint8_t>(sta.at(i));
        table.macVal[i] = Cut<std::uint8_t>(val.at(i));
        const nlohmann::json& pair = ext.at(i);
        table.extVal[i][0] = Cut<std::uint16_t>(pair.at(0));
        table.extVal[i][1] = Cut<std::uint16_t>(pair.at(1));
        table.macDly[i] = Cut<std::uint16_t>(dly.at(i));
    }
    // Counts from a file never exceed the table: at most 275 steps and 50
    // moves.
    table.num = std::min<std::uint16_t>(table.num, kMacroMaxSteps);
    table.numXY = std::min<std::uint16_t>(table.numXY, kMacroMaxMoveSteps);
}
