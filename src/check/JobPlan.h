#pragma once
// What a job reads and what it checks the digests against. Settled on the
// worker's thread before the read, because it looks at files, and a slow
// file system may keep anyone who looks waiting: the job, never the window.

#include "ChecksumFiles.h"
#include "LibraryDigest.h"

#include <optional>
#include <string>
#include <vector>

struct TJobPlan {
    std::string Read;                        // the file the job reads
    std::vector<TListedDigests> Listed;      // the checksum files that name it
    std::optional<std::string> CompareWith;  // a second file, compared with it byte for byte in the same read
    std::optional<std::string> NotNamedBy;   // a list given with it that does not name it
    bool OnlyOtherSums = false;              // or names it with CRCs only, which prove nothing

    // The kinds the read computes besides MD5: every kind the lists' digests
    // may be, so that each is judged in the one read.
    std::vector<TDigestKind> Kinds() const;
};

// The plan for one file: it is read and checked against the checksum files
// beside it.
TJobPlan PlanJob(const std::string& file);

// The plan for two files given together. When one is a checksum file that
// names the other, the other is read and checked against it (and against the
// lists beside it), the second taken for the list when each names the other.
// A list that does not name the other file is never compared with it byte
// for byte: the other is read and checked against the lists beside it, and
// the verdict says that the list given does not name it. Otherwise the first
// is read, and the second compared with it as it is.
TJobPlan PlanJob(const std::string& first, const std::string& second);
