/*
 * Parses the text once, at construction, so that each later question about a file is answered from
 * the stored result.
 */
#include "ClipboardText.h"

#include "TextNormal.h"

#include <algorithm>

TClipboardText::TClipboardText(std::string text) : m_text(std::move(text))
{
    m_list = ParseChecksumFile(m_text);
    std::erase_if(m_list.Entries, [](const TChecksumEntry& entry) { return entry.Name.empty(); });
    // With nameless entries dropped, an empty list means free text.
    if (m_list.Entries.empty())
        m_alone = FindDigest(m_text);
}

std::vector<TFoundDigest> TClipboardText::DigestsFor(const std::string& fileName) const
{
    if (!m_list.Entries.empty())
        return ::DigestsFor(m_list, TFileNaming{fileName, fileName, ComposedText});
    if (m_alone)
        return {*m_alone};
    return {};
}
