// The mouse's register image: header (0..157), macro descriptors of the 56
// key slots (160..719), macro streams and lighting blocks from 1024, the
// random number at 3968 and, when enabled, the device name and maker text
// from 4000.
#include <algorithm>
#include <optional>
#include <string>

#include "core/Edition.h"
#include "mouse/MouseApply4th.h"
#include "mouse/MouseImageLayout.h"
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

namespace mi = mouseimage;

constexpr int kSlotCount = kMouseProfiles * kMouseSlots;
constexpr int kDelayUnit = 1;
static_assert(mi::kSlots == kSlotCount && mi::kDescriptors == kMouseDescriptorBase &&
              mi::kDescriptorBytes == kMouseDescriptorBytes);
static_assert(mi::kRandom.address == kMouseRandomAddress && mi::kDeviceName.address == kMouseNameAddress &&
              mi::kMakerText.address == kMouseMakerAddress);

// The device texts as the image carries them.
struct TextLayout {
    std::string nameBytes;
    std::string makerBytes;
    int nameCount = 32; // bytes of the name field in use, its zero included
    int makerCount = 8;
};

// One key slot's descriptor: its step count with the loop flags, consumer
// usage, stream offset and the macro's flag byte. All zero for a slot that
// is no macro or consumer key.
struct SlotDescriptor {
    bool used = false;
    int steps = 0;
    int loop2 = 0;
    int loopModes = 0; // loop mode 1 in bit 1, loop mode 4 in bit 0
    int parameter = 0;
    int consumer = 0;
    int offset = 0;
    int flags = 0;
};

// Where the macro streams go: each bound slot's descriptor, its stream's
// offset and reserved length, in slot order from the start of the data area.
struct MacroLayout {
    std::array<SlotDescriptor, kSlotCount> descriptors{};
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
    LightingRegisters lighting;      // derived from the lighting mode and speed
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

// Device key code and function kind of slot k of profile p: slots 12 and 13
// take theirs from the extra-slot fields.
int SlotCode(const MouseApply4th& m, int p, int k) {
    if (k == 12)
        return m.m_ExtraC12[p];
    if (k == 13)
        return m.m_ExtraC13[p];
    return m.m_KeyCode[p][k];
}

int SlotKind(const MouseApply4th& m, int p, int k) {
    if (k == 12)
        return m.m_ExtraKind12[p];
    if (k == 13)
        return m.m_ExtraKind13[p];
    return m.m_Kind[p][k];
}

// Key byte of slot k of profile p: flags A and B over the device key code.
int KeyByte(const MouseApply4th& m, int p, int k) {
    if (k == 12)
        return (m.m_ExtraA12[p] * 32 + m.m_ExtraB12[p] * 64 + m.m_ExtraC12[p]) & 0xFF;
    if (k == 13)
        return (m.m_ExtraA13[p] * 32 + m.m_ExtraB13[p] * 64 + m.m_ExtraC13[p]) & 0xFF;
    return (m.m_FlagA[p][k] * 32 + m.m_FlagB[p][k] * 64 + m.m_KeyCode[p][k]) & 0xFF;
}

// Header fields of 0..109: identity, key bytes of the four profiles, DPI
// levels, fire rate, lighting registers and colours, device switches.
void PutHeader(FieldWriter& w, const MouseApply4th& m, const MouseLayout& layout, bool wrenfold) {
    if (!wrenfold)
        w.Set(mi::kMagic, 0x5A);
    w.Set(mi::kProfileMarker, 3);
    w.Set(mi::kCurrentProfile, m.m_CurProfile & 3);
    if (layout.identity) {
        w.Set(mi::kIdentityMarker, 0xA5);
        w.Set(mi::kCustomPid, m.m_CustomPid);
        w.Set(mi::kCustomVid, m.m_CustomVid);
    }
    if (!wrenfold) {
        w.Set(mi::kPorModeA, m.POR_MODEA_EN);
        w.Set(mi::kSenAng, m.SEN_ANG);
    }
    for (const mi::KeyRun& run : mi::kKeyRuns)
        for (int i = 0; i < run.field.count; ++i)
            w.Set(run.field, KeyByte(m, run.profile, run.firstSlot + i), i);
    for (int i = 0; i < mi::kReserved17.count; ++i)
        w.Set(mi::kReserved17, 0, i);
    int codeBit4 = 0;
    int dpiMask = 0;
    for (int i = 0; i < kMouseDpiLevels; ++i) {
        codeBit4 |= ((m.m_DpiCode[i] >> 4) & 1) << i;
        if (m.m_DpiEn[i] != 0)
            dpiMask |= 1 << i;
        w.Set(i % 2 == 0 ? mi::kDpiCodeEven : mi::kDpiCodeOdd, m.m_DpiCode[i], i / 2);
    }
    w.Set(mi::kDpiCodeBit4, codeBit4);
    w.Set(mi::kDpiLedType, m.DPI_K4K5DPI_LED_TYPE);
    w.Set(mi::kCurrentDpi, m.m_CurDpi);
    w.Set(mi::kLholdLedOnOff, m.DPI_LHOLD_LED_ONOFF_EN);
    w.Set(mi::kLedStyleChange, m.DPI_K4K5DPI_LED_STYLE_CHG_EN);
    w.Set(mi::kLholdCfgChange, m.DPI_LHOLD_CFG_CHG_EN);
    w.Set(mi::kLholdLedModeChange, m.DPI_LHOLD_LED_MODE_CHG_EN);
    w.Set(mi::kDpiEnableMask, dpiMask);
    w.Set(mi::kFire, m.m_FireValue / 8);
    const LightingRegisters& lighting = layout.lighting;
    w.Set(mi::kLedSpeed, lighting.speedOr7 == 7 ? 7 : m.m_SpeedReg);
    w.Set(mi::kMode12, lighting.mode12);
    w.Set(mi::kLedMode, lighting.modeReg);
    w.Set(mi::kLedOn28, 1);
    w.Set(mi::kLedColourMask, m.m_LedColMask);
    w.Set(mi::kLedOn29, 1);
    w.Set(mi::kPollingCode, m.m_RateCode);
    w.Set(mi::kReserved31, 0);
    for (int i = 0; i < 18; ++i) {
        w.Set(mi::kLedNibbles, m.m_LedCol[i / 3][i % 3], i);
        w.Set(mi::kDpiNibbles, m.m_DpiCol[i / 3][i % 3], i);
    }
    w.Set(mi::kLedModeSwitch, m.LED_MODE_SW_EN);
    w.Set(mi::kLogLedDpi, m.LOG_LED_DPI_EN);
    w.Set(mi::kLedModeBit3, lighting.modeReg >> 3);
    for (int i = 0; i < mi::kReserved52.count; ++i)
        w.Set(mi::kReserved52, 0, i);
    w.Set(mi::kLedCount, m.LED_NUM - 1);
    w.Set(mi::kDirection, m.m_Direction);
    w.Set(mi::kSymmetry, m.m_Symmetry);
    w.Set(mi::kColour6Red, m.m_LedCol[6][0]);
    w.Set(mi::kColour6Green, m.m_LedCol[6][1]);
    w.Set(mi::kColour6Blue, m.m_LedCol[6][2]);
    w.Set(mi::kBrightness, m.m_BrightReg);
    w.Set(mi::kLogLedSpeedBright, m.LOG_LED_SPEED_BRIGHT);
    w.Set(mi::kLogLedMode, m.LOG_LED_MODE);
    w.Set(mi::kLogLed, m.LOG_LED_EN);
    w.Set(mi::kCfgA, m.CFGA_EN);
    w.Set(mi::kCfgB, m.CFGB_EN != 0 ? 1 : 0); // set when not 0, as the selector reads them
    w.Set(mi::kCfgC, m.CFGC_EN != 0 ? 1 : 0);
    w.Set(mi::kCfgD, m.CFGD_EN != 0 ? 1 : 0);
    w.Set(mi::kBigMode, m.BIG_MODE_EN);
    w.Set(mi::kBigModeSwitch, m.BIG_MODE_SW_LOC);
    w.Set(mi::kCfgLedType, m.CFG_LED_TYPE);
    w.Set(mi::kModeIndicator, m.MODE_INDICATOR_EN);
}

// Reserves each bound slot's stream in the data area and fills its
// descriptor: delay unit, step count with the loop flags, consumer usage,
// stream offset, the macro's Y-step byte.
MacroLayout PlanMacroSlots(const MouseApply4th& m) {
    MacroLayout layout;
    for (int p = 0; p < kMouseProfiles; ++p) {
        for (int k = 0; k < kMouseSlots; ++k) {
            const int s = p * kMouseSlots + k;
            if (!IsMacroCode(SlotCode(m, p, k)))
                continue;
            int f1 = 0, f2 = 0, f4 = 0; // loop modes 1, 2 and 4 of buttons 0..11
            int n = 0, length = 0, flags = 0;
            LightingSpace lighting;
            const int kind = SlotKind(m, p, k);
            const MacroInfo* macro = kind >= 40 ? m.SlotMacro(p, k, kind) : nullptr;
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
            layout.descriptors[s] = SlotDescriptor{.used = true,
                                                   .steps = n,
                                                   .loop2 = f2,
                                                   .loopModes = f1 * 2 + f4,
                                                   .parameter = m.m_DescParam[s],
                                                   .consumer = m.m_Consumer[p][k],
                                                   .offset = offset,
                                                   .flags = flags};
            layout.dataEnd += layout.reserved[s] + layout.subBlocks[s];
        }
    }
    return layout;
}

// The descriptor table from 160: one descriptor per slot, zeros for the
// slots that are no macro or consumer key.
void PutDescriptors(FieldWriter& w, const MacroLayout& layout) {
    for (int s = 0; s < kSlotCount; ++s) {
        const SlotDescriptor& d = layout.descriptors[s];
        w.Set(mi::kDescDelayUnit, d.used ? kDelayUnit - 1 : 0, s);
        w.Set(mi::kSteps, d.steps, s);
        w.Set(mi::kLoop2, d.loop2, s);
        w.Set(mi::kParameter, d.parameter, s);
        w.Set(mi::kConsumer, d.consumer, s);
        w.Set(mi::kStreamOffset, d.offset, s);
        w.Set(mi::kLoopModes, d.loopModes, s);
        w.Set(mi::kStepsHigh, d.steps >> 7, s);
        w.Set(mi::kMacroFlags, d.flags, s);
        w.Set(mi::kDescriptorReserved, 0, s);
    }
}

// Header fields of 110..157: data end and lighting-block starts, the
// configuration selector, the text switches, the macro colours of the
// current profile.
void PutLayoutPointers(FieldWriter& w, const MouseApply4th& m, const MouseLayout& layout, bool wrenfold) {
    w.Set(mi::kDataEnd, layout.macros.dataEnd);
    for (int b = 1; b <= 3; ++b)
        w.Set(mi::kBlockStarts, layout.blockStart[b], b - 1);
    w.Set(mi::kSelector, m.CFGB_EN ? 1 : m.CFGC_EN ? 2 : m.CFGD_EN ? 3 : 1);
    w.Set(mi::kFirstStageOff, m.m_FirstStage == 0 ? 1 : 0);
    w.Set(mi::kLogForCfg, m.LOG_FOR_CFG_EN);
    w.Set(mi::kBLedForCfg, m.BLedForCfgEn);
    for (int i = 0; i < mi::kReserved119.count; ++i)
        w.Set(mi::kReserved119, 0, i);
    w.Set(mi::kStartupBlock, layout.blockStart[4]);
    w.Set(mi::kStartupLed, m.STARTUP_LED_EN);
    if (!wrenfold && m.DEV_STRING_EN) {
        w.Set(mi::kTextMarker, 0xA0);
        w.Set(mi::kTextCode, 15);
        w.Set(mi::kManuString, m.MANU_STRING_EN);
        w.Set(mi::kNameCount, layout.texts.nameCount);
        w.Set(mi::kDevString, m.DEV_STRING_EN);
        w.Set(mi::kMakerCount, layout.texts.makerCount);
    }
    w.Set(mi::kVersion, 2);
    const int p = m.m_CurProfile & 3;
    for (int k = 1; k <= 11; ++k)
        w.Set(k % 2 == 1 ? mi::kMacroColourOdd : mi::kMacroColourEven, m.m_MacCorIndex[p][k], (k - 1) / 2);
    w.Set(mi::kMacroColourMarker, 1);
}

// Device text as bytes of a fixed field: its bytes up to count - 1, zeros after.
void PutText(FieldWriter& w, const RegisterField& field, const std::string& bytes, int count) {
    for (int i = 0; i < field.count; ++i) {
        const int v =
            (i < count - 1 && i < static_cast<int>(bytes.size())) ? static_cast<std::uint8_t>(bytes[i]) : 0;
        w.Set(field, v, i);
    }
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

MouseImage MouseApply4th::BuildImage() const {
    MouseImage result;
    const bool wrenfold = !Edition().fullMouseImageHeader;

    // Everything that decides whether the image can be built at all (the
    // texts, the streams, the data end) is worked out before a byte is placed.
    const auto texts = PlanTexts(*this, wrenfold);
    if (!texts) {
        result.status = MouseImageStatus::NameTooLong;
        return result;
    }

    MouseLayout layout;
    layout.texts = *texts;
    layout.lighting = DerivedLightingRegisters({m_LedModeReg, m_Mode12, m_SpeedOr7}, m_LedMode, m_SpeedReg);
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
    FieldWriter header(mi::HeaderLayout(), 0);
    PutHeader(header, *this, layout, wrenfold);
    PutLayoutPointers(header, *this, layout, wrenfold);
    PutDescriptors(header, layout.macros);
    header.PutInto(img);
    for (const auto& [offset, bytes] : *streams)
        PutBytes(img, offset, bytes);
    PutBytes(img, layout.macros.dataEnd, blocks);
    FieldWriter tail(mi::TailLayout(), 0);
    if (!wrenfold)
        tail.Set(mi::kRandom, randomNum);
    result.writeEnd = 3970;
    if (layout.identity && (DEV_STRING_EN || MANU_STRING_EN)) {
        PutText(tail, mi::kDeviceName, texts->nameBytes, texts->nameCount);
        PutText(tail, mi::kMakerText, texts->makerBytes, texts->makerCount);
        result.writeEnd = 4040;
    }
    tail.PutInto(img);
    return result;
}
