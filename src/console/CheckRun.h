#pragma once
// One check of a file from a console, over the check session the window
// uses: the file is hashed as the window's job hashes it (the checksum files
// beside it, a second file, the kind of an expected digest computed in the
// same read), then the session says what each source says, and the reads it
// takes run to their end.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TCheckRun {
    std::string File;
    std::optional<std::string> Second;
    // Taken as if it were on the clipboard.
    std::optional<std::string> Expected;
};

struct TCheckOutcome {
    std::string Md5;      // lowercase; empty when the file could not be read
    std::string Failure;  // why not, in the window's words
    std::vector<std::string> Lines;
    bool Judged = false;
    bool Agrees = false;
};

// Runs the check on the main thread, serving what its threads hand to it;
// progress gets what the window would show as the reads go (the percentage,
// the speed), and is told "" at the end.
TCheckOutcome RunCheck(const TCheckRun& run, const std::function<void(const std::string&)>& progress);
