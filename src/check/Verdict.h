#pragma once
// What the sources that name a file say of its digests: the clipboard, the
// checksum files beside it, a second file. Each says one line for the
// label's hint; together they say one verdict, which the mark shows: it
// agrees only when every source that judged agrees, and disagrees when any
// one disagrees.

#include "CheckSource.h"
#include "Sayings.h"

#include <optional>
#include <string>
#include <vector>

class TVerdict {
public:
    void Clear() { m_lines.clear(); }
    // Sets the source's line, replacing what it said before. A line with no
    // judgement is a remark on the source (kept in the hint, not in the
    // verdict).
    void Say(const TSource& source, std::optional<bool> agrees, const std::string& line);
    void Say(const TSaying& saying) { Say(saying.Source, saying.Agrees, saying.Line); }
    void Forget(const TSource& source);

    // Whether any source judged, and then whether all of them agree.
    bool Judged() const;
    bool Agrees() const;
    // The lines, in the order the sources first spoke.
    std::vector<std::string> Lines() const;

private:
    struct Line {
        TSource source;
        std::optional<bool> agrees;
        std::string text;
    };
    std::vector<Line> m_lines;
};
