#include "Sayings.h"

#include "CheckTexts.h"

#include <algorithm>

namespace {

std::string computedOf(const TComputedDigests& computed, TDigestKind kind)
{
    const auto found = computed.find(kind);
    return found == computed.end() ? std::string() : found->second;
}

}  // namespace

TComputedDigests ComputedDigests(const TFileDat& record)
{
    // A kind the system's library failed to compute is left empty by the
    // read: not computed.
    TComputedDigests computed;
    for (const auto& [kind, hex] : record.ShaDigests)
        if (!hex.empty())
            computed[kind] = hex;
    if (!record.MD5Str.empty())
        computed[TDigestKind::dkMd5] = record.MD5Str;
    return computed;
}

std::optional<TSaying> ClipboardSaying(const TFoundDigest& found, const TComputedDigests& computed)
{
    const TDigestCheck check = CompareDigest(found, found.Kind, computedOf(computed, found.Kind));
    if (check == TDigestCheck::dcNone)
        return std::nullopt;
    const bool agrees = check == TDigestCheck::dcMatch;
    return TSaying{TSource::Clipboard(), agrees, ClipboardLine(found.Kind, agrees)};
}

std::vector<TSaying> ChecksumFileSayings(const std::vector<TListedDigests>& listed, const TComputedDigests& computed)
{
    std::vector<TSaying> sayings;
    for (const TListedDigests& list : listed) {
        const bool namesake = std::any_of(listed.begin(), listed.end(), [&](const TListedDigests& other) {
            return other.Source == list.Source && other.Path != list.Path;
        });
        const std::string& named = namesake ? list.Path : list.Source;
        std::optional<bool> agrees;
        for (const TFoundDigest& digest : list.Digests) {
            const TDigestCheck check = CompareDigest(digest, digest.Kind, computedOf(computed, digest.Kind));
            if (check != TDigestCheck::dcNone)
                agrees = agrees.value_or(true) && check == TDigestCheck::dcMatch;
        }
        if (!agrees)
            continue;
        sayings.push_back({TSource::ChecksumFile(list.Path), agrees, ChecksumFileLine(named, *agrees)});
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
