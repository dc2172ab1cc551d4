// A register image's layout declared as a table of fields: each setting
// once, with its address, its bits and its name. The builders stage their
// values field by field (FieldWriter) and place the bytes at once; the
// decoder reads the same table back (DecodeFields), so what a device holds
// can be printed by name and an image can be checked setting by setting.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/RegisterImage.h"

// How a decoded field reads best.
enum class FieldShow : std::uint8_t {
    Number, // decimal
    Hex,    // 0x.. (codes, masks, markers)
    Text,   // bytes of a text, up to the first zero
};

// One setting. Its value takes `bits` bits from bit `shift` of the byte at
// `address` on, running on into the next bytes little-endian. A field of
// several elements repeats `count` times, `stride` bytes apart.
struct RegisterField {
    std::string_view name;
    int address = 0; // of element 0, from the image's base
    int shift = 0;
    int bits = 8;
    int count = 1;
    int stride = 1;
    FieldShow show = FieldShow::Number;

    constexpr int ByteCount() const { return (shift + bits + 7) / 8; }
    constexpr int FirstAddress() const { return address; }
    constexpr int LastAddress() const { return address + (count - 1) * stride + ByteCount() - 1; }
};

// One field of a record that repeats `count` times every `stride` bytes from
// `base` (a directory entry, a key slot's descriptor).
constexpr RegisterField RecordField(std::string_view name, int base, int stride, int count, int byte,
                                    int shift = 0, int bits = 8, FieldShow show = FieldShow::Number) {
    return RegisterField{.name = name,
                         .address = base + byte,
                         .shift = shift,
                         .bits = bits,
                         .count = count,
                         .stride = stride,
                         .show = show};
}

// A layout: its fields and the address span they lie in.
struct RegisterLayout {
    std::span<const RegisterField> fields;
    int first = 0; // lowest address of any field
    int last = 0;  // highest address of any field
};

// True when every field lies inside the span, is 1 to 16 bits wide, and no
// two fields (or two elements of one) share a bit.
constexpr bool IsSoundLayout(const RegisterLayout& layout);

// Values staged field by field over a span of addresses, then placed in an
// image with each byte put once (fields that share a byte are combined).
// Staging a bit twice, or outside the span, makes the image it is placed in
// invalid, as a second put to one address does.
class FieldWriter {
public:
    FieldWriter(const RegisterLayout& layout, int base);

    // The value's low `bits` bits into element `element` of the field.
    void Set(const RegisterField& field, int value, int element = 0);
    void PutInto(RegisterImage& image) const;

private:
    struct Staged {
        std::uint8_t value = 0;
        std::uint8_t used = 0; // the bits staged so far
        bool staged = false;
    };
    int base_;
    int first_;
    std::vector<Staged> bytes_;
    bool valid_ = true;
};

// A field's value read from an image; nullopt when a byte of it is absent.
std::optional<int> ReadField(const RegisterImage& image, int base, const RegisterField& field,
                             int element = 0);

// One decoded field: its name and the value of each element.
struct DecodedField {
    std::string name;
    std::vector<int> values;
    FieldShow show = FieldShow::Number;
    bool operator==(const DecodedField&) const = default;
};
using DecodedFields = std::vector<DecodedField>;

// Every field of the layout whose bytes the image holds, in table order.
DecodedFields DecodeFields(const RegisterImage& image, int base, const RegisterLayout& layout);

// "name = value" lines: elements separated by spaces, texts in quotes.
std::string FormatFields(const DecodedFields& fields);

constexpr bool IsSoundLayout(const RegisterLayout& layout) {
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const RegisterField& a = layout.fields[i];
        if (a.bits < 1 || a.bits > 16 || a.count < 1 || a.stride < 1 || a.shift < 0 || a.shift > 7 ||
            a.FirstAddress() < layout.first || a.LastAddress() > layout.last)
            return false;
        if (a.count > 1 && a.stride < a.ByteCount())
            return false;
        for (std::size_t j = i + 1; j < layout.fields.size(); ++j) {
            const RegisterField& b = layout.fields[j];
            for (int ea = 0; ea < a.count; ++ea) {
                for (int eb = 0; eb < b.count; ++eb) {
                    // Bit positions as absolute bit numbers: address * 8 + bit.
                    const long aStart = (a.address + ea * a.stride) * 8L + a.shift;
                    const long bStart = (b.address + eb * b.stride) * 8L + b.shift;
                    if (aStart < bStart + b.bits && bStart < aStart + a.bits)
                        return false;
                }
            }
        }
    }
    return true;
}
