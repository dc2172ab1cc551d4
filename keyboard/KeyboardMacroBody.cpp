#include "keyboard/KeyboardMacroBody.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kDelayUnitMs = 9;
constexpr int kMaxDelayUnits = 127;

void PutWord(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// A lighting or record step points at a sub-record placed after the
// entries; its address bytes are filled in once the body's length is known.
struct SubRecordLink {
    std::size_t addressAt = 0; // offset of the address low byte in the body
    std::uint8_t highBits = 0; // bits 6..7 of the address high byte
    std::vector<std::uint8_t> bytes;
};

// Sub-record of a record whose first byte n says how many 4-byte groups it
// carries: [n - 1, record bytes 1 .. 4n + 3]. Empty when the record is not
// well formed.
template <std::size_t N> std::vector<std::uint8_t> SubRecord(const std::array<std::uint8_t, N>& record) {
    const int n = record[0];
    if (n < 1 || 4 * n + 4 > static_cast<int>(N))
        return {};
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(n - 1));
    bytes.insert(bytes.end(), record.begin() + 1, record.begin() + 4 * n + 4);
    return bytes;
}

// A body while it is built: its bytes, its entries, and the links of its
// lighting and record steps to the sub-records that follow the entries.
struct BodyDraft {
    std::vector<std::uint8_t> bytes;
    int entries = 0;
    std::vector<SubRecordLink> ledLinks;
    std::vector<SubRecordLink> extLinks;
};

// A move step: delay, code, then X and Y signed by the direction.
void PutMove(std::vector<std::uint8_t>& out, std::uint8_t d, std::uint8_t code, std::uint8_t state, int x,
             int y) {
    out.push_back(d);
    out.push_back(code);
    switch (state) {
    case kStateMoveLeftDown:
        PutWord(out, -x);
        PutWord(out, y);
        break;
    case kStateMoveLeftUp:
        PutWord(out, -x);
        PutWord(out, -y);
        break;
    case kStateMoveRightDown:
        PutWord(out, x);
        PutWord(out, y);
        break;
    case kStateMoveRightUp:
        PutWord(out, x);
        PutWord(out, -y);
        break;
    default:
        break;
    }
}

// A lighting or record step: delay, code and a link to its sub-record;
// false when the record it names is not well formed.
bool PutRecordStep(BodyDraft& draft, const MacroStepTable& table, std::uint8_t d, std::uint8_t code,
                   std::uint8_t state, int x) {
    const bool led = code == kStepLed;
    if ((led ? table.numLed : table.numExt) == 0)
        return true;
    const int index = x & 0xFF;
    std::vector<std::uint8_t> sub;
    if (led && index < kMacroLedRecordCount)
        sub = SubRecord(table.ledRecords[index]);
    else if (!led && index < kMacroExtRecordCount)
        sub = SubRecord(table.extRecords[index]);
    if (sub.empty())
        return false;
    std::uint8_t high = 0;
    if (led)
        high = static_cast<std::uint8_t>(state == kStateLed14 ? 1 << 6 : state == kStateLed15 ? 2 << 6 : 0);
    else
        high = static_cast<std::uint8_t>((state << 6) & 0xC0);
    auto& out = draft.bytes;
    out.push_back(d);
    out.push_back(code);
    (led ? draft.ledLinks : draft.extLinks).push_back(SubRecordLink{out.size(), high, std::move(sub)});
    out.push_back(0);
    out.push_back(0);
    return true;
}

// Step j's entry with delay byte d; false when the step cannot be written.
bool PutStep(BodyDraft& draft, const MacroStepTable& table, int j, std::uint8_t d) {
    const std::uint8_t code = table.macVal[j];
    const std::uint8_t state = table.macSta[j];
    const int x = table.extVal[j][0];
    const int y = table.extVal[j][1];
    auto& out = draft.bytes;
    switch (code) {
    case kStepMove:
        PutMove(out, d, code, state, x, y);
        break;
    case kStepWheel:
        out.push_back(d);
        out.push_back(code);
        if (state == 7) {
            out.push_back(static_cast<std::uint8_t>(x & 0xFF));
            out.push_back(0);
        } else if (state == 8) {
            out.push_back(static_cast<std::uint8_t>((256 - x) & 0xFF));
            out.push_back(0);
        }
        break;
    case kStepDpi:
        out.push_back(0);
        out.push_back(0);
        break;
    case kStepLed:
    case kStepExtRecord:
        return PutRecordStep(draft, table, d, code, state, x);
    case kStepMedia:
        out.push_back(state == 12 ? static_cast<std::uint8_t>(d | 0x80) : state == 11 ? d : 0);
        out.push_back(code);
        PutWord(out, x);
        break;
    default: // key, mouse button or delay
        // A delay step (code 0 or 253) keeps its delay whatever its state;
        // the keyboard knows only code 0 as a bare delay, so 253 is written
        // as 0 and never reaches it as a key.
        if (code == kStepDelayZero || code == kStepDelay) {
            out.push_back(d);
            out.push_back(kStepDelayZero);
        } else if (state == kStateRelease) {
            out.push_back(d);
            out.push_back(code);
        } else if (state == kStatePress) {
            out.push_back(static_cast<std::uint8_t>(d | 0x80));
            out.push_back(code);
        }
        break;
    }
    return true;
}

// Lighting sub-records first, then the record steps' ones, right after the
// entries; each step gets its sub-record's address.
void AppendSubRecords(BodyDraft& draft, int start) {
    auto& out = draft.bytes;
    for (auto* links : {&draft.ledLinks, &draft.extLinks}) {
        for (auto& link : *links) {
            const int address = start + static_cast<int>(out.size());
            out[link.addressAt] = static_cast<std::uint8_t>(address & 0xFF);
            out[link.addressAt + 1] = static_cast<std::uint8_t>(((address >> 8) & 0x3F) | link.highBits);
            out.insert(out.end(), link.bytes.begin(), link.bytes.end());
        }
    }
}

} // namespace

KBStepDelay KeyboardStepDelay(int delayMs, int maxDelay, bool lastStep) {
    KBStepDelay result;
    if (lastStep)
        return result;
    int units = std::clamp(delayMs, 0, maxDelay) / kDelayUnitMs;
    if (units <= kMaxDelayUnits) {
        result.delay = static_cast<std::uint8_t>(units == 0 ? 1 : units);
        return result;
    }
    const int pauses = units / kMaxDelayUnits;
    for (int i = 0; i < pauses; ++i) {
        if (units > kMaxDelayUnits) {
            result.pauses.push_back(kMaxDelayUnits);
            units -= kMaxDelayUnits;
        } else {
            result.pauses.push_back(0);
        }
    }
    result.delay = static_cast<std::uint8_t>(units);
    return result;
}

KBMacroBody BuildKeyboardMacroBody(const MacroStepTable& table, int start, int maxDelay) {
    BodyDraft draft;
    const int loop = table.rptType & 3;
    if (loop == 1 || loop == 2) {
        draft.bytes.push_back(1);
        draft.bytes.push_back(0);
    } else {
        PutWord(draft.bytes, table.macRpt);
    }

    const int steps = std::min<int>(table.num, kMacroMaxSteps);
    for (int j = 0; j < steps; ++j) {
        const KBStepDelay delay = KeyboardStepDelay(table.macDly[j], maxDelay, j == steps - 1);
        const std::size_t before = draft.bytes.size();
        if (!PutStep(draft, table, j, delay.delay))
            return KBMacroBody{false, {}, 0};
        if (draft.bytes.size() != before)
            ++draft.entries;
        for (std::uint8_t pause : delay.pauses) {
            draft.bytes.push_back(pause);
            draft.bytes.push_back(0);
            ++draft.entries;
        }
    }
    AppendSubRecords(draft, start);
    return KBMacroBody{true, std::move(draft.bytes), draft.entries};
}
