/*
 * Turns a byte stream, handed over in chunks of any size, into UTF-8. The first bytes settle the
 * encoding once; later calls go straight to copying, or to joining byte pairs into UTF-16 units.
 * Chunks must come in stream order through one object, since a split mark, half a unit or an
 * unpaired high surrogate waits in its members for the next call.
 */
#include "ListText.h"

#include "Utf8.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;

}  // namespace

std::string TListText::Decode(std::string_view bytes)
{
    std::string input = m_pending + std::string(bytes);
    m_pending.clear();
    std::string_view rest(input);
    if (m_encoding == TEncoding::Unknown) {
        // Three bytes tell every mark apart; fewer, and more may follow.
        if (rest.size() < 3 && rest == std::string_view("\xEF\xBB\xBF").substr(0, rest.size())) {
            // An empty first chunk also ends here and leaves the encoding open.
            m_pending = std::string(rest);
            return {};
        }
        if (rest.size() < 2 && !rest.empty() && (rest[0] == '\xFF' || rest[0] == '\xFE')) {
            m_pending = std::string(rest);
            return {};
        }
        if (rest.substr(0, 3) == "\xEF\xBB\xBF") {
            m_encoding = TEncoding::Utf8;
            rest.remove_prefix(3);
        } else if (rest.substr(0, 2) == "\xFF\xFE") {
            m_encoding = TEncoding::Utf16Le;
            rest.remove_prefix(2);
        } else if (rest.substr(0, 2) == "\xFE\xFF") {
            m_encoding = TEncoding::Utf16Be;
            rest.remove_prefix(2);
        } else if (!rest.empty()) {
            // With no mark the text counts as UTF-8, and these bytes stay in the output.
            m_encoding = TEncoding::Utf8;
        }
    }
    if (m_encoding == TEncoding::Utf8 || m_encoding == TEncoding::Unknown)
        return std::string(rest);

    std::string out;
    out.reserve(rest.size() / 2);
    std::size_t i = 0;
    for (; i + 1 < rest.size(); i += 2) {
        const auto a = static_cast<unsigned char>(rest[i]);
        const auto b = static_cast<unsigned char>(rest[i + 1]);
        const char32_t unit = m_encoding == TEncoding::Utf16Le ? (b << 8 | a) : (a << 8 | b);
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (m_highSurrogate)
                AppendUtf8(out, Replacement);
            m_highSurrogate = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000) {
            // Each half carries ten bits: D83D then DE00 make 0x10000 + 0xF400 + 0x200 = U+1F600.
            // A low half with no high one before it becomes U+FFFD.
            AppendUtf8(out, m_highSurrogate ? 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00) : Replacement);
            m_highSurrogate = 0;
            continue;
        }
        if (m_highSurrogate) {
            AppendUtf8(out, Replacement);
            m_highSurrogate = 0;
        }
        AppendUtf8(out, unit);
    }
    // An odd last byte is kept as the first half of the next unit.
    m_pending = std::string(rest.substr(i));
    return out;
}
