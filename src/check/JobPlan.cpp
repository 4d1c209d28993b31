#include "JobPlan.h"

#include "SideDigest.h"
#include "SysUtils.h"

#include <algorithm>

std::vector<TShaAlgorithm> TJobPlan::Algorithms() const
{
    std::vector<TShaAlgorithm> algorithms;
    const auto add = [&algorithms](TShaAlgorithm algorithm) {
        if (std::find(algorithms.begin(), algorithms.end(), algorithm) == algorithms.end())
            algorithms.push_back(algorithm);
    };
    for (const TListedDigests& list : Listed)
        for (const TFoundDigest& digest : list.Digests)
            if (const auto algorithm = ShaAlgorithmOf(digest.Kind))
                add(*algorithm);
    return algorithms;
}

TJobPlan PlanJob(const std::string& file)
{
    return {file, ListedDigestsBeside(ExtractFilePath(file), ExtractFileName(file)), std::nullopt};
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
    if (auto listed = ListedDigestsIn(second, ExtractFileName(first)))
        return CheckedBy(first, second, std::move(*listed));
    if (auto listed = ListedDigestsIn(first, ExtractFileName(second)))
        return CheckedBy(second, first, std::move(*listed));
    TJobPlan plan = PlanJob(first);
    plan.CompareWith = second;
    return plan;
}
