#pragma once
// The job record that the main window fills and the hashing worker completes.

#include "DigestText.h"

#include <map>
#include <string>

struct TFileDat {
    std::string FileName;  // the chosen file's name, without its folder (file-system bytes)
    std::string FilePath;  // its folder, normally ending with the path delimiter
    std::string MD5Str;    // the digest as 32 lowercase hex digits; empty until done
    // The SHA digests computed in the same read, in lowercase hex, by kind;
    // empty when none was asked for, or until done.
    std::map<TDigestKind, std::string> OtherDigests;
};
