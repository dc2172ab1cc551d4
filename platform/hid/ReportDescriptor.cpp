/*
 * Parses a HID report descriptor into its top-level collections and works out each one's report
 * lengths. The loop walks short items and keeps the global state (usage page, report size, report
 * count and report id, with push and pop). It collects local usages until the next main item. For
 * each input, output and feature item inside a collection it adds size × count bits to that item's
 * report id. When the outermost collection closes, LengthOf turns the bit sums into byte lengths.
 * InterfaceOfCollection and CarriesFeatureReport then read the resulting Collection.
 */
#include "platform/hid/ReportDescriptor.h"

#include <algorithm>
#include <map>

namespace hid {

namespace {

struct Globals {
    std::uint32_t usagePage = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

// The longest report in bytes plus one id byte: id 1 with 56 bits and id 2 with 12 bits give 7 and
// 2 bytes, so the result is 8. No bits gives 0, and the result is capped at 0xFFFF.
std::uint16_t LengthOf(const std::map<std::uint8_t, std::uint64_t>& bits) {
    std::uint64_t longest = 0;
    for (const auto& [id, n] : bits)
        longest = std::max<std::uint64_t>(longest, (n + 7) / 8);
    // Windows counts the report id byte even when the device uses no ids.
    return longest == 0 ? 0 : static_cast<std::uint16_t>(std::min<std::uint64_t>(longest + 1, 0xFFFF));
}

} // namespace

std::vector<Collection> ParseReportDescriptor(const std::vector<std::uint8_t>& d) {
    std::vector<Collection> out;
    Globals g;
    std::vector<Globals> stack;
    std::vector<std::uint32_t> usages;
    int depth = 0;
    Collection current;
    std::map<std::uint8_t, std::uint64_t> inBits, outBits, featureBits;

    std::size_t i = 0;
    while (i < d.size()) {
        const std::uint8_t prefix = d[i++];
        // d[i] is the data size; the skip covers the size byte, the tag byte and the data. A long
        // item missing either header byte ends the parse.
        if (prefix == 0xFE) { // long item: size, tag, data
            if (i + 1 >= d.size())
                break;
            i += 2 + d[i];
            continue;
        }
        // Size code 3 means 4 bytes. A truncated item ends the parse: collections closed so far
        // are still returned, and one left open is not.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + size > d.size())
            break;
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < size; ++k)
            value |= static_cast<std::uint32_t>(d[i + k]) << (8 * k);
        i += size;
        // Prefix 0x85 gives size 1, type 1 (global) and tag 8 (report id); 0xC0 gives size 0, type
        // 0 and tag 0xC (end collection).
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;

        if (type == 0) { // main
            // Report size 8 and count 63 add 504 bits to the current report id. Main items outside
            // every collection count toward nothing.
            const std::uint64_t bits = static_cast<std::uint64_t>(g.reportSize) * g.reportCount;
            switch (tag) {
            case 0x8:
                if (depth > 0) {
                    inBits[g.reportId] += bits;
                    if (g.reportId)
                        current.inputReportIds.insert(g.reportId);
                }
                break;
            case 0x9:
                if (depth > 0)
                    outBits[g.reportId] += bits;
                break;
            case 0xB:
                if (depth > 0) {
                    featureBits[g.reportId] += bits;
                    if (g.reportId)
                        current.featureReportIds.insert(g.reportId);
                }
                break;
            case 0xA: // collection
                // Only the outermost collection starts a new Collection; nested ones just deepen.
                // A 4-byte usage carries its page in the high 16 bits, so 0xFF000001 gives page
                // 0xFF00 and usage 1.
                if (depth == 0) {
                    current = Collection{};
                    inBits.clear();
                    outBits.clear();
                    featureBits.clear();
                    const std::uint32_t usage = usages.empty() ? 0 : usages.front();
                    current.usagePage =
                        static_cast<std::uint16_t>(usage > 0xFFFF ? usage >> 16 : g.usagePage);
                    current.usage = static_cast<std::uint16_t>(usage & 0xFFFF);
                }
                ++depth;
                break;
            case 0xC: // end collection
                if (depth > 0 && --depth == 0) {
                    current.inputReportLength = LengthOf(inBits);
                    current.outputReportLength = LengthOf(outBits);
                    current.featureReportLength = LengthOf(featureBits);
                    out.push_back(current);
                }
                break;
            default:
                break;
            }
            // Local items apply only to the main item that follows them.
            usages.clear();
        } else if (type == 1) { // global
            switch (tag) {
            case 0x0:
                g.usagePage = value;
                break;
            case 0x7:
                g.reportSize = value;
                break;
            case 0x8:
                g.reportId = static_cast<std::uint8_t>(value);
                break;
            case 0x9:
                g.reportCount = value;
                break;
            case 0xA:
                stack.push_back(g);
                break;
            case 0xB:
                // A pop with nothing pushed leaves the state unchanged.
                if (!stack.empty()) {
                    g = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == 2) { // local
            // Only usages are kept; other local items are ignored.
            if (tag == 0x0)
                usages.push_back(size == 4 ? value : (value & 0xFFFF));
        }
    }
    return out;
}

// path and deviceKey stay empty.
InterfaceInfo InterfaceOfCollection(const Collection& c, std::uint16_t vendorId, std::uint16_t productId,
                                    const std::wstring& product) {
    InterfaceInfo info;
    info.vendorId = vendorId;
    info.productId = productId;
    info.product = product;
    info.usagePage = c.usagePage;
    info.usage = c.usage;
    info.inputReportLength = c.inputReportLength;
    info.outputReportLength = c.outputReportLength;
    info.featureReportLength = c.featureReportLength;
    return info;
}

bool CarriesFeatureReport(const Collection& c, std::uint8_t reportId) {
    // No feature bits means no feature reports at all. Without ids only id 0 matches; with ids
    // only the listed ones match.
    if (c.featureReportLength == 0)
        return false;
    return c.featureReportIds.empty() ? reportId == 0 : c.featureReportIds.count(reportId) != 0;
}

} // namespace hid
