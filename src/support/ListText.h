#pragma once
// The bytes of a text file as UTF-8, decoded as they come: UTF-8 as it is
// (its byte-order mark dropped), UTF-16 in either byte order after its
// byte-order mark, as Windows tools save lists. What is not a character
// becomes U+FFFD.

#include <string>
#include <string_view>

class TListText {
public:
    // The UTF-8 of these bytes, following those fed before.
    std::string Decode(std::string_view bytes);

private:
    enum class TEncoding { Unknown, Utf8, Utf16Le, Utf16Be };
    TEncoding m_encoding = TEncoding::Unknown;
    std::string m_pending;       // bytes of a mark or a code unit not yet whole
    char32_t m_highSurrogate = 0;
};
