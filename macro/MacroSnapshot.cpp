#include "macro/MacroSnapshot.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

// The longest array of a step table (the extra values).
constexpr std::size_t kLongestArray = sizeof(MacroStepTable::extVal);

// The record in one order, each field as its bytes, each run of bytes (the
// step arrays and record tables up to their last byte that is not zero, the
// texts) after its length: two records give the same bytes only when they
// are equal. The same walk makes a snapshot and compares one, so both
// always agree on what is kept.
template <class Sink> class RecordWalk {
public:
    explicit RecordWalk(Sink& sink) : m_Sink(sink) {}

    void Macro(const MacroInfo& macro) {
        const MacroStepTable& t = macro.MacData;
        Value(t.rptType);
        Value(t.macRpt);
        Value(t.num);
        Value(t.numXY);
        Value(t.numWhl);
        Value(t.numCpi);
        Value(t.numMedia);
        Value(t.numLed);
        Value(t.numExt);
        Value(t.YStepEn);
        Value(t.YStep);
        Value(macro.BindKeys);
        Trimmed(t.reservedHead);
        Trimmed(t.reservedTail);
        Trimmed(t.macSta);
        Trimmed(t.macVal);
        Trimmed(t.extVal);
        Trimmed(t.macDly);
        Trimmed(t.ledRecords);
        Trimmed(t.extRecords);
        Text(macro.MacroName.str());
        Value(static_cast<std::uint32_t>(macro.BindKeysInfo.size()));
        for (const auto& [device, pairs] : macro.BindKeysInfo) {
            Text(device.str());
            Value(static_cast<std::uint32_t>(pairs.size()));
            for (const auto& [config, keyName] : pairs) {
                Text(config.str());
                Text(keyName.str());
            }
        }
        Text(macro.UnknownMembers);
    }

private:
    template <class T> void Value(T value) { m_Sink.Put(&value, sizeof value); }
    // An array of plain values without padding, as its bytes.
    template <class Array> void Trimmed(const Array& array) {
        static_assert(std::has_unique_object_representations_v<Array>);
        static_assert(sizeof array <= kLongestArray);
        m_Sink.PutTrimmed(reinterpret_cast<const unsigned char*>(array.data()), sizeof array);
    }
    template <class Char> void Text(const std::basic_string<Char>& text) {
        Value(static_cast<std::uint32_t>(text.size()));
        m_Sink.Put(text.data(), text.size() * sizeof(Char));
    }

    Sink& m_Sink;
};

// The bytes of a run up to its last byte that is not zero.
std::size_t TrimmedSize(const unsigned char* bytes, std::size_t size) {
    while (size > 0 && bytes[size - 1] == 0)
        --size;
    return size;
}

// Keeps the walk's bytes; a run as its trimmed size and its bytes up to there.
struct Keep {
    std::string& bytes;
    void Put(const void* data, std::size_t size) { bytes.append(static_cast<const char*>(data), size); }
    void PutTrimmed(const unsigned char* run, std::size_t size) {
        const auto kept = static_cast<std::uint32_t>(TrimmedSize(run, size));
        Put(&kept, sizeof kept);
        Put(run, kept);
    }
};

// Compares the walk's bytes with kept ones. A run is the same when it
// begins with the kept bytes and is zero after them (the kept part ends in
// a byte that is not zero, so both trim to the same size).
struct Compare {
    std::string_view kept;
    std::size_t at = 0;
    bool same = true;
    void Put(const void* data, std::size_t size) {
        if (!same)
            return;
        if (kept.size() - at < size || std::memcmp(kept.data() + at, data, size) != 0) {
            same = false;
            return;
        }
        at += size;
    }
    void PutTrimmed(const unsigned char* run, std::size_t size) {
        static constexpr unsigned char kZeros[kLongestArray] = {};
        std::uint32_t keptSize = 0;
        if (!same || kept.size() - at < sizeof keptSize) {
            same = false;
            return;
        }
        std::memcpy(&keptSize, kept.data() + at, sizeof keptSize);
        at += sizeof keptSize;
        if (keptSize > size) {
            same = false;
            return;
        }
        Put(run, keptSize);
        if (same && std::memcmp(run + keptSize, kZeros, size - keptSize) != 0)
            same = false;
    }
};

} // namespace

MacroSnapshot::MacroSnapshot(const MacroInfo& macro) {
    Keep keep{m_Bytes};
    RecordWalk<Keep>(keep).Macro(macro);
    m_Bytes.shrink_to_fit(); // kept for as long as the macro stays unchanged
}

bool MacroSnapshot::Matches(const MacroInfo& macro) const {
    if (m_Bytes.empty())
        return false;
    Compare compare{m_Bytes};
    RecordWalk<Compare>(compare).Macro(macro);
    return compare.same && compare.at == m_Bytes.size();
}
