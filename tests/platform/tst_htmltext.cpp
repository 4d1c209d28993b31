// A clipboard's HTML as the text it shows, the way a digest copied from a
// page arrives when the browser left no plain text: the markup dropped, rows
// kept as lines and their cells apart, references decoded, and any input,
// cut anywhere, read within its bounds. And the HTML of a Windows "HTML
// Format" block, whatever its offsets say.

#include "HtmlText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string digest = "9e107d9d372bb6826bd81d3542a419d6";
const std::string nbsp = "\xC2\xA0";
const std::string grin = "\xF0\x9F\x98\x80";
const std::string replacement = "\xEF\xBF\xBD";

// Pieces joined, for cases built around the digest.
std::string cat(std::initializer_list<std::string_view> pieces)
{
    std::string all;
    for (const std::string_view piece : pieces)
        all += piece;
    return all;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string all;
    all.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        all += piece;
    return all;
}

struct HtmlCase {
    const char* name;
    std::string html;
    std::string text;
};

void PrintTo(const HtmlCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextOfHtmlTest : public testing::TestWithParam<HtmlCase> {};

TEST_P(TextOfHtmlTest, GivesTheTextThePageShows)
{
    EXPECT_EQ(TextOfHtml(GetParam().html), GetParam().text) << GetParam().html;
}

const HtmlCase htmlCases[] = {
    {"Empty", "", ""},
    {"PlainTextStaysAsItIs", "no markup at all", "no markup at all"},
    {"DigestInCode", cat({"<code>", digest, "</code>"}), digest},
    // As a browser copies an element: a charset tag first, styles inline,
    // a '>' inside a quoted value.
    {"DigestInStyledCode",
     cat({"<meta charset='utf-8'><code style=\"font-family: ui-monospace, 'a>b'; color: rgb(31, 35, 40);\" "
          "data-x='say \"hi\"'>",
          digest, "</code>"}),
     digest},
    {"TableRow", cat({"<table><tr><td>fox.txt</td><td><code>", digest, "</code></td></tr></table>"}),
     cat({"fox.txt\t", digest, "\n"})},
    // Laid out on lines of their own in the page's source: the blanks
    // between the rows and cells, and at the cells' edges, are no text.
    {"TableRowsLaidOut",
     cat({"<table>\n  <tbody>\n    <tr>\n      <th>File</th>\n      <th>MD5</th>\n    </tr>\n    <tr>\n"
          "      <td>\n        fox.txt\n      </td>\n      <td> <code>",
          digest, "</code> </td>\n    </tr>\n  </tbody>\n</table>\n"}),
     cat({"File\tMD5\nfox.txt\t", digest, "\n"})},
    {"TableCellsAndRowsLeftOpen", cat({"<table><tr><td>fox.txt<td>", digest, "<tr><td>a<td>b</table>"}),
     cat({"fox.txt\t", digest, "\na\tb\n"})},
    {"RowWithoutItsTable", cat({"<td>fox.txt</td><td>", digest, "</td></tr>"}), cat({"fox.txt\t", digest, "\n"})},
    {"NbspAroundTheDigest", cat({"MD5:&nbsp;", digest, "&nbsp;"}), cat({"MD5:", nbsp, digest, nbsp})},
    {"NamedReferences", "a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39; &apos;f&apos; &AMP;&LT;&GT;&QUOT;",
     "a & b <c> \"d\" 'e' 'f' &<>\""},
    {"NumericReferences", "&#1092;&#x444;&#X444;&#128512;&#x1f600;&#65B&#x41;",
     cat({"\xD1\x84\xD1\x84\xD1\x84", grin, grin, "AB", "A"})},
    {"ReferencesToNoCharacter", "&#0;|&#xD800;|&#x110000;|&#99999999999999999999999;",
     cat({replacement, "|", replacement, "|", replacement, "|", replacement})},
    {"NotReferences", "&copy; &amp &# &#x; &; & &averyverylongname;", "&copy; &amp &# &#x; &; & &averyverylongname;"},
    {"Comments", cat({"<!-- d41d8cd98f00b204e9800998ecf8427e -->", digest, "<!---->.<!-->.<!-- a -- b -->"}),
     cat({digest, ".."})},
    {"CommentLeftOpen", cat({digest, "<!-- d41d8cd98f00b204e9800998ecf8427e"}), digest},
    {"ScriptAndStyle",
     cat({"<script>var s = \"</p><b>d41d8cd98f00b204e9800998ecf8427e</b>\";</script><style>code{x:1}</style>", digest,
          "<SCRIPT type=x>a</scripts></SCRIPT >"}),
     digest},
    {"ScriptLeftOpen", cat({digest, "<script>d41d8cd98f00b204e9800998ecf8427e"}), digest},
    {"DeclarationsAndInstructions", cat({"<!DOCTYPE html><?xml version=\"1.0\"?>", digest}), digest},
    {"LineBreaks", "a<br>b<BR/>c<br />d</p>e</div>f<li>g</li>h<hr>i</br>j</h2>k", "a\nb\nc\nd\ne\nfg\nh\ni\nj\nk"},
    // The markup's own spaces and line ends are the text's.
    {"BlanksStay", "<p>  a \n b\t </p>\r\n<p>c</p>", "  a \n b\t \n\r\nc\n"},
    {"TagCutOffAtTheEnd", cat({digest, "</code"}), digest},
    {"QuotedValueLeftOpen", cat({digest, "<a href=\"x>y", "never shown"}), digest},
    {"LessThanThatStartsNoTag", "a < b > c, 1<2, <<b>>, < /p>", "a < b > c, 1<2, <>, < /p>"},
    {"EndTagOfNothing", "a</>b</ x>c", "abc"},
    {"CyrillicPassesThrough", "<b>\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB</b>", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB"},
    {"BytesThatAreNotUtf8StayThoseBytes", "<i>\xFF\xFE</i>", "\xFF\xFE"},
    {"FragmentMarkers",
     cat({"<html><body>\r\n<!--StartFragment--><code>", digest, "</code><!--EndFragment-->\r\n</body></html>"}),
     cat({"\r\n", digest, "\r\n"})},
};

INSTANTIATE_TEST_SUITE_P(Html, TextOfHtmlTest, testing::ValuesIn(htmlCases),
                         [](const testing::TestParamInfo<HtmlCase>& info) { return std::string(info.param.name); });

// Markup cut anywhere, as a read's limit cuts it: every prefix of a page's
// copy is read within its bounds (its own buffer of exactly its size, which
// the sanitized build watches) and never gives more than it was given.
TEST(TextOfHtmlBounds, EveryPrefixIsReadWithinItsEnd)
{
    const std::string page =
        cat({"<html><body><!--StartFragment--><table><tr><td class='a>b' data=\"x\">fox.txt</td><td><code>", digest,
             "</code>&nbsp;&#x1F600;&#1092;&amp;&lt;&#</td></tr></table><script>x</script><style>y</style>"
             "<p>a<br/>b</p><!-- c --><!DOCTYPE html>&#99999999;<b"});
    for (std::size_t size = 0; size <= page.size(); ++size) {
        const std::vector<char> prefix(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(size));
        const std::string text = TextOfHtml(std::string_view(prefix.data(), prefix.size()));
        EXPECT_LE(text.size(), size) << page.substr(0, size);
    }
    // The whole of it, for what the prefixes lead to.
    EXPECT_EQ(TextOfHtml(page), cat({"fox.txt\t", digest, nbsp, grin, "\xD1\x84&<&#\na\nb\n", replacement}));
}

// Input that would make a careless reader go back over it again and again
// gives its text in one pass: each case is long enough that a reader taking
// quadratic time would not end within the suite's time.
struct JunkCase {
    const char* name;
    std::string html;
    std::string text;
};

void PrintTo(const JunkCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextOfHtmlJunk : public testing::TestWithParam<JunkCase> {};

TEST_P(TextOfHtmlJunk, IsReadInOnePass)
{
    EXPECT_EQ(TextOfHtml(GetParam().html), GetParam().text);
}

constexpr std::size_t junkTimes = 200000;

const JunkCase junkCases[] = {
    {"LessThans", repeated("<", junkTimes), repeated("<", junkTimes)},
    {"Ampersands", repeated("&#", junkTimes), repeated("&#", junkTimes)},
    {"NamesWithoutSemicolons", repeated("&amp", junkTimes), repeated("&amp", junkTimes)},
    {"CommentsOpened", cat({"<!--", repeated("<!-", junkTimes)}), ""},
    {"ScriptEndsAlmost", cat({"<script>", repeated("</scrip", junkTimes), "</script>x"}), "x"},
    {"EqualsSignsInATag", cat({"<a", repeated(" b='>' =", junkTimes), ">x"}), "x"},
    {"CellsOpened", repeated("<td>", junkTimes), ""},
    {"DigitsWithoutEnd", cat({"&#", repeated("9", junkTimes)}), replacement},
};

INSTANTIATE_TEST_SUITE_P(Html, TextOfHtmlJunk, testing::ValuesIn(junkCases),
                         [](const testing::TestParamInfo<JunkCase>& info) { return std::string(info.param.name); });

// ---- The Windows "HTML Format" block ----------------------------------------

// A header's offset, ten digits as browsers write it.
std::string offset(std::size_t value)
{
    const std::string digits = std::to_string(value);
    std::string number(digits.size() < 10 ? 10 - digits.size() : 0, '0');
    number += digits;
    return number;
}

// A block as browsers write it: a header of ten-digit offsets, then the
// page's HTML around the copied fragment.
std::string clipboardBlock(std::string_view lineEnd, std::string_view before, std::string_view fragment,
                           std::string_view after)
{
    const auto header = [&](std::size_t startHtml, std::size_t endHtml, std::size_t startFragment,
                            std::size_t endFragment) {
        return cat({"Version:0.9", lineEnd, "StartHTML:", offset(startHtml), lineEnd, "EndHTML:", offset(endHtml),
                    lineEnd, "StartFragment:", offset(startFragment), lineEnd, "EndFragment:", offset(endFragment),
                    lineEnd, "SourceURL:https://example.org/a:b", lineEnd});
    };
    const std::size_t start = header(0, 0, 0, 0).size();
    return cat({header(start, start + before.size() + fragment.size() + after.size(), start + before.size(),
                       start + before.size() + fragment.size()),
                before, fragment, after});
}

// The block with one header line's value replaced.
std::string withValue(std::string block, std::string_view name, std::string_view value)
{
    const std::size_t at = block.find(cat({name, ":"})) + name.size() + 1;
    const std::size_t end = block.find_first_of("\r\n", at);
    block.replace(at, end - at, value);
    return block;
}

std::string valueOf(const std::string& block, std::string_view name)
{
    const std::size_t at = block.find(cat({name, ":"})) + name.size() + 1;
    return block.substr(at, block.find_first_of("\r\n", at) - at);
}


const std::string before = "<html><body>\xD0\xA1\xD1\x83\xD0\xBC\xD0\xBC\xD1\x8B <!--StartFragment-->";
const std::string fragment = cat({"<code>", digest, "</code>"});
const std::string after = "<!--EndFragment--> \xD0\xB5\xD1\x89\xD1\x91</body></html>";
const std::string whole = cat({before, fragment, after});
const std::string block = clipboardBlock("\r\n", before, fragment, after);

struct BlockCase {
    const char* name;
    std::string block;
    std::string html;
};

void PrintTo(const BlockCase& c, std::ostream* out)
{
    *out << c.name;
}

class HtmlOfClipboardBlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(HtmlOfClipboardBlockTest, TakesTheFragmentOrTheWholeHtml)
{
    EXPECT_EQ(HtmlOfClipboardBlock(GetParam().block), GetParam().html);
}

const BlockCase blockCases[] = {
    // Byte offsets: the Cyrillic before the fragment is two bytes a letter.
    {"Fragment", block, fragment},
    {"FragmentAfterLineFeeds", clipboardBlock("\n", before, fragment, after), fragment},
    {"FragmentAfterCarriageReturns", clipboardBlock("\r", before, fragment, after), fragment},
    {"FragmentThenTheBlocksZero", cat({block, std::string(1, '\0'), "<b>junk</b>"}), fragment},
    {"EmptyFragment", withValue(block, "EndFragment", valueOf(block, "StartFragment")), ""},
    {"FragmentEndPastTheBlock", withValue(block, "EndFragment", "0000009999"), whole},
    {"FragmentEndPastTheZero", withValue(cat({block, std::string(1, '\0'), "0123456789"}), "EndFragment",
                                         std::to_string(block.size() + 5)),
     whole},
    {"FragmentBackwards", withValue(block, "EndFragment", "0000000001"), whole},
    {"FragmentInTheHeader", withValue(block, "StartFragment", "0000000000"), whole},
    {"FragmentNone", withValue(block, "StartFragment", "-1"), whole},
    {"FragmentNotANumber", withValue(block, "EndFragment", "12ab"), whole},
    {"FragmentTooLargeForAnyNumber", withValue(block, "EndFragment", "99999999999999999999999999999999"), whole},
    {"FragmentMissing", withValue(withValue(block, "StartFragment", ""), "EndFragment", ""), whole},
    {"NothingRight",
     withValue(withValue(withValue(block, "StartHTML", "x"), "EndFragment", "-1"), "EndHTML", "99999999999999"),
     whole},
    {"NoHeader", whole, whole},
    {"OnlyAHeader", "Version:0.9\r\nStartHTML:-1\r\n", ""},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Blocks, HtmlOfClipboardBlockTest, testing::ValuesIn(blockCases),
                         [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// Where the fragment's offsets are bad, the whole HTML is what StartHTML
// and EndHTML give, when they are good: not what lies beside it.
TEST(HtmlOfClipboardBlock, FallsBackToTheHtmlItsOffsetsGive)
{
    const std::string outside = "<p>outside</p>";
    const std::string framed =
        withValue(clipboardBlock("\r\n", cat({outside, before}), fragment, cat({after, outside})), "EndFragment", "-1");
    const std::size_t start = framed.find(before);
    const std::string html = withValue(withValue(framed, "StartHTML", offset(start)), "EndHTML",
                                       offset(start + whole.size()));
    EXPECT_EQ(HtmlOfClipboardBlock(html), whole);
    // Offsets of the HTML that are bad as well: all that follows the header.
    EXPECT_EQ(HtmlOfClipboardBlock(withValue(html, "EndHTML", offset(start - 1))), cat({outside, whole, outside}));
    // As text: the fragment alone, or the page around it.
    EXPECT_EQ(TextOfHtml(HtmlOfClipboardBlock(block)), digest);
    EXPECT_EQ(TextOfHtml(HtmlOfClipboardBlock(withValue(block, "EndFragment", "-1"))),
              cat({"\xD0\xA1\xD1\x83\xD0\xBC\xD0\xBC\xD1\x8B ", digest, " \xD0\xB5\xD1\x89\xD1\x91"}));
}

}  // namespace
