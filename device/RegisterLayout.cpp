/*
 * Stages field values into a byte buffer that spans a layout's addresses, writes them into a
 * register image, and reads fields back out of an image using the same table. FieldWriter::Set
 * merges fields that share a byte. It records any bit staged twice, or any write outside the span,
 * by clearing valid_. PutInto then puts each staged byte once. ReadField and DecodeFields assemble
 * a field's bytes little-endian, and FormatFields turns the decoded values into text.
 */
#include "device/RegisterLayout.h"

#include <cstdio>

namespace {

std::uint32_t MaskOf(int bits) {
    // Gives the low `bits` bits set, e.g. 5 gives 0x1F.
    return (1u << bits) - 1;
}

} // namespace

// One Staged entry per address from layout.first to layout.last inclusive, e.g. first 0x10 and
// last 0x13 give four entries, index 0 standing for base + 0x10.
FieldWriter::FieldWriter(const RegisterLayout& layout, int base)
    : base_(base), first_(layout.first), bytes_(static_cast<std::size_t>(layout.last - layout.first + 1)) {}

void FieldWriter::Set(const RegisterField& field, int value, int element) {
    if (element < 0 || element >= field.count) {
        valid_ = false;
        return;
    }
    // Index into bytes_, relative to the span's start, e.g. address 0x20, stride 4, element 2 and
    // first 0x10 give 0x20 + 8 - 0x10 = 0x18.
    const int at = field.address + element * field.stride - first_;
    if (at < 0 || at + field.ByteCount() > static_cast<int>(bytes_.size())) {
        valid_ = false;
        return;
    }
    // Value bits above the field's width are dropped by the mask, e.g. shift 3 and 10 bits give
    // mask 0x1FF8, which covers two bytes.
    const std::uint32_t mask = MaskOf(field.bits) << field.shift;
    const std::uint32_t bits = (static_cast<std::uint32_t>(value) << field.shift) & mask;
    for (int i = 0; i < field.ByteCount(); ++i) {
        Staged& byte = bytes_[static_cast<std::size_t>(at + i)];
        const std::uint8_t byteMask = field.ByteMask(i);
        // An overlap only marks the writer invalid; the bits are still merged, so the staged bytes
        // stay filled and PutInto refuses the image as a whole.
        if (byte.used & byteMask)
            valid_ = false;
        byte.used |= byteMask;
        // Byte i takes bits 8i to 8i+7 of the shifted value, so 0x1FF8 stages 0xF8 then 0x1F.
        byte.value |= static_cast<std::uint8_t>(bits >> (8 * i));
        byte.staged = true;
    }
}

// Addresses with nothing staged are not put, so the image keeps whatever it already holds there.
void FieldWriter::PutInto(RegisterImage& image) const {
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        if (bytes_[i].staged)
            PutRegister(image, base_ + first_ + static_cast<int>(i), bytes_[i].value);
    if (!valid_)
        PutRegister(image, -1, 0); // an address outside the space: the image is refused whole
}

std::optional<int> ReadField(const RegisterImage& image, int base, const RegisterField& field, int element) {
    const int at = base + field.address + element * field.stride;
    std::uint32_t raw = 0;
    for (int i = 0; i < field.ByteCount(); ++i) {
        const auto found = image.find(at + i);
        if (found == image.end())
            return std::nullopt;
        raw |= static_cast<std::uint32_t>(found->second) << (8 * i);
    }
    // With shift 3, 10 bits and bytes 0xF8, 0x1F, raw is 0x1FF8 and the result is 0x3FF.
    return static_cast<int>((raw >> field.shift) & MaskOf(field.bits));
}

DecodedFields DecodeFields(const RegisterImage& image, int base, const RegisterLayout& layout) {
    DecodedFields decoded;
    for (const RegisterField& field : layout.fields) {
        DecodedField out{std::string(field.name), {}, field.show};
        for (int e = 0; e < field.count; ++e) {
            const auto value = ReadField(image, base, field, e);
            if (!value)
                break;
            out.values.push_back(*value);
        }
        if (static_cast<int>(out.values.size()) == field.count)
            decoded.push_back(std::move(out));
    }
    return decoded;
}

std::string FormatFields(const DecodedFields& fields) {
    std::string out;
    for (const DecodedField& field : fields) {
        out += field.name;
        out += " =";
        if (field.show == FieldShow::Text) {
            std::string text;
            for (int v : field.values) {
                // Text ends at the first zero; control values below 0x20 and 0x7F print as '?'.
                if (v == 0)
                    break;
                text += v >= 0x20 && v != 0x7F ? static_cast<char>(v) : '?'; // UTF-8 bytes stay as they are
            }
            out += " \"" + text + "\"";
        } else {
            for (int v : field.values) {
                char number[16];
                // Sixteen bytes hold the leading space, an optional "0x" and any int, and %02X
                // pads hex to at least two digits.
                std::snprintf(number, sizeof number, field.show == FieldShow::Hex ? " 0x%02X" : " %d", v);
                out += number;
            }
        }
        out += "\n";
    }
    return out;
}
