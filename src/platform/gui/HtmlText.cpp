// HTML read in one pass, with no tree: what a copy holds is a fragment, often
// cut short by the read's limit, and all that matters of its structure is
// where a line ends and where a row's cells meet. Every step moves forward
// through the input, so junk costs no more than a page.

#include "HtmlText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace {

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

constexpr bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerName)
{
    return text.size() == lowerName.size()
           && std::equal(text.begin(), text.end(), lowerName.begin(), [](char a, char b) { return lower(a) == b; });
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character reference at text[at] ('&'): its character appended and the
// length of the reference, or nothing when it is none of those decoded (the
// '&' then stands for itself).
std::optional<std::size_t> decodeReference(std::string_view text, std::size_t at, std::string& out)
{
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        const std::size_t digitsStart = i;
        // Saturated past the last code point: any longer run of digits
        // names no character either, and is read once.
        char32_t code = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            int digit = -1;
            if (isDigit(c))
                digit = c - '0';
            else if (hex && lower(c) >= 'a' && lower(c) <= 'f')
                digit = lower(c) - 'a' + 10;
            if (digit < 0)
                break;
            code = std::min<char32_t>(code * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
        }
        if (i == digitsStart)
            return std::nullopt;
        // As a browser reads it, the semicolon may be missing.
        if (i < text.size() && text[i] == ';')
            ++i;
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        appendUtf8(out, code);
        return i - at;
    }
    // The few named ones a page puts around a digest or in a file's name.
    struct Named {
        std::string_view name;
        std::string_view text;
    };
    static constexpr std::array<Named, 10> named{{{"amp", "&"},
                                                  {"AMP", "&"},
                                                  {"lt", "<"},
                                                  {"LT", "<"},
                                                  {"gt", ">"},
                                                  {"GT", ">"},
                                                  {"quot", "\""},
                                                  {"QUOT", "\""},
                                                  {"apos", "'"},
                                                  {"nbsp", "\xC2\xA0"}}};
    const std::size_t nameStart = i;
    while (i < text.size() && i - nameStart < 8 && isLetter(text[i]))
        ++i;
    if (i >= text.size() || text[i] != ';')
        return std::nullopt;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    for (const Named& entry : named) {
        if (entry.name == name) {
            out += entry.text;
            return i + 1 - at;
        }
    }
    return std::nullopt;
}

void appendDecoded(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            if (const std::optional<std::size_t> length = decodeReference(text, i, out)) {
                i += *length;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
}

enum class TagRole {
    Other,
    Break,         // a line break where it stands: <br>, <hr>
    BlockEnd,      // a line break where it ends: </p>, </div>, </li>
    Row,           // <tr>
    Cell,          // <td>, <th>
    Table,         // the table's other sections: no text of their own
    RawText,       // <script>, <style>: their contents are no text
};

TagRole roleOf(std::string_view name, bool closing)
{
    // Where a browser ends a line: a digest in a block of its own must not
    // run into the next block's words.
    static constexpr std::array<std::string_view, 22> blocks{
        "p",  "div", "li",      "h1",      "h2",     "h3",     "h4",  "h5",    "h6",   "pre",     "blockquote",
        "dt", "dd",  "section", "article", "header", "footer", "nav", "aside", "main", "address", "caption"};
    static constexpr std::array<std::string_view, 6> tableSections{"table", "thead", "tbody",
                                                                   "tfoot", "colgroup", "col"};
    if (equalsIgnoringCase(name, "br") || (!closing && equalsIgnoringCase(name, "hr")))
        return TagRole::Break;
    if (equalsIgnoringCase(name, "tr"))
        return TagRole::Row;
    if (equalsIgnoringCase(name, "td") || equalsIgnoringCase(name, "th"))
        return TagRole::Cell;
    if (!closing && (equalsIgnoringCase(name, "script") || equalsIgnoringCase(name, "style")))
        return TagRole::RawText;
    for (const std::string_view section : tableSections)
        if (equalsIgnoringCase(name, section))
            return TagRole::Table;
    if (closing)
        for (const std::string_view block : blocks)
            if (equalsIgnoringCase(name, block))
                return TagRole::BlockEnd;
    return TagRole::Other;
}

class HtmlReader {
public:
    explicit HtmlReader(std::string_view html) : m_html(html) { m_out.reserve(html.size()); }

    std::string Read()
    {
        std::size_t i = 0;
        while (i < m_html.size()) {
            const std::size_t markup = nextMarkup(i);
            text(m_html.substr(i, markup - i));
            i = markup < m_html.size() ? skipMarkup(markup) : markup;
        }
        // Blanks after the last table's edge are no cell's; a tab after the
        // last cell of a row left open separates nothing.
        if (!m_atTableEdge)
            m_out += m_blanks;
        return std::move(m_out);
    }

private:
    // Where the next tag, comment or declaration starts: a '<' before a
    // letter, '/', '!' or '?'. Any other '<' is text.
    std::size_t nextMarkup(std::size_t from) const
    {
        for (std::size_t i = m_html.find('<', from); i != std::string_view::npos; i = m_html.find('<', i + 1)) {
            if (i + 1 < m_html.size()) {
                const char c = m_html[i + 1];
                if (isLetter(c) || c == '/' || c == '!' || c == '?')
                    return i;
            }
        }
        return m_html.size();
    }

    // Past the markup at m_html[at] ('<'); what it means for the text done.
    // Markup cut off by the input's end runs to it.
    std::size_t skipMarkup(std::size_t at)
    {
        const std::size_t end = m_html.size();
        if (m_html.compare(at, 4, "<!--") == 0) {
            // From the dashes themselves, so that "<!-->" ends at once.
            const std::size_t close = m_html.find("-->", at + 2);
            return close == std::string_view::npos ? end : close + 3;
        }
        if (m_html[at + 1] == '!' || m_html[at + 1] == '?') {
            const std::size_t close = m_html.find('>', at);
            return close == std::string_view::npos ? end : close + 1;
        }
        const bool closing = m_html[at + 1] == '/';
        std::size_t i = at + (closing ? 2 : 1);
        const std::size_t nameStart = i;
        while (i < end && !isBlank(m_html[i]) && m_html[i] != '/' && m_html[i] != '>')
            ++i;
        const std::string_view name = m_html.substr(nameStart, i - nameStart);
        const std::size_t after = skipAttributes(i);
        const TagRole role = roleOf(name, closing);
        tag(role, closing);
        if (role == TagRole::RawText)
            return skipRawText(after, equalsIgnoringCase(name, "script") ? "script" : "style");
        return after;
    }

    // Past the '>' that ends the tag whose attributes start at from; a '>'
    // in a quoted value ends nothing.
    std::size_t skipAttributes(std::size_t from) const
    {
        const std::size_t end = m_html.size();
        std::size_t i = from;
        while (i < end && m_html[i] != '>') {
            if (m_html[i] != '=') {
                ++i;
                continue;
            }
            ++i;
            while (i < end && isBlank(m_html[i]))
                ++i;
            if (i < end && (m_html[i] == '"' || m_html[i] == '\'')) {
                const std::size_t close = m_html.find(m_html[i], i + 1);
                i = close == std::string_view::npos ? end : close + 1;
            }
        }
        return i < end ? i + 1 : end;
    }

    // To the end tag of a <script> or <style> whose contents start at from:
    // "</" and the same name (lowerName, in any case), then a blank, '/',
    // '>' or the input's end. A "</p>" in a script's string ends nothing.
    std::size_t skipRawText(std::size_t from, std::string_view lowerName) const
    {
        for (std::size_t i = m_html.find("</", from); i != std::string_view::npos; i = m_html.find("</", i + 2)) {
            const std::size_t after = i + 2 + lowerName.size();
            if (after > m_html.size() || !equalsIgnoringCase(m_html.substr(i + 2, lowerName.size()), lowerName))
                continue;
            if (after == m_html.size() || isBlank(m_html[after]) || m_html[after] == '/' || m_html[after] == '>')
                return i;  // read next as an end tag
        }
        return m_html.size();
    }

    void tag(TagRole role, bool closing)
    {
        switch (role) {
        case TagRole::Other:
        case TagRole::RawText:
            return;
        case TagRole::Break:
        case TagRole::BlockEnd:
            write("\n");
            return;
        case TagRole::Cell:
            if (closing || m_cellOpen)
                m_cellEnded = true;
            m_cellOpen = !closing;
            break;
        case TagRole::Row:
        case TagRole::Table:
            // A row ends at its end tag, and where the next row or another
            // section of the table starts without one (HTML lets it out). Its
            // last cell's tab would separate nothing.
            m_blanks.clear();
            m_cellEnded = false;
            if ((role == TagRole::Row && closing) || m_rowOpen)
                write("\n");
            m_rowOpen = role == TagRole::Row && !closing;
            m_cellOpen = false;
            break;
        }
        // Blanks between a table's sections, and at a cell's edges, are no
        // cell's text: a browser shows none, and they would break a row.
        m_blanks.clear();
        m_atTableEdge = true;
    }

    void text(std::string_view run)
    {
        if (m_atTableEdge) {
            std::size_t lead = 0;
            while (lead < run.size() && isBlank(run[lead]))
                ++lead;
            run.remove_prefix(lead);
        }
        std::size_t core = run.size();
        while (core > 0 && isBlank(run[core - 1]))
            --core;
        if (core > 0)
            write(run.substr(0, core));
        // The trailing blanks wait for what follows: written before more
        // text, dropped at a table's edge.
        m_blanks.append(run.substr(core));
    }

    void write(std::string_view text)
    {
        if (m_cellEnded)
            m_out += '\t';
        m_out += m_blanks;
        m_blanks.clear();
        m_cellEnded = false;
        appendDecoded(m_out, text);
        m_atTableEdge = false;
    }

    std::string_view m_html;
    std::string m_out;
    std::string m_blanks;        // written before the next text, if any
    bool m_atTableEdge = false;  // no text since a table's tag
    bool m_rowOpen = false;
    bool m_cellOpen = false;
    bool m_cellEnded = false;    // a tab goes before the row's next text
};

// A header value: a byte offset, at most limit; nothing for a negative one
// (the format's "none"), for one past the limit or for anything else.
std::optional<std::size_t> offsetValue(std::string_view value, std::size_t limit)
{
    while (!value.empty() && isBlank(value.back()))
        value.remove_suffix(1);
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    if (value.empty())
        return std::nullopt;
    std::size_t offset = 0;
    for (const char c : value) {
        if (!isDigit(c))
            return std::nullopt;
        offset = offset * 10 + static_cast<std::size_t>(c - '0');
        if (offset > limit)
            return std::nullopt;
    }
    return offset;
}

}  // namespace

std::string TextOfHtml(std::string_view html)
{
    return HtmlReader(html).Read();
}

std::string_view HtmlOfClipboardBlock(std::string_view block)
{
    // The format is text: a block that the system made larger than asked
    // ends at its zero.
    block = block.substr(0, std::min(block.find('\0'), block.size()));
    std::optional<std::size_t> startHtml, endHtml, startFragment, endFragment;
    std::size_t headerEnd = 0;
    for (;;) {
        std::size_t nameEnd = headerEnd;
        while (nameEnd < block.size() && isLetter(block[nameEnd]))
            ++nameEnd;
        if (nameEnd == headerEnd || nameEnd >= block.size() || block[nameEnd] != ':')
            break;
        std::size_t lineEnd = nameEnd;
        while (lineEnd < block.size() && block[lineEnd] != '\r' && block[lineEnd] != '\n')
            ++lineEnd;
        const std::string_view name = block.substr(headerEnd, nameEnd - headerEnd);
        const std::optional<std::size_t> value =
            offsetValue(block.substr(nameEnd + 1, lineEnd - nameEnd - 1), block.size());
        if (name == "StartHTML")
            startHtml = value;
        else if (name == "EndHTML")
            endHtml = value;
        else if (name == "StartFragment")
            startFragment = value;
        else if (name == "EndFragment")
            endFragment = value;
        headerEnd = lineEnd;
        if (headerEnd < block.size() && block[headerEnd] == '\r')
            ++headerEnd;
        if (headerEnd < block.size() && block[headerEnd] == '\n')
            ++headerEnd;
    }
    const auto within = [&](const std::optional<std::size_t>& start, const std::optional<std::size_t>& end) {
        return start && end && headerEnd <= *start && *start <= *end;
    };
    if (within(startFragment, endFragment))
        return block.substr(*startFragment, *endFragment - *startFragment);
    if (within(startHtml, endHtml))
        return block.substr(*startHtml, *endHtml - *startHtml);
    return block.substr(headerEnd);
}
