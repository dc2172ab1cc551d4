/*
 * Backs the JSON limits with a one-pass bracket counter that refuses text nesting too deeply
 * before the parser runs, the refusal messages, and a stream buffer that caps printed output.
 * BoundedText points an ostream that throws on failure at that buffer, so the first write past the
 * cap stops the printer and the partial text is dropped.
 */
#include "platform/win/JsonParse.h"

#include <new>
#include <streambuf>

namespace win::jsonlimits {

namespace {

// Collects what is written up to a limit; a write past it fails, and the
// stream, told to throw on failure, stops the printer there.
class BoundedBuffer : public std::streambuf {
public:
    explicit BoundedBuffer(std::size_t maxBytes) : maxBytes_(maxBytes) {}
    std::string& text() { return text_; }
    bool overflowed() const { return overflowed_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        const auto n = static_cast<std::size_t>(count);
        // A write that would cross the limit is refused whole, not cut. Example: with a limit of
        // 10 bytes and 8 held, a 3-byte write makes 11, which is more than 10, so nothing is
        // appended and 0 is returned.
        if (text_.size() + n > maxBytes_) {
            overflowed_ = true;
            // A short count makes the ostream set badbit, which throws because of the exceptions
            // mask set in BoundedText.
            return 0;
        }
        text_.append(bytes, n);
        return count;
    }
    int_type overflow(int_type c) override {
        // EOF here is not a character to store, so it is answered as success without writing.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        // Single-character puts go through the same limit check as block writes.
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    std::size_t maxBytes_;
    std::string text_;
    bool overflowed_ = false;
};

} // namespace

std::string TooLargeMessage(std::size_t size) {
    return "JSON text of " + std::to_string(size) + " bytes is larger than the limit of " +
           std::to_string(kMaxJsonBytes) + " bytes";
}

bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character, a quote included
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The limit check comes before the increment. At depth 64, the next opening bracket
            // would start a 65th level, so the text is refused there without scanning further.
            if (depth >= kMaxJsonDepth)
                return true;
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Closing brackets at depth 0 are ignored, so depth never drops below zero.
            --depth;
        }
    }
    return false;
}

std::string TooDeepMessage() {
    return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

std::optional<std::string> BoundedText(std::size_t maxBytes, const std::function<void(std::ostream&)>& write,
                                       std::string* error) {
    BoundedBuffer buffer(maxBytes);
    std::ostream out(&buffer);
    // Failures become exceptions, so a refused write stops the printer at once instead of letting
    // it run on against a failed stream.
    out.exceptions(std::ios::badbit | std::ios::failbit);
    try {
        write(out);
        // The collected text is moved out rather than copied.
        return std::move(buffer.text());
    } catch (const std::ios_base::failure&) {
        // overflowed tells the limit apart from any other stream failure.
        if (error)
            *error = buffer.overflowed() ? "the JSON text would be larger than the limit of " +
                                               std::to_string(maxBytes) + " bytes"
                                         : std::string("the JSON text could not be written");
    } catch (const nlohmann::json::exception& e) {
        // Errors raised by the JSON library while printing, such as text that is not UTF-8, end up
        // here.
        if (error)
            *error = e.what();
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "not enough memory for the JSON text";
    }
    return std::nullopt;
}

} // namespace win::jsonlimits
