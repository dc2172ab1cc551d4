// A journey's connection to the program's sim input socket (HID_SIM_INPUT):
// a virtual device's input reports sent in, and the feature reports each
// device took read back ("reports <serial>").
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace journey {

class SimInput {
public:
    explicit SimInput(const std::filesystem::path& socket);
    ~SimInput();
    SimInput(const SimInput&) = delete;
    SimInput& operator=(const SimInput&) = delete;

    bool Connected() const { return connected_; }
    // One request; its answer up to the line end (for "reports": up to the
    // empty line), without it.
    std::string Ask(const std::string& request, bool untilEmptyLine = false);
    // The feature reports the device took, in order ("07 10 01 01 00 00 00 00").
    std::vector<std::string> Reports(const std::string& serial);
    // Its reports of one command (the report's second byte, "10"), in order.
    std::vector<std::string> Reports(const std::string& serial, const std::string& command);

private:
    bool Connect();
    std::string AskOnce(const std::string& request, bool untilEmptyLine);

    std::filesystem::path path_;
    int fd_ = -1;
    bool connected_ = false;
};

// One register byte a device took: a staged byte of a register write
// ("07 18 03 i aLo aHi d n-1"), at its address.
struct StagedByte {
    int address = 0;
    int value = 0;
};
// The register bytes staged by a list of reports, in order (an address
// written twice is there twice).
std::vector<StagedByte> StagedBytes(const std::vector<std::string>& reports);

} // namespace journey
