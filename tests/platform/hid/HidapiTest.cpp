/*
 * Tests the report-descriptor parser, which splits a descriptor into top-level collections with
 * their usage, report ids and report lengths, and the hidapi transport, which must enumerate and
 * fail cleanly on any machine, with or without devices.
 */
#include <gtest/gtest.h>

#include "platform/hid/ReportDescriptor.h"
#include "platform/hid/hidapi/HidapiTransport.h"

namespace {

using hid::ParseReportDescriptor;

TEST(ReportDescriptor, SplitsTopLevelCollectionsWithTheirLengths) {
    const std::vector<std::uint8_t> descriptor = {
        // Mouse: usage page 1, usage 2, 3 buttons + 5 padding bits + X/Y bytes, no report id.
        0x05,
        0x01,
        0x09,
        0x02,
        0xA1,
        0x01,
        0x09,
        0x01,
        0xA1,
        0x00,
        0x75,
        0x01,
        0x95,
        0x03,
        0x81,
        0x02,
        0x75,
        0x05,
        0x95,
        0x01,
        0x81,
        0x01,
        0x75,
        0x08,
        0x95,
        0x02,
        0x81,
        0x06,
        0xC0,
        0xC0,
        // Vendor 0xFF00/1: input report 6, 15 bytes.
        0x06,
        0x00,
        0xFF,
        0x09,
        0x01,
        0xA1,
        0x01,
        0x85,
        0x06,
        0x75,
        0x08,
        0x95,
        0x0F,
        0x81,
        0x02,
        0xC0,
        // Vendor 0xFF01/1: feature report 7, 64 bytes.
        0x06,
        0x01,
        0xFF,
        0x09,
        0x01,
        0xA1,
        0x01,
        0x85,
        0x07,
        0x75,
        0x08,
        0x95,
        0x40,
        0xB1,
        0x02,
        0xC0,
    };
    // Lengths count one byte for the report id even when the collection has none: the vendor
    // input's 15 data bytes give 16, and the 64-byte feature report gives 65.
    const auto c = ParseReportDescriptor(descriptor);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].usagePage, 0x01);
    EXPECT_EQ(c[0].usage, 0x02);
    EXPECT_EQ(c[0].inputReportLength, 4); // 3 bytes + id byte
    EXPECT_TRUE(c[0].inputReportIds.empty());
    EXPECT_EQ(c[1].usagePage, 0xFF00);
    EXPECT_EQ(c[1].inputReportLength, 16);
    EXPECT_EQ(c[1].inputReportIds, (std::set<std::uint8_t>{6}));
    EXPECT_EQ(c[2].usagePage, 0xFF01);
    EXPECT_EQ(c[2].featureReportLength, 65);
    // A collection with only a feature report has input length 0.
    EXPECT_EQ(c[2].inputReportLength, 0);
}

TEST(ReportDescriptor, TruncatedInputDoesNotCrash) {
    // Each descriptor ends before its item or collection is complete; the parser yields no
    // collection instead of reading past the end.
    EXPECT_TRUE(ParseReportDescriptor({0x06, 0x00}).empty());
    EXPECT_TRUE(ParseReportDescriptor({0xFE, 0x10}).empty());
    EXPECT_TRUE(ParseReportDescriptor({0xA1, 0x01, 0xA1}).empty());
}

TEST(HidapiTransport, EnumeratesWithoutHardware) {
    auto t = hid::hidapi::MakeTransport();
    const auto all = t->Enumerate(); // whatever this machine has, possibly nothing
    for (const auto& info : all)
        EXPECT_EQ(info.path.rfind("\\\\?\\HID#VID_", 0), 0u);
    // A path that names no device and a handle that was never opened both fail without touching
    // hardware.
    EXPECT_EQ(t->Open("\\\\?\\HID#VID_0000&PID_0000#none", hid::Access::Query), hid::kInvalidHandle);
    EXPECT_FALSE(t->SetFeature(12345, nullptr, 0));
}

} // namespace
