// macroConfig.json read straight into records: one pass over the text for
// the members the records hold; a member of any other name is parsed on its
// own and kept as the general reader keeps it. Whatever the pass does not
// take ends it, and the general reader reads the text instead.
#include "macro/MacroConfigReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>
#include <utility>

#include "macro/MacroText.h"
#include "platform/win/JsonParse.h"

namespace {

using Json = nlohmann::json;

// Thrown where the text leaves the forms this reader takes.
struct NotTaken {};

[[noreturn]] void Leave() {
    throw NotTaken{};
}

// Reads the digits at `p` as a number the parser holds as unsigned 64-bit:
// false for no digits, more than 19, a leading zero, or a fraction or an
// exponent after them (the tree reader's forms).
inline bool ReadDigits(const char*& p, const char* end, std::uint64_t& value) {
    const char* start = p;
    value = 0;
    while (p != end && static_cast<unsigned>(*p - '0') < 10) {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    const auto digits = p - start;
    if (digits == 0 || digits > 19 || (digits > 1 && *start == '0'))
        return false;
    return p == end || (*p != '.' && *p != 'e' && *p != 'E');
}

class TextReader {
public:
    explicit TextReader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    bool AtEnd() {
        SkipSpace();
        return m_p == m_end;
    }

    // The members of an object: `each(key)` reads the value of each.
    template <typename Each> void Members(Each each) {
        Open('{');
        if (!Take('}')) {
            do {
                const std::string_view key = PlainString();
                Expect(':');
                each(key);
            } while (Take(','));
            Expect('}');
        }
        --m_depth;
    }

    // The elements of an array: `each(index)` reads each.
    template <typename Each> void Elements(Each each) {
        Open('[');
        if (!Take(']')) {
            std::size_t index = 0;
            do
                each(index++);
            while (Take(','));
            Expect(']');
        }
        --m_depth;
    }

    // A string of printable ASCII characters without escapes.
    std::string_view PlainString() {
        Expect('"');
        const char* start = m_p;
        for (; m_p != m_end; ++m_p) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                const std::string_view text(start, static_cast<std::size_t>(m_p - start));
                ++m_p;
                return text;
            }
            if (c < 0x20 || c > 0x7E || c == '\\')
                Leave();
        }
        Leave();
    }

    // A non-negative integer without fraction or exponent, of at most 19
    // digits (the parser holds it as an unsigned 64-bit value).
    std::uint64_t Unsigned() {
        SkipSpace();
        std::uint64_t value = 0;
        if (!ReadDigits(m_p, m_end, value))
            Leave();
        return value;
    }

    // An array of plain numbers (as Unsigned) or, with `Pairs`, of arrays
    // of two such numbers: `put(index, first, second)` for each element;
    // the result is the number of elements. With `IntoZeroed` the elements
    // go to records that hold zeros already: runs of zeros are passed over
    // without a put. The loop keeps its place and its count in locals: the
    // records it writes are bytes, which the compiler must otherwise assume
    // may alias them.
    template <bool Pairs, bool IntoZeroed, typename Put> std::size_t NumberArray(Put put) {
        Open('[');
        if (Pairs && m_depth >= win::kMaxJsonDepth)
            Leave();
        const char* p = m_p;
        const char* const end = m_end;
        const auto skipSpace = [&] {
            while (p != end && IsSpace(*p))
                ++p;
        };
        const auto number = [&] {
            skipSpace();
            std::uint64_t value = 0;
            if (!ReadDigits(p, end, value))
                Leave();
            return value;
        };
        const auto expect = [&](char c) {
            skipSpace();
            if (p == end || *p != c)
                Leave();
            ++p;
        };
        // A step table as the programs write it is mostly zeros, its other
        // entries mostly single digits: runs of zero elements and single
        // digits, each with its comma, are taken eight or one at a time;
        // anything else goes through the general steps.
        constexpr std::string_view kZeros =
            Pairs ? "[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0]," : "0,0,0,0,0,0,0,0,";
        constexpr std::size_t kZero = kZeros.size() / 8;
        const auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
        const auto takeCompact = [&](std::size_t& index) {
            for (;;) {
                const auto left = static_cast<std::size_t>(end - p);
                if (left >= kZeros.size() && std::memcmp(p, kZeros.data(), kZeros.size()) == 0) {
                    if constexpr (!IntoZeroed)
                        for (std::size_t k = 0; k < 8; ++k)
                            put(index + k, 0, 0);
                    index += 8;
                    p += kZeros.size();
                } else if constexpr (Pairs) {
                    if (left < kZero || p[0] != '[' || digit(p[1]) >= 10 || p[2] != ',' ||
                        digit(p[3]) >= 10 || p[4] != ']' || p[5] != ',')
                        return;
                    put(index++, digit(p[1]), digit(p[3]));
                    p += kZero;
                } else {
                    if (left < kZero || digit(p[0]) >= 10 || p[1] != ',')
                        return;
                    put(index++, digit(p[0]), 0);
                    p += kZero;
                }
            }
        };
        std::size_t count = 0;
        skipSpace();
        if (p != end && *p == ']') {
            ++p;
        } else {
            for (std::size_t index = 0;; ++index) {
                takeCompact(index);
                std::uint64_t first = 0, second = 0;
                if constexpr (Pairs) {
                    expect('[');
                    first = number();
                    expect(',');
                    second = number();
                    expect(']');
                } else {
                    first = number();
                }
                put(index, first, second);
                skipSpace();
                if (p == end)
                    Leave();
                if (*p == ']') {
                    ++p;
                    count = index + 1;
                    break;
                }
                if (*p != ',')
                    Leave();
                ++p;
            }
        }
        m_p = p;
        --m_depth;
        return count;
    }

    // Any value, parsed on its own.
    Json Value() {
        SkipSpace();
        const char* start = m_p;
        SkipValue();
        try {
            return Json::parse(start, m_p);
        } catch (const Json::exception&) {
            Leave();
        }
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    void SkipSpace() {
        while (m_p != m_end && IsSpace(*m_p))
            ++m_p;
    }

    bool Take(char c) {
        SkipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    void Expect(char c) {
        if (!Take(c))
            Leave();
    }

    void Open(char c) {
        SkipSpace();
        if (m_depth >= win::kMaxJsonDepth)
            Leave();
        Expect(c);
        ++m_depth;
    }

    // Passes over one value, counting its nesting; the parser checks its
    // text afterwards.
    void SkipValue() {
        const int outside = m_depth;
        do {
            if (m_p == m_end)
                Leave();
            const char c = *m_p++;
            if (c == '"') {
                for (;;) {
                    if (m_p == m_end)
                        Leave();
                    const char s = *m_p++;
                    if (s == '"')
                        break;
                    if (s == '\\') {
                        if (m_p == m_end)
                            Leave();
                        ++m_p;
                    }
                }
            } else if (c == '[' || c == '{') {
                if (m_depth >= win::kMaxJsonDepth)
                    Leave();
                ++m_depth;
            } else if (c == ']' || c == '}') {
                if (m_depth == outside)
                    Leave();
                --m_depth;
            } else if (m_depth == outside) {
                // A number or literal: up to the next delimiter.
                while (m_p != m_end && !IsSpace(*m_p) && *m_p != ',' && *m_p != ']' && *m_p != '}')
                    ++m_p;
            }
        } while (m_depth > outside);
    }

    const char* m_p;
    const char* m_end;
    int m_depth = 0;
};

// The known members of an object, each to be given once.
class KnownKeys {
public:
    // The index of `key` among `names`, -1 for another name; a known key
    // given twice is not taken (the general reader keeps the last).
    template <std::size_t N> int Find(std::string_view key, const std::array<std::string_view, N>& names) {
        const auto it = std::find(names.begin(), names.end(), key);
        if (it == names.end())
            return -1;
        const auto index = static_cast<int>(it - names.begin());
        if (m_seen & (1U << index))
            Leave();
        m_seen |= 1U << index;
        return index;
    }
    bool Has(int index) const { return (m_seen & (1U << index)) != 0; }
    bool HasAll(int count) const { return m_seen == (1U << count) - 1; }

private:
    std::uint32_t m_seen = 0;
};

std::string UnknownMembersText(const Json& other) {
    return other.empty() ? std::string() : other.dump();
}

void KeepMember(Json& other, std::string_view key, TextReader& in) {
    other[std::string(key)] = in.Value();
}

// The text of a PlainString, character for character.
DuiLib::CDuiString AsciiText(std::string_view ascii) {
    return DuiLib::CDuiString(std::wstring(ascii.begin(), ascii.end()));
}

DuiLib::CDuiString ReadUnits(TextReader& in) {
    std::u16string units;
    in.NumberArray<false, false>([&](std::size_t, std::uint64_t unit, std::uint64_t) {
        units.push_back(static_cast<char16_t>(unit & 0xFFFF));
    });
    return CodeUnitsToText(std::move(units));
}

// A step array: at least a table's entries, those past it left out. The
// table holds zeros before it is read.
template <bool Pairs, typename Put> void ReadStepArray(TextReader& in, Put put) {
    const std::size_t count =
        in.NumberArray<Pairs, true>([&](std::size_t i, std::uint64_t first, std::uint64_t second) {
            if (i < kMacroMaxSteps)
                put(i, first, second);
        });
    if (count < kMacroMaxSteps)
        Leave();
}

template <typename T> T Cut(TextReader& in) {
    return static_cast<T>(in.Unsigned());
}

constexpr std::array<std::string_view, 14> kStepKeys = {
    "rptType", "macRpt", "num",     "numXY",  "numWhl", "numCpi", "numMedia",
    "numLed",  "YStepEn", "YStep", "macSta", "macVal", "extVal", "macDly"};

// `table` is a new record: it holds zeros.
void ReadStepTable(TextReader& in, MacroStepTable& table, Json& other) {
    KnownKeys keys;
    in.Members([&](std::string_view key) {
        switch (keys.Find(key, kStepKeys)) {
        case 0: table.rptType = Cut<std::uint8_t>(in); break;
        case 1: table.macRpt = Cut<std::uint16_t>(in); break;
        case 2: table.num = Cut<std::uint16_t>(in); break;
        case 3: table.numXY = Cut<std::uint16_t>(in); break;
        case 4: table.numWhl = Cut<std::uint16_t>(in); break;
        case 5: table.numCpi = Cut<std::uint16_t>(in); break;
        case 6: table.numMedia = Cut<std::uint16_t>(in); break;
        case 7: table.numLed = Cut<std::uint8_t>(in); break;
        case 8: table.YStepEn = Cut<std::uint8_t>(in); break;
        case 9: table.YStep = Cut<std::uint8_t>(in); break;
        case 10:
            ReadStepArray<false>(in, [&](std::size_t i, std::uint64_t v, std::uint64_t) {
                table.macSta[i] = static_cast<std::uint8_t>(v);
            });
            break;
        case 11:
            ReadStepArray<false>(in, [&](std::size_t i, std::uint64_t v, std::uint64_t) {
                table.macVal[i] = static_cast<std::uint8_t>(v);
            });
            break;
        case 12:
            ReadStepArray<true>(in, [&](std::size_t i, std::uint64_t x, std::uint64_t y) {
                table.extVal[i] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
            });
            break;
        case 13:
            ReadStepArray<false>(in, [&](std::size_t i, std::uint64_t v, std::uint64_t) {
                table.macDly[i] = static_cast<std::uint16_t>(v);
            });
            break;
        default: KeepMember(other, key, in); break;
        }
    });
    if (!keys.HasAll(static_cast<int>(kStepKeys.size())))
        Leave();
    // Counts from a file never exceed the table: at most 275 steps and 50
    // moves.
    table.num = std::min<std::uint16_t>(table.num, kMacroMaxSteps);
    table.numXY = std::min<std::uint16_t>(table.numXY, kMacroMaxMoveSteps);
}

constexpr std::array<std::string_view, 5> kMacroKeys = {"MacroGuid", "MacroName", "BindKeys", "BindKeysInfo",
                                                        "macData"};

// `macro` is a new record.
void ReadMacro(TextReader& in, MacroInfo& macro) {
    KnownKeys keys;
    Json other, data;
    in.Members([&](std::string_view key) {
        switch (keys.Find(key, kMacroKeys)) {
        case 0: macro.MacroGuid = AsciiText(in.PlainString()); break;
        case 1: macro.MacroName = ReadUnits(in); break;
        case 2: macro.BindKeys = static_cast<std::int32_t>(Cut<std::uint32_t>(in)); break;
        case 3: macro.BindKeysInfo = ReadMacroBindings(in.Value()); break;
        case 4: ReadStepTable(in, macro.MacData, data); break;
        default: KeepMember(other, key, in); break;
        }
    });
    if (!keys.Has(0) || !keys.Has(4))
        Leave();
    if (!data.empty())
        other["macData"] = std::move(data);
    macro.UnknownMembers = UnknownMembersText(other);
}

// Without protected groups bEncrypt is kept like any other member.
constexpr std::array<std::string_view, 4> kGroupKeys = {"GrpName", "GrpGuid", "MacroInfo", "bEncrypt"};

// How many macros the text can hold at most: every macro this reader takes
// names its GUID member in plain text.
std::size_t MacroCountBound(std::string_view text) {
    constexpr std::string_view kGuidKey = "\"MacroGuid\"";
    std::size_t count = 0;
    for (auto at = text.find(kGuidKey); at != std::string_view::npos; at = text.find(kGuidKey, at + 1))
        ++count;
    return count;
}

// Room a group's list keeps past its macros, so that the next macros the
// user adds do not move every macro of a big group to a new list. Room not
// used is address space only: the system gives a page its memory when it
// is first written.
std::size_t RoomToGrow(std::size_t macros) {
    return macros / 8 + 8;
}

// `macrosLeft` bounds the macros of this group and those after it: the
// group's list is made that large at once (with room to grow), not grown
// (and moved) step by step, and then fitted when the bound was far off.
void ReadGroup(TextReader& in, MacroGroup& group, std::size_t& macrosLeft, const EditionProfile& profile) {
    KnownKeys keys;
    Json other;
    const bool encryptUnknown = !profile.protectedMacroGroups;
    in.Members([&](std::string_view key) {
        const int known = encryptUnknown && key == kGroupKeys[3] ? -1 : keys.Find(key, kGroupKeys);
        switch (known) {
        case 0: group.GrpName = ReadUnits(in); break;
        case 1: group.GrpGuid = AsciiText(in.PlainString()); break;
        case 2:
            group.Macros.reserve(macrosLeft + RoomToGrow(macrosLeft));
            in.Elements([&](std::size_t) { ReadMacro(in, group.Macros.emplace_back()); });
            macrosLeft -= std::min(macrosLeft, group.Macros.size());
            if (const std::size_t fit = group.Macros.size() + RoomToGrow(group.Macros.size());
                group.Macros.capacity() > 2 * fit) {
                std::vector<MacroInfo> fitted;
                fitted.reserve(fit);
                std::move(group.Macros.begin(), group.Macros.end(), std::back_inserter(fitted));
                group.Macros = std::move(fitted);
            }
            group.ListsNoMacros = true;
            break;
        case 3: group.bEncrypt = static_cast<std::int32_t>(Cut<std::uint32_t>(in)); break;
        default: KeepMember(other, key, in); break;
        }
    });
    if (!keys.Has(1))
        Leave();
    group.UnknownMembers = UnknownMembersText(other);
}

constexpr std::array<std::string_view, 1> kTopKeys = {"MacroGrpInfo"};
constexpr std::array<std::string_view, 1> kListKeys = {"MacroInfo"};

} // namespace

bool ReadMacroConfigText(std::string_view text, std::vector<MacroGroup>& groups, MacroConfigRest& rest,
                         const EditionProfile& profile) {
    if (text.size() > win::kMaxJsonBytes)
        return false;
    std::vector<MacroGroup> read;
    MacroConfigRest kept;
    try {
        TextReader in(text);
        KnownKeys keys;
        Json other;
        std::size_t macrosLeft = MacroCountBound(text);
        in.Members([&](std::string_view key) {
            if (keys.Find(key, kTopKeys) == 0)
                in.Elements([&](std::size_t) { ReadGroup(in, read.emplace_back(), macrosLeft, profile); });
            else
                KeepMember(other, key, in);
        });
        if (!in.AtEnd())
            return false;
        kept.unknownMembers = UnknownMembersText(other);
    } catch (const NotTaken&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    if (groups.empty())
        groups = std::move(read);
    else
        groups.insert(groups.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    rest = std::move(kept);
    return true;
}

bool ReadMacroListText(std::string_view text, std::vector<MacroInfo>& macros) {
    if (text.size() > win::kMaxJsonBytes)
        return false;
    std::vector<MacroInfo> read;
    try {
        TextReader in(text);
        KnownKeys keys;
        Json ignored;
        in.Members([&](std::string_view key) {
            if (keys.Find(key, kListKeys) != 0) {
                KeepMember(ignored, key, in);
                return;
            }
            read.reserve(MacroCountBound(text));
            in.Elements([&](std::size_t) {
                MacroInfo macro;
                ReadMacro(in, macro);
                // A list keeps a macro's GUID, name and steps.
                MacroInfo& kept = read.emplace_back();
                kept.MacroGuid = std::move(macro.MacroGuid);
                kept.MacroName = std::move(macro.MacroName);
                kept.MacData = macro.MacData;
            });
        });
        if (!in.AtEnd() || !keys.Has(0))
            return false;
    } catch (const NotTaken&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    macros = std::move(read);
    return true;
}
