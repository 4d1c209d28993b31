/*
 * Keeps at most one line per source and works the verdict out from those lines on each call, so
 * there is no stored result to update.
 */
#include "Verdict.h"

#include <algorithm>

void TVerdict::Say(const TSource& source, std::optional<bool> agrees, const std::string& line)
{
    const auto said = std::find_if(m_lines.begin(), m_lines.end(), [&](const Line& l) { return l.source == source; });
    if (said != m_lines.end())
        *said = {source, agrees, line};
    else
        m_lines.push_back({source, agrees, line});
}

void TVerdict::Forget(const TSource& source)
{
    std::erase_if(m_lines, [&](const Line& l) { return l.source == source; });
}

bool TVerdict::Judged() const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [](const Line& l) { return l.agrees.has_value(); });
}

bool TVerdict::Agrees() const
{
    // An empty agrees does not equal false, so remarks are passed over. The result is also false
    // when nothing judged: ask Judged to tell the two apart.
    return Judged() && std::none_of(m_lines.begin(), m_lines.end(), [](const Line& l) { return l.agrees == false; });
}

std::vector<std::string> TVerdict::Lines() const
{
    std::vector<std::string> lines;
    for (const Line& l : m_lines)
        lines.push_back(l.text);
    return lines;
}
