#pragma once
// The digests people copy and lists give: a word of hex digits, the kind of
// digest it is (said by a label, a tag or a name, or only by its length), and
// how it compares with the file's digests. Knows nothing of windows or of the
// clipboard itself.

#include "DigestKind.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TFoundDigest {
    // The kinds it may be: the one a label, a tag or a list's name says;
    // otherwise every kind of its length (KindsOfLength), the likeliest
    // first, for a length alone never tells SHA-512 from BLAKE2b.
    std::vector<TDigestKind> Kinds;
    std::string Hex;  // lowercase
    friend bool operator==(const TFoundDigest&, const TFoundDigest&) = default;
};

// A word of hex digits, in either case, of one of the kinds' lengths; none
// for anything else. With a kind said beside it, the word must be of that
// kind's length.
std::optional<TFoundDigest> DigestOfWord(std::string_view word);
std::optional<TFoundDigest> DigestOfWord(std::string_view word, TDigestKind kind);

// The kind a label names, as tools and pages write it, in any case, with or
// without a hyphen or an underscore: "MD5", "SHA1", "SHA-256", "SHA256",
// "SHA2-256" (OpenSSL 3), "SHA3-256", "SHA3_512", "BLAKE2b", "BLAKE2B-512",
// "BLAKE2b512", "b2". None for anything else, a CRC among them.
std::optional<TDigestKind> DigestKindOfLabel(std::string_view label);

// The digest the text holds, in any of the forms pages and tools print it,
// the text's spaces and line ends around it ignored:
// - alone, in either case;
// - the first word of the first line, as md5sum and sha256sum print a line:
//   "DIGEST  NAME", "DIGEST *NAME", a single space, and "\DIGEST  NAME" for
//   a name the tool had to escape;
// - the BSD tag form "SHA256 (NAME) = DIGEST", whose tag says the kind;
// - the whole text in groups of 2, 4, 8 or 16 digits split by single
//   spaces or colons ("e3b0c442 98fc1c14 ...", "E3:B0:C4:..."), as some
//   pages print long digests;
// - the one word of hex digits of a kind's length among other words, where
//   the text says it is a digest (a label such as "SHA256:" or "sha256:",
//   which also says its kind; "checksum", "hash") or is a table's row (a
//   line with tabs): "The SHA-256 checksum is …", `"sha256": "…"`;
// - spaces of the kinds a page puts around it (no-break, zero-width).
// Anything else holds none: two different digests, or hex digits in prose
// that does not speak of a digest (a commit's hash in a message).
std::optional<TFoundDigest> FindDigest(const std::string& text);

enum class TDigestCheck { dcNone, dcMatch, dcMismatch };

// How a digest found compares with the file's digests: a match under the
// kind whose digest equals it; a mismatch only once every kind it may be
// was computed and none equals it; nothing while a kind it may be is not
// computed yet. Upper and lower case are the same digit.
struct TDigestMatch {
    TDigestCheck Check = TDigestCheck::dcNone;
    std::vector<TDigestKind> Kinds;  // a match: the kind that matched; a mismatch: every kind tried
};
TDigestMatch MatchDigest(const TFoundDigest& found, const TDigests& computed);
// The kinds it may be whose digest is not computed: what a read must still
// compute before it is judged.
std::vector<TDigestKind> MissingKinds(const TFoundDigest& found, const TDigests& computed);
