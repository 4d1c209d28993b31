// The clipboard's text request over the null toolkit, whose clipboard a test
// fills as another program would: a page may leave only HTML, which the
// request reads as its text, within the same limits as text.

#include "Clipboard.h"
#include "NullClipboard.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

const std::string digest = "9e107d9d372bb6826bd81d3542a419d6";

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
    for (std::size_t i = 0; i < times; ++i)
        all += piece;
    return all;
}

// The request's answer, once it has come.
std::optional<std::string> requestAnswer()
{
    TClipboardTextRequest request;
    std::optional<std::optional<std::string>> answer;
    request.Start([&](const std::optional<std::string>& held) { answer = held; });
    EXPECT_TRUE(WaitUntil([&] { return answer.has_value(); })) << "no answer";
    return answer.value_or(std::nullopt);
}

struct HeldCase {
    const char* name;
    std::optional<std::string> text;
    std::optional<std::string> html;
    std::optional<std::string> answer;
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
    *out << c.name;
}

class NullClipboardRequest : public testing::TestWithParam<HeldCase> {};

TEST_P(NullClipboardRequest, AnswersTheTextOrTheHtmlsText)
{
    const HeldCase& c = GetParam();
    NullSetClipboard(c.text, c.html);
    EXPECT_EQ(requestAnswer(), c.answer);
    // Only read.
    EXPECT_EQ(Clipboard().AsText(), c.text.value_or(""));
}

const HeldCase heldCases[] = {
    {"HtmlAloneDigestInCode", std::nullopt, cat({"<meta charset='utf-8'><code>", digest, "</code>"}), digest},
    {"HtmlAloneTableRow", std::nullopt,
     cat({"<table>\n<tr>\n<td>fox.txt</td>\n<td>&nbsp;", digest, "</td>\n</tr>\n</table>"}),
     cat({"fox.txt\t\xC2\xA0", digest, "\n"})},
    {"HtmlAloneCyrillic", std::nullopt, "<p>\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB &amp; &#x444;</p>",
     "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB & \xD1\x84\n"},
    {"HtmlAloneEmpty", std::nullopt, "", ""},
    {"HtmlAloneOnlyMarkup", std::nullopt, "<!-- nothing --><script>x</script>", ""},
    {"TextBesideHtml", digest, "<b>d41d8cd98f00b204e9800998ecf8427e</b>", digest},
    // Text, however empty, is what the clipboard says.
    {"EmptyTextBesideHtml", "", cat({"<b>", digest, "</b>"}), ""},
    {"TextAlone", digest, std::nullopt, digest},
    {"Nothing", std::nullopt, std::nullopt, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Null, NullClipboardRequest, testing::ValuesIn(heldCases),
                         [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// The HTML's text is cut as text is, at a character's end within the limit;
// and of the HTML no more than its own limit is read: a digest past it is
// not seen.
TEST(NullClipboardRequestLimits, CutsTheHtmlAndItsText)
{
    const std::string shch = "\xD1\x89";  // two bytes
    NullSetClipboard(std::nullopt, cat({"<p>a", repeated(shch, ClipboardReadLimit), "</p>"}));
    EXPECT_EQ(requestAnswer(), cat({"a", repeated(shch, (ClipboardReadLimit - 1) / 2)}));

    // Markup that fills the HTML's limit, in a comment, and then the text:
    // past the limit nothing is read, and a character the limit cuts is
    // left out whole.
    const auto afterComment = [](std::size_t commentSize, std::string_view text) {
        return cat({"<!--", std::string(commentSize - 7, '-'), "-->", text});
    };
    const std::size_t limit = ClipboardHtmlReadLimit;
    const struct {
        std::string html;
        std::string text;
    } cuts[] = {
        {afterComment(limit - digest.size(), digest), digest},
        {afterComment(limit - digest.size() + 1, digest), digest.substr(0, digest.size() - 1)},
        {afterComment(limit - 2, cat({"x", shch})), "x"},
        {afterComment(limit + 1, digest), ""},
    };
    for (const auto& cut : cuts) {
        NullSetClipboard(std::nullopt, cut.html);
        EXPECT_EQ(requestAnswer(), cut.text) << cut.html.size();
    }
}

}  // namespace
