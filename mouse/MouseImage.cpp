// The mouse's register image: header (0..157), macro descriptors of the 56
// key slots (160..719), macro streams and lighting blocks from 1024, the
// random number at 3968 and, when enabled, the device name and maker text
// from 4000.
#include <algorithm>
#include <optional>
#include <string>

#include "core/Edition.h"
#include "mouse/MouseApply4th.h"
#include "platform/win/Text.h"

namespace {

constexpr int kDelayChunk = 127;

bool IsMacroCode(int code) {
    return code == 13 || code == 14 || code == 15 || code == 30 || code == 31;
}

int BlockCount(const LedBlock& block) {
    return std::min<int>(block[0], kMouseLedBlockMaxCount);
}

// Bytes a lighting block takes in the data area: its count and groups.
int BlockLength(const LedBlock& block) {
    return BlockCount(block) * 4 + 4;
}

void AppendBlock(std::vector<std::uint8_t>& out, const LedBlock& block) {
    const int n = BlockCount(block);
    out.push_back(static_cast<std::uint8_t>(n - 1));
    for (int i = 1; i <= n * 4 + 3; ++i)
        out.push_back(block[i]);
}

void PutLe16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

int StepCount(const MacroStepTable& t) {
    return std::min<int>(t.num, kMacroMaxSteps);
}

// Step delay as the device gets it: capped, in delay units.
int StepDelay(const MacroStepTable& t, int step, int cap, int unit) {
    return std::min<int>(t.macDly[step], cap) / std::max(unit, 1);
}

// Step count with the extra delay chunks; the same capped delays as the
// stream, so the descriptor and the stream agree.
int CountWithChunks(const MacroStepTable& t, int cap, int unit) {
    int n = StepCount(t);
    for (int i = 0; i < StepCount(t); ++i) {
        const int d = StepDelay(t, i, cap, unit);
        if (d > kDelayChunk)
            n += d / kDelayChunk;
    }
    return n;
}

struct StreamResult {
    bool ok = true;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> subBlocks; // the lighting sub-blocks, placed right after the stream
};

// The lighting steps that carry a sub-block: those of a macro whose
// lighting flag is set.
bool HasLightingSubBlocks(const MacroStepTable& t) {
    return t.numLed != 0;
}

// Extra bytes a macro's lighting steps take beyond its reserved stream
// length: two more per step (its address bytes) and, after the stream, the
// sub-blocks of the records they name.
struct LightingSpace {
    int stepBytes = 0;
    int subBlockBytes = 0;
};

LightingSpace LightingSpaceOf(const MacroStepTable& t) {
    LightingSpace space;
    if (!HasLightingSubBlocks(t))
        return space;
    for (int i = 0; i < StepCount(t); ++i) {
        if (t.macVal[i] != 0xF9)
            continue;
        space.stepBytes += 2;
        const int record = t.extVal[i][0];
        if (record >= 0 && record < kMacroLedRecordCount) {
            LedBlock block{};
            std::copy(t.ledRecords[record].begin(), t.ledRecords[record].end(), block.begin());
            space.subBlockBytes += BlockLength(block);
        }
    }
    return space;
}

// The stream of one macro; its lighting sub-blocks go from
// `subStart` on, one after the other, each step pointing at its own.
StreamResult EncodeStream(const MacroStepTable& t, int subStart, int cap, int unit) {
    StreamResult r;
    auto& out = r.bytes;
    if (t.rptType == 1 || t.rptType == 2) {
        out.push_back(1);
        out.push_back(0);
    } else {
        PutLe16(out, t.macRpt);
    }
    for (int i = 0; i < StepCount(t); ++i) {
        int d = StepDelay(t, i, cap, unit);
        int chunks = 0;
        if (d > kDelayChunk)
            chunks = d / kDelayChunk;
        std::vector<std::uint8_t> chunkBytes;
        for (int c = 0; c < chunks; ++c) {
            if (d >= 128) {
                chunkBytes.insert(chunkBytes.end(), {0x7F, 0x00});
                d -= kDelayChunk;
            } else {
                chunkBytes.insert(chunkBytes.end(), {0x00, 0x00});
            }
        }
        const int rest = chunks > 0 ? d : (d == 0 ? 1 : d);
        const std::uint8_t rb = static_cast<std::uint8_t>(rest);
        const std::uint8_t v = t.macVal[i];
        const std::uint8_t state = t.macSta[i];
        const int x = t.extVal[i][0];
        const int y = t.extVal[i][1];
        const std::uint8_t a = static_cast<std::uint8_t>(x & 0xFF);
        switch (v) {
        case 0xF6:
            out.insert(out.end(), {rb, 0xF6});
            switch (state) {
            case 3:
                PutLe16(out, -x);
                PutLe16(out, y);
                break;
            case 4:
                PutLe16(out, -x);
                PutLe16(out, -y);
                break;
            case 5:
                PutLe16(out, x);
                PutLe16(out, y);
                break;
            case 6:
                PutLe16(out, x);
                PutLe16(out, -y);
                break;
            default:
                break;
            }
            break;
        case 0xF7:
            out.insert(out.end(), {rb, 0xF7});
            if (state == 7)
                out.insert(out.end(), {a, 0});
            else if (state == 8)
                out.insert(out.end(), {static_cast<std::uint8_t>(-a), 0});
            break;
        case 0xF8:
            if (state == 9)
                out.insert(out.end(), {static_cast<std::uint8_t>(rb + 0x80), 0xF8, a, 0});
            else if (state == 10)
                out.insert(out.end(), {rb, 0xF8, a, 0});
            break;
        case 0xF9:
            if (HasLightingSubBlocks(t)) {
                // The step points at its lighting record's sub-block, which
                // follows the stream (never inside it, so no stream or other
                // region is overwritten).
                const int record = x;
                if (record < 0 || record >= kMacroLedRecordCount) {
                    r.ok = false;
                    return r;
                }
                const int base = subStart + static_cast<int>(r.subBlocks.size());
                const int m = state == 14 ? 1 : state == 15 ? 2 : 0;
                out.insert(out.end(), {rb, 0xF9, static_cast<std::uint8_t>(base & 0xFF),
                                       static_cast<std::uint8_t>(((base >> 8) & 0x3F) ^ (m << 6))});
                LedBlock block{};
                std::copy(t.ledRecords[record].begin(), t.ledRecords[record].end(), block.begin());
                if (base + BlockLength(block) > kMouseSubBlockLimit) {
                    r.ok = false;
                    return r;
                }
                AppendBlock(r.subBlocks, block);
            }
            break;
        case 0xFA:
            if (state == 11) {
                out.insert(out.end(), {rb, 0xFA});
                PutLe16(out, x);
            } else if (state == 12) {
                out.insert(out.end(), {static_cast<std::uint8_t>(rb + 0x80), 0xFA});
                PutLe16(out, x);
            }
            break;
        default:
            if (state == 1)
                out.insert(out.end(), {static_cast<std::uint8_t>(rb + 0x80), v});
            else if (state == 2)
                out.insert(out.end(), {rb, v});
            break;
        }
        out.insert(out.end(), chunkBytes.begin(), chunkBytes.end());
    }
    return r;
}

// Device text as bytes of a fixed field: its bytes up to count - 1, zeros after.
void PutText(RegisterImage& image, int address, int field, const std::string& bytes, int count) {
    for (int i = 0; i < field; ++i) {
        const int v =
            (i < count - 1 && i < static_cast<int>(bytes.size())) ? static_cast<std::uint8_t>(bytes[i]) : 0;
        PutRegister(image, address + i, v);
    }
}

constexpr int kSlotCount = kMouseProfiles * kMouseSlots;
constexpr int kDelayUnit = 1;

// The device texts as the image carries them.
struct TextLayout {
    std::string nameBytes;
    std::string makerBytes;
    int nameCount = 32; // bytes of the name field in use, its zero included
    int makerCount = 8;
};

// Where the macro streams go: each bound slot's descriptor, its stream's
// offset and reserved length, in slot order from the start of the data area.
struct MacroLayout {
    std::array<std::uint8_t, kSlotCount * kMouseDescriptorBytes> descriptors{};
    std::array<const MacroInfo*, kSlotCount> macros{};
    std::array<int, kSlotCount> offset{};
    std::array<int, kSlotCount> reserved{};  // the stream's bytes
    std::array<int, kSlotCount> subBlocks{}; // its lighting sub-blocks' bytes, right after the stream
    int dataEnd = kMouseDataStart;
};

// The whole layout of one image, worked out before its bytes are placed.
struct MouseLayout {
    TextLayout texts;
    bool identity = false; // custom ids and texts are written
    MacroLayout macros;
    std::array<int, 5> blockStart{}; // lighting blocks: four profiles, then the start-up block
};

// Device name (the default name when empty) and maker text; nullopt when the
// name does not fit its 32-byte field.
std::optional<TextLayout> PlanTexts(const MouseApply4th& m, bool wrenfold) {
    TextLayout texts;
    std::wstring name = m.DEV_STRING.GetData();
    if (name.empty())
        name = L"USB Gaming Mouse";
    texts.nameBytes = win::WideToUtf8(name);
    texts.makerBytes = win::WideToUtf8(m.MANU_STRING.GetData());
    const int nameCount = static_cast<int>(texts.nameBytes.size()) + 1;
    if (!wrenfold && nameCount > 33)
        return std::nullopt;
    texts.nameCount = std::clamp(nameCount, 1, 33);
    texts.makerCount = std::clamp(static_cast<int>(texts.makerBytes.size()) + 1, 1, 9);
    return texts;
}

// Key byte of slot k of profile p: flags A and B over the device key code.
int KeyByte(const MouseApply4th& m, int p, int k) {
    if (k == 12)
        return (m.m_ExtraA12[p] * 32 + m.m_ExtraB12[p] * 64 + m.m_ExtraC12[p]) & 0xFF;
    if (k == 13)
        return (m.m_ExtraA13[p] * 32 + m.m_ExtraB13[p] * 64 + m.m_ExtraC13[p]) & 0xFF;
    return (m.m_FlagA[p][k] * 32 + m.m_FlagB[p][k] * 64 + m.m_KeyCode[p][k]) & 0xFF;
}

// Header bytes 0..109: identity, key bytes of the four profiles, DPI
// levels, fire rate, lighting registers and colours, device switches.
void PutHeader(RegisterImage& img, const MouseApply4th& m, const MouseLayout& layout, bool wrenfold) {
    const auto put = [&](int address, int value) { PutRegister(img, address, value); };
    const auto kb = [&](int p, int k) { return KeyByte(m, p, k); };
    if (!wrenfold)
        put(0, 0x5A);
    put(1, (m.m_CurProfile & 3) * 32 + 3);
    if (layout.identity) {
        put(2, 0xA5);
        put(3, m.m_CustomPid & 0xFF);
        put(4, (m.m_CustomPid >> 8) & 0xFF);
        put(5, m.m_CustomVid & 0xFF);
        put(6, (m.m_CustomVid >> 8) & 0xFF);
    }
    if (!wrenfold)
        put(7, ((m.POR_MODEA_EN & 1) << 4) | (m.SEN_ANG & 3));
    for (int k = 0; k <= 8; ++k)
        put(8 + k, kb(0, k));
    put(17, 0);
    put(18, 0);
    int b19 = 0;
    int dpiMask = 0;
    for (int i = 0; i < kMouseDpiLevels; ++i) {
        b19 |= ((m.m_DpiCode[i] >> 4) & 1) << i;
        if (m.m_DpiEn[i] != 0)
            dpiMask |= 1 << i;
    }
    put(19, b19);
    put(20, (m.DPI_K4K5DPI_LED_TYPE & 3) << 3);
    for (int i = 0; i < 3; ++i)
        put(21 + i, ((m.m_DpiCode[2 * i] & 15) << 4) + (m.m_DpiCode[2 * i + 1] & 15));
    put(24, (m.m_CurDpi & 7) + (m.DPI_LHOLD_LED_ONOFF_EN & 1) * 8 +
                (m.DPI_K4K5DPI_LED_STYLE_CHG_EN & 1) * 16 + (m.DPI_LHOLD_CFG_CHG_EN & 1) * 32 +
                (m.DPI_LHOLD_LED_MODE_CHG_EN & 1) * 64);
    put(25, dpiMask & 0x3F);
    const int fire = m.m_FireValue / 8;
    put(26, fire & 0xFF);
    put(27, (fire >> 8) & 0xFF);
    const int speed = m.m_SpeedOr7 == 7 ? 7 : m.m_SpeedReg;
    put(28, (speed & 7) | ((m.m_Mode12 & 1) << 3) | ((m.m_LedModeReg & 7) << 4) | 0x80);
    put(29, 0x80 | (m.m_LedColMask & 0x7F));
    put(30, m.m_RateCode);
    put(31, 0);
    for (int i = 0; i < 18; ++i)
        put(32 + i, ((m.m_LedCol[i / 3][i % 3] & 15) << 4) + (m.m_DpiCol[i / 3][i % 3] & 15));
    put(50, m.LED_MODE_SW_EN & 0xFF);
    put(51, ((m.LED_MODE_SW_EN >> 8) & 0x3F) | ((m.LOG_LED_DPI_EN & 1) << 6) |
                (((m.m_LedModeReg >> 3) & 1) << 7));
    for (int a = 52; a <= 57; ++a)
        put(a, 0);
    put(58, ((m.LED_NUM - 1) & 15) | ((m.m_Direction & 3) << 4) | ((m.m_Symmetry & 1) << 6));
    for (int k = 9; k <= 11; ++k)
        put(59 + k - 9, kb(0, k));
    put(62, ((m.m_LedCol[6][0] & 15) << 4) + (m.m_LedCol[6][1] & 15));
    put(63, (m.m_LedCol[6][2] & 15) | ((m.m_BrightReg & 7) << 4));
    put(64, ((m.LOG_LED_SPEED_BRIGHT & 1) + 4 * (m.LOG_LED_MODE & 1) + 16 * (m.LOG_LED_EN & 1)) * 8);
    put(65, kb(0, 12));
    put(66, kb(0, 13));
    put(67, (m.CFGA_EN & 1) | ((m.CFGB_EN & 1) << 1) | ((m.CFGC_EN & 1) << 2) | ((m.CFGD_EN & 1) << 3) |
                ((m.BIG_MODE_EN & 1) << 4) | ((m.BIG_MODE_SW_LOC & 1) << 5) | ((m.CFG_LED_TYPE & 1) << 6) |
                ((m.MODE_INDICATOR_EN & 1) << 7));
    for (int k = 0; k < 12; ++k) {
        put(68 + k, kb(1, k));
        put(80 + k, kb(2, k));
        put(96 + k, kb(3, k));
    }
    put(92, kb(1, 12));
    put(93, kb(1, 13));
    put(94, kb(2, 12));
    put(95, kb(2, 13));
    put(108, kb(3, 12));
    put(109, kb(3, 13));
}

// Reserves each bound slot's stream in the data area and fills its
// descriptor: delay unit, step count with the loop flags, consumer usage,
// stream offset, the macro's Y-step byte.
MacroLayout PlanMacroSlots(const MouseApply4th& m) {
    MacroLayout layout;
    for (int p = 0; p < kMouseProfiles; ++p) {
        for (int k = 0; k < kMouseSlots; ++k) {
            const int s = p * kMouseSlots + k;
            if (!IsMacroCode(m.m_KeyCode[p][k]))
                continue;
            int f1 = 0, f2 = 0, f4 = 0; // loop modes 1, 2 and 4 of buttons 0..11
            int n = 0, length = 0, flags = 0;
            LightingSpace lighting;
            const MacroInfo* macro = m.m_Kind[p][k] >= 40 ? m.SlotMacro(p, k) : nullptr;
            if (macro) {
                const MacroStepTable& t = macro->MacData;
                if (k < kMouseButtons) {
                    f2 = t.rptType == 2;
                    f1 = t.rptType == 1;
                    f4 = t.rptType == 4;
                }
                n = CountWithChunks(t, m.m_DelayCap, kDelayUnit);
                length = (2 * (n + 2 * t.numXY + t.numWhl + t.numCpi + t.numMedia) + 2) & 0xFFFF;
                flags = ((t.YStepEn << 7) + t.YStep) & 0xFF;
                lighting = LightingSpaceOf(t);
            }
            layout.macros[s] = macro;
            layout.reserved[s] = length + lighting.stepBytes;
            layout.subBlocks[s] = lighting.subBlockBytes;
            const int offset = layout.dataEnd;
            layout.offset[s] = offset;
            std::uint8_t* d = &layout.descriptors[static_cast<std::size_t>(s) * kMouseDescriptorBytes];
            d[0] = static_cast<std::uint8_t>(kDelayUnit - 1);
            d[1] = static_cast<std::uint8_t>((n & 0x7F) + f2 * 128);
            d[2] = static_cast<std::uint8_t>(m.m_DescParam[s]);
            d[3] = static_cast<std::uint8_t>(m.m_Consumer[p][k] & 0xFF);
            d[4] = static_cast<std::uint8_t>((m.m_Consumer[p][k] >> 8) & 0xFF);
            d[5] = static_cast<std::uint8_t>(offset & 0xFF);
            d[6] = static_cast<std::uint8_t>(((f1 * 2 + f4) << 6) + ((offset >> 8) & 0x3F));
            d[7] = static_cast<std::uint8_t>((n >> 7) & 0x3F);
            d[8] = static_cast<std::uint8_t>(flags);
            d[9] = 0;
            layout.dataEnd += layout.reserved[s] + layout.subBlocks[s];
        }
    }
    return layout;
}

// Bytes 110..157: data end and lighting-block starts, the configuration
// selector, the text switches, the macro colours of the current profile;
// then the descriptor table from 160.
void PutLayoutPointers(RegisterImage& img, const MouseApply4th& m, const MouseLayout& layout, bool wrenfold) {
    const auto put = [&](int address, int value) { PutRegister(img, address, value); };
    const int dataEnd = layout.macros.dataEnd;
    put(110, dataEnd & 0xFF);
    put(111, dataEnd >> 8);
    for (int b = 1; b <= 3; ++b) {
        put(110 + 2 * b, layout.blockStart[b] & 0xFF);
        put(111 + 2 * b, (layout.blockStart[b] >> 8) & 0xFF);
    }
    const int selector = m.CFGB_EN ? 1 : m.CFGC_EN ? 2 : m.CFGD_EN ? 3 : 1;
    put(118, selector | ((m.m_FirstStage == 0 ? 1 : 0) << 4) | ((m.LOG_FOR_CFG_EN & 1) << 6) |
                 ((m.BLedForCfgEn & 1) << 7));
    put(119, 0);
    put(120, 0);
    put(121, layout.blockStart[4] & 0xFF);
    put(122, ((m.STARTUP_LED_EN & 1) << 6) | ((layout.blockStart[4] >> 8) & 0x3F));
    if (!wrenfold && m.DEV_STRING_EN) {
        put(123, 0xA0);
        put(124, ((m.MANU_STRING_EN & 1) << 7) + 15);
        put(125, ((m.DEV_STRING_EN & 1) << 6) + layout.texts.nameCount);
        put(126, layout.texts.makerCount);
    }
    put(127, 2);
    const int p = m.m_CurProfile & 3;
    const auto colour = [&](int k) { return m.m_MacCorIndex[p][k] & 7; };
    put(152, colour(1) + colour(2) * 8 + 64);
    put(153, colour(3) + colour(4) * 8);
    put(154, colour(5) + colour(6) * 8);
    put(155, colour(7) + colour(8) * 8);
    put(156, colour(9) + colour(10) * 8);
    put(157, colour(11));
    const auto& table = layout.macros.descriptors;
    for (std::size_t i = 0; i < table.size(); ++i)
        put(kMouseDescriptorBase + static_cast<int>(i), table[i]);
}

// Each bound macro's stream at its reserved offset; nullopt when a stream
// is malformed or longer than its reservation.
std::optional<std::vector<std::pair<int, std::vector<std::uint8_t>>>>
EncodeStreams(const MouseApply4th& m, const MacroLayout& layout) {
    std::vector<std::pair<int, std::vector<std::uint8_t>>> streams;
    for (int s = 0; s < kSlotCount; ++s) {
        const MacroInfo* macro = layout.macros[s];
        if (!macro)
            continue;
        const MacroStepTable& t = macro->MacData;
        if (t.num == 0 && t.numXY == 0 && t.numWhl == 0 && t.numCpi == 0)
            continue;
        const int subStart = layout.offset[s] + layout.reserved[s];
        StreamResult stream = EncodeStream(t, subStart, m.m_DelayCap, kDelayUnit);
        if (!stream.ok || static_cast<int>(stream.bytes.size()) > layout.reserved[s] ||
            static_cast<int>(stream.subBlocks.size()) > layout.subBlocks[s])
            return std::nullopt;
        streams.emplace_back(layout.offset[s], std::move(stream.bytes));
        if (!stream.subBlocks.empty())
            streams.emplace_back(subStart, std::move(stream.subBlocks));
    }
    return streams;
}

// The four profile blocks and the start-up block, when the device keeps them
// in the data area after the streams; empty otherwise.
std::vector<std::uint8_t> LightingBlocks(const MouseApply4th& m) {
    std::vector<std::uint8_t> blocks;
    if (m.STARTUP_LED_EN != 1 && m.CFG_LED_TYPE != 0)
        return blocks;
    for (const LedBlock& block : m.m_CfgLed)
        AppendBlock(blocks, block);
    AppendBlock(blocks, m.m_BootLed);
    return blocks;
}

void PutBytes(RegisterImage& img, int address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        PutRegister(img, address + static_cast<int>(i), bytes[i]);
}

} // namespace

void MouseApply4th::TakeExtraSlots() {
    for (int p = 0; p < kMouseProfiles; ++p) {
        m_KeyCode[p][12] = m_ExtraC12[p];
        m_KeyCode[p][13] = m_ExtraC13[p];
        m_Kind[p][12] = m_ExtraKind12[p];
        m_Kind[p][13] = m_ExtraKind13[p];
    }
}

MouseImage MouseApply4th::BuildImage() {
    MouseImage result;
    const bool wrenfold = IsWrenfold();

    // Everything that decides whether the image can be built at all (the
    // texts, the streams, the data end) is worked out before a byte is placed.
    const auto texts = PlanTexts(*this, wrenfold);
    if (!texts) {
        result.status = MouseImageStatus::NameTooLong;
        return result;
    }
    SetRegValue(m_LedMode, m_SpeedReg);
    TakeExtraSlots();

    MouseLayout layout;
    layout.texts = *texts;
    // Identity bytes only with the custom-identity flag, and never as zero.
    layout.identity = !wrenfold && m_CustomIdEn != 0 && m_CustomVid != 0 && m_CustomPid != 0;
    layout.macros = PlanMacroSlots(*this);
    layout.blockStart[0] = layout.macros.dataEnd;
    for (int b = 1; b < 5; ++b)
        layout.blockStart[b] = layout.blockStart[b - 1] + BlockCount(m_CfgLed[b - 1]) * 4 + 4;
    const auto streams = EncodeStreams(*this, layout.macros);
    if (!streams) {
        result.status = MouseImageStatus::StreamOverflow;
        return result;
    }
    const std::vector<std::uint8_t> blocks = LightingBlocks(*this);
    if (layout.macros.dataEnd + static_cast<int>(blocks.size()) > kMouseDataLimit) {
        result.status = MouseImageStatus::TooLarge;
        return result;
    }

    RegisterImage& img = result.image;
    PutHeader(img, *this, layout, wrenfold);
    PutLayoutPointers(img, *this, layout, wrenfold);
    for (const auto& [offset, bytes] : *streams)
        PutBytes(img, offset, bytes);
    PutBytes(img, layout.macros.dataEnd, blocks);
    if (!wrenfold) {
        PutRegister(img, kMouseRandomAddress, randomNum & 0xFF);
        PutRegister(img, kMouseRandomAddress + 1, (randomNum >> 8) & 0xFF);
    }
    result.writeEnd = 3970;
    if (layout.identity && (DEV_STRING_EN || MANU_STRING_EN)) {
        PutText(img, kMouseNameAddress, 32, texts->nameBytes, texts->nameCount);
        PutText(img, kMouseMakerAddress, 8, texts->makerBytes, texts->makerCount);
        result.writeEnd = 4040;
    }
    return result;
}
