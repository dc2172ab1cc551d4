// Compact JSON text (as the JSON library writes it without indent) written
// again indented, exactly as the library writes it with that indent. The
// compact text may come in pieces split anywhere; the indented text goes
// out in blocks, so that neither is ever held whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win/AtomicFile.h"

class CompactJsonIndenter {
public:
    CompactJsonIndenter(int indent, win::ByteSink sink);
    // Only counts the indented text's bytes (nothing is made of it): Feed
    // and Finish give false once the count passes `limit`.
    CompactJsonIndenter(int indent, std::size_t limit);

    // False once the sink refused a block (or the count passed its limit);
    // nothing more is taken then.
    bool Feed(std::string_view compact);
    // Hands over the rest; false when the sink refused a block.
    bool Finish();
    // The bytes of indented text counted or handed over so far.
    std::size_t Size() const { return m_Size; }

private:
    void Append(std::string_view run);
    void Take(char c);
    void Put(char c);
    void Newline(std::size_t level);
    // Hands the block over (the first refusal ends all further output).
    void Flush();

    std::size_t m_Indent;
    win::ByteSink m_Sink;
    // Counting only: the size the count may reach.
    std::optional<std::size_t> m_Limit;
    std::size_t m_Size = 0;
    std::string m_Block;
    std::size_t m_Depth = 0;
    char m_Open = 0; // '{' or '[' whose next character decides whether it is empty
    bool m_InString = false;
    bool m_Escaped = false;
    bool m_Ok = true;
};
