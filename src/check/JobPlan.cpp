#include "JobPlan.h"

#include "SideDigest.h"
#include "SysUtils.h"

#include <algorithm>

std::vector<TDigestKind> TJobPlan::Kinds() const
{
    std::vector<TDigestKind> kinds;
    const auto add = [&kinds](TDigestKind kind) {
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    };
    for (const TListedDigests& list : Listed)
        for (const TFoundDigest& digest : list.Digests)
            for (const TDigestKind kind : digest.Kinds)
                if (IsLibraryKind(kind))
                    add(kind);
    return kinds;
}

TJobPlan PlanJob(const std::string& file)
{
    TJobPlan plan;
    plan.Read = file;
    plan.Listed = ListedDigestsBeside(ExtractFilePath(file), ExtractFileName(file));
    return plan;
}

namespace {

// The plan for the file read, with the other file as one more list of it,
// unless the lists beside it already hold that very file.
TJobPlan CheckedBy(const std::string& read, const std::string& list, TListedDigests&& given)
{
    TJobPlan plan = PlanJob(read);
    const bool beside = ExtractFilePath(list) == ExtractFilePath(read)
                        && std::any_of(plan.Listed.begin(), plan.Listed.end(),
                                       [&given](const TListedDigests& l) { return l.Source == given.Source; });
    if (!beside)
        plan.Listed.insert(plan.Listed.begin(), std::move(given));
    return plan;
}

}  // namespace

TJobPlan PlanJob(const std::string& first, const std::string& second)
{
    // Only a list is read as one: two large downloads are not read through
    // for entries before their job.
    const bool firstIsList = IsChecksumList(first);
    const bool secondIsList = IsChecksumList(second);
    TGivenList secondSays;
    TGivenList firstSays;
    if (secondIsList) {
        secondSays = ReadGivenList(second, first);
        if (secondSays.Listed)
            return CheckedBy(first, second, std::move(*secondSays.Listed));
    }
    if (firstIsList) {
        firstSays = ReadGivenList(first, second);
        if (firstSays.Listed)
            return CheckedBy(second, first, std::move(*firstSays.Listed));
    }
    if (firstIsList != secondIsList) {
        TJobPlan plan = PlanJob(firstIsList ? second : first);
        plan.NotNamedBy = firstIsList ? first : second;
        plan.OnlyOtherSums = (firstIsList ? firstSays : secondSays).OnlyOtherSums;
        return plan;
    }
    TJobPlan plan = PlanJob(first);
    plan.CompareWith = second;
    return plan;
}
