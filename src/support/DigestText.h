#pragma once
// Finds a digest in a text someone put on the clipboard, to tell them
// whether the file they just hashed is the one they expected. Knows nothing
// of windows or of the clipboard itself.

#include "DigestKind.h"

#include <optional>
#include <string>
#include <string_view>

// The digests download pages publish are told apart by their length: 32,
// 40, 64 and 128 hex digits.

struct TFoundDigest {
    TDigestKind Kind;
    std::string Hex;  // lowercase
    friend bool operator==(const TFoundDigest&, const TFoundDigest&) = default;
};

// A word of hex digits, in either case, of one of the kinds' lengths; none
// for anything else.
std::optional<TFoundDigest> DigestOfWord(std::string_view word);
// The kind whose BSD tag this is: "MD5", "SHA1", "SHA256", "SHA512".
std::optional<TDigestKind> DigestKindOfTag(std::string_view tag);

// The digest the text holds, in any of the forms pages and tools print it,
// the text's spaces and line ends around it ignored:
// - alone, in either case;
// - the first word of the first line, as md5sum and sha256sum print a line:
//   "DIGEST  NAME", "DIGEST *NAME", a single space, and "\DIGEST  NAME" for
//   a name the tool had to escape;
// - the BSD tag form "SHA256 (NAME) = DIGEST" (MD5, SHA1, SHA256, SHA512),
//   whose tag must name the digest's length;
// - the whole text in groups of 2, 4, 8 or 16 digits split by single
//   spaces or colons ("e3b0c442 98fc1c14 ...", "E3:B0:C4:..."), as some
//   pages print long digests.
// Anything else holds none.
std::optional<TFoundDigest> FindDigest(const std::string& text);

enum class TDigestCheck { dcNone, dcMatch, dcMismatch };

// How a digest found compares with the file's digest of a kind: no check
// when the kinds differ or the file's is not known; upper and lower case are
// the same digit.
TDigestCheck CompareDigest(const TFoundDigest& found, TDigestKind kind, const std::string& computed);

// How an MD5 digest on show compares with a text from the clipboard: no
// check when the text holds no MD5 digest.
TDigestCheck CheckDigest(const std::string& shown, const std::string& clipboardText);
