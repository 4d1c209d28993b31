#pragma once
// What each source says of the file, given the digests computed of it: the
// rules of checking, apart from any window. Each gives the lines a TVerdict
// keeps; a source whose digests are of kinds not computed says nothing yet.

#include "CheckSource.h"
#include "ChecksumFiles.h"
#include "DigestText.h"
#include "support.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct TSaying {
    TSource Source;
    std::optional<bool> Agrees;  // none: a remark, or a read under way
    std::string Line;
};

// The digests computed of a file, by kind: MD5 once known, and each SHA kind
// the read computed.
using TComputedDigests = TDigests;
TComputedDigests ComputedDigests(const TFileDat& record);

// What the digests one source gives the file say, under the rules every
// source shares: a digest agrees under the kind whose digest equals it, and
// disagrees only once every kind it may be was computed and none equals it;
// two different digests of the same kinds (the file listed twice) say
// nothing when one of them matches, and disagree when neither does. The
// source agrees when every digest that spoke agrees, and disagrees when any
// one disagrees; it says nothing while none has spoken.
struct TJudgement {
    std::optional<bool> Agrees;
    // Agreeing: the kinds that matched; disagreeing: those tried.
    std::vector<TDigestKind> Kinds;
    // Nothing else spoke, and the file was listed twice differently.
    bool ListedTwice = false;
};
TJudgement JudgeDigests(const std::vector<TFoundDigest>& digests, const TComputedDigests& computed);

// The clipboard's digests for the file: nothing while none has spoken.
std::optional<TSaying> ClipboardSaying(const std::vector<TFoundDigest>& digests, const TComputedDigests& computed);

// The checksum files that name the file: each agrees when every digest it
// gives of a kind computed matches, and says nothing while none is of such
// a kind. A list goes by its name, and by its path when another list of the
// same name speaks too, so that the person sees which one said what; a list
// in a signature's wrapper adds that nobody checked the signature.
std::vector<TSaying> ChecksumFileSayings(const std::vector<TListedDigests>& listed, const TComputedDigests& computed);

// A second file compared with the first byte for byte: the same or not.
TSaying ComparisonSaying(bool same);

// A read under way, or one that ended without its digest, for a source: its
// line says so and judges nothing.
TSaying ReadingSaying(const TSource& source, const std::string& reading, const std::string& state);
