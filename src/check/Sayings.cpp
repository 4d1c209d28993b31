/*
 * Turns the digests that sources give for a file into lines with an optional judgement.
 * ComputedDigests gathers what the read produced into a map by kind; JudgeDigests compares one
 * source's digests with that map, and the clipboard and checksum-file functions both build their
 * lines on its result, so the two follow the same rules. The functions keep no state, so they can
 * be asked again whenever another digest becomes known.
 */
#include "Sayings.h"

#include "CheckTexts.h"

#include <algorithm>

TComputedDigests ComputedDigests(const TFileDat& record)
{
    // A kind the system's library failed to compute is left empty by the
    // read: not computed.
    TComputedDigests computed;
    for (const auto& [kind, hex] : record.OtherDigests)
        if (!hex.empty())
            computed[kind] = hex;
    if (!record.MD5Str.empty())
        computed[TDigestKind::dkMd5] = record.MD5Str;
    return computed;
}

// Works in two stages: the loop gathers digests of equal Kinds into groups and notes what each
// group says, then the end weighs the groups. A matching digest of kind MD5 beside a mismatching
// one of kind SHA-256 gives Agrees = false, with Kinds holding SHA-256 alone.
TJudgement JudgeDigests(const std::vector<TFoundDigest>& digests, const TComputedDigests& computed)
{
    TJudgement judged;
    std::vector<TDigestKind> matched;
    std::vector<TDigestKind> tried;
    bool disagrees = false;
    std::vector<bool> seen(digests.size(), false);
    for (std::size_t i = 0; i < digests.size(); ++i) {
        if (seen[i])
            continue;
        // The digests given of the same kinds: one, or the file listed twice.
        std::vector<TDigestMatch> group;
        // Starting at i keeps the group from being empty, which the front() calls and the
        // all-mismatch test below rely on.
        for (std::size_t j = i; j < digests.size(); ++j)
            if (!seen[j] && digests[j].Kinds == digests[i].Kinds) {
                seen[j] = true;
                group.push_back(MatchDigest(digests[j], computed));
            }
        const auto count = [&group](TDigestCheck check) {
            return std::count_if(group.begin(), group.end(), [check](const TDigestMatch& m) { return m.Check == check; });
        };
        // A group with neither count, as when its kinds are not computed, passes all three
        // branches and stays silent.
        const auto matches = count(TDigestCheck::dcMatch);
        const auto mismatches = count(TDigestCheck::dcMismatch);
        if (group.size() == 1 && matches == 1) {
            matched.push_back(group.front().Kinds.front());
        } else if (mismatches == static_cast<std::ptrdiff_t>(group.size())) {
            disagrees = true;
            for (const TDigestKind kind : group.front().Kinds)
                if (std::find(tried.begin(), tried.end(), kind) == tried.end())
                    tried.push_back(kind);
        } else if (matches > 0) {
            judged.ListedTwice = true;
        }
    }
    // A disagreement outweighs any match. Either outcome clears ListedTwice, so a file listed
    // twice is reported only when no other group spoke.
    if (disagrees) {
        judged.Agrees = false;
        judged.Kinds = tried;
        judged.ListedTwice = false;
    } else if (!matched.empty()) {
        judged.Agrees = true;
        judged.Kinds = matched;
        judged.ListedTwice = false;
    }
    return judged;
}

std::optional<TSaying> ClipboardSaying(const std::vector<TFoundDigest>& digests, const TComputedDigests& computed)
{
    const TJudgement judged = JudgeDigests(digests, computed);
    if (judged.ListedTwice)
        return TSaying{TSource::Clipboard(), std::nullopt, ListedTwiceLine(ClipboardPlace)};
    // Tests whether there is a judgement, not which one: a disagreement holds false and still gets
    // its line.
    if (!judged.Agrees)
        return std::nullopt;
    return TSaying{TSource::Clipboard(), judged.Agrees, AgreementLine(judged.Kinds, *judged.Agrees, ClipboardName)};
}

std::vector<TSaying> ChecksumFileSayings(const std::vector<TListedDigests>& listed, const TComputedDigests& computed)
{
    std::vector<TSaying> sayings;
    for (const TListedDigests& list : listed) {
        // Paths are compared too, so a list is not its own namesake.
        const bool namesake = std::any_of(listed.begin(), listed.end(), [&](const TListedDigests& other) {
            return other.Source == list.Source && other.Path != list.Path;
        });
        const std::string& named = namesake ? list.Path : list.Source;
        const TJudgement judged = JudgeDigests(list.Digests, computed);
        const TSource source = TSource::ChecksumFile(list.Path);
        if (judged.ListedTwice)
            sayings.push_back({source, std::nullopt, ListedTwiceLine(named)});
        else if (judged.Agrees)
            sayings.push_back({source, judged.Agrees, AgreementLine(judged.Kinds, *judged.Agrees, named)});
        else
            continue;
        // Whoever could write the file beside the download could write its
        // list too; only its signature would say otherwise.
        if (list.Signed)
            sayings.push_back({TSource::ChecksumSignature(list.Path), std::nullopt, UncheckedSignatureLine(named)});
    }
    return sayings;
}

TSaying ComparisonSaying(bool same)
{
    return {TSource::SecondFile(), same, ComparisonLine(same)};
}

TSaying ReadingSaying(const TSource& source, const std::string& reading, const std::string& state)
{
    return {source, std::nullopt, ReadingLine(reading, state)};
}
