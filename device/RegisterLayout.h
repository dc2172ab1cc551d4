// A register image's layout declared as a table of fields: each setting
// once, with its address, its bits and its name. The builders stage their
// values field by field (FieldWriter) and place the bytes at once; the
// decoder reads the same table back (DecodeFields), so what a device holds
// can be printed by name and an image can be checked setting by setting.
#pragma once

#include <cstddef>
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
    // The bits an element takes of its byte `byte` (0 to ByteCount() - 1).
    constexpr std::uint8_t ByteMask(int byte) const {
        return static_cast<std::uint8_t>((((1u << bits) - 1) << shift) >> (8 * byte));
    }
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

namespace registerlayout {

// Bytes of a constant evaluation, zero at first, freed when it ends.
class ScratchBytes {
public:
    constexpr explicit ScratchBytes(std::size_t size) : bytes_(new std::uint8_t[size]{}) {}
    constexpr ~ScratchBytes() { delete[] bytes_; }
    ScratchBytes(const ScratchBytes&) = delete;
    ScratchBytes& operator=(const ScratchBytes&) = delete;
    constexpr std::uint8_t& operator[](std::size_t at) { return bytes_[at]; }

private:
    std::uint8_t* bytes_;
};

constexpr bool FitsSpan(const RegisterField& f, const RegisterLayout& layout) {
    return f.bits >= 1 && f.bits <= 16 && f.count >= 1 && f.stride >= 1 && f.shift >= 0 && f.shift <= 7 &&
           f.FirstAddress() >= layout.first && f.LastAddress() <= layout.last &&
           (f.count == 1 || f.stride >= f.ByteCount());
}

} // namespace registerlayout

// Each element marks its bits in a map of the span, one byte of bits per
// address, and must find them free: a step for each byte of each element,
// cheap enough for the largest layouts under any compiler's limit on
// constant evaluation.
constexpr bool IsSoundLayout(const RegisterLayout& layout) {
    for (const RegisterField& field : layout.fields)
        if (!registerlayout::FitsSpan(field, layout))
            return false;
    if (layout.fields.empty())
        return true;
    registerlayout::ScratchBytes used(static_cast<std::size_t>(layout.last - layout.first + 1));
    for (const RegisterField& field : layout.fields)
        for (int element = 0; element < field.count; ++element) {
            const int at = field.address + element * field.stride - layout.first;
            for (int byte = 0; byte < field.ByteCount(); ++byte) {
                std::uint8_t& bits = used[static_cast<std::size_t>(at + byte)];
                if (bits & field.ByteMask(byte))
                    return false;
                bits |= field.ByteMask(byte);
            }
        }
    return true;
}
