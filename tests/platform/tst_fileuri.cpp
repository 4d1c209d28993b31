// File URIs as a drag carries them, to the file system's bytes: exactly the
// named file or none, whatever the escapes say.

#include "FileUri.h"

#include <gtest/gtest.h>

namespace {

// Runs FileUriPath over a table of URIs, each paired with the exact path bytes expected or with a
// refusal, then gives FileUriListPaths whole lists of lines. A URI in the table stands or falls
// alone, while in a list one bad line refuses the good ones too.
struct UriCase {
    const char* what;
    std::string uri;
    // nullopt expects a refusal, which differs from an empty path.
    std::optional<std::string> path;
};

class FileUriTest : public testing::TestWithParam<UriCase> {};

TEST_P(FileUriTest, DecodesOrRefuses)
{
    EXPECT_EQ(FileUriPath(GetParam().uri), GetParam().path) << GetParam().uri;
}

// Escapes become single bytes: %D1%84%20 gives D1 84 20, the last a space. An escaped NUL refuses
// the URI instead of ending the path at "/tmp/cut.bin".
const UriCase uriCases[] = {
    {"plain", "file:///home/u/a.bin", "/home/u/a.bin"},
    {"one slash", "file:/home/u/a.bin", "/home/u/a.bin"},
    {"localhost", "file://localhost/home/u/a.bin", "/home/u/a.bin"},
    {"localhost in capitals", "FILE://LocalHost/a.bin", "/a.bin"},
    {"spaces and Cyrillic escaped", "file:///tmp/%D1%84%20x.bin", "/tmp/\xD1\x84 x.bin"},
    {"a byte that is not UTF-8 stays that byte", "file:///tmp/caf%E9.bin", "/tmp/caf\xE9.bin"},
    {"escapes in either case", "file:///tmp/caf%e9%2F", "/tmp/caf\xE9/"},
    {"NUL escaped", "file:///tmp/cut.bin%00.txt", std::nullopt},
    {"relative", "file:cut.bin", std::nullopt},
    {"relative with a folder", "file:dir/cut.bin", std::nullopt},
    {"another host", "file://elsewhere.example/tmp/a.bin", std::nullopt},
    {"a host that starts like localhost", "file://localhostile/tmp/a.bin", std::nullopt},
    {"a host and no path", "file://localhost", std::nullopt},
    {"a query", "file:///tmp/a.bin?x=1", std::nullopt},
    {"a fragment", "file:///tmp/a.bin#top", std::nullopt},
    {"an escape cut short", "file:///tmp/a%4", std::nullopt},
    {"an escape that is not hex", "file:///tmp/a%G1", std::nullopt},
    {"a web address", "https://www.rfc-editor.org/rfc/rfc1321", std::nullopt},
    {"no scheme", "/tmp/a.bin", std::nullopt},
    {"empty", "", std::nullopt},
};

// Named by index, since test names can't hold the spaces in what; a row inserted midway renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Uris, FileUriTest, testing::ValuesIn(uriCases),
                         [](const testing::TestParamInfo<UriCase>& info) { return "case" + std::to_string(info.index); });

TEST(FileUriList, TakesEachLineSkipsCommentsAndLineEnds)
{
    const auto paths = FileUriListPaths("# dragged\r\nfile:///a/one.bin\r\nfile:///a/t%C3%A9.bin\r\n");
    // Stops here on a refusal, before the result is dereferenced below.
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (std::vector<std::string>{"/a/one.bin", "/a/t\xC3\xA9.bin"}));
}

TEST(FileUriList, OneLineThatIsNoLocalFileRefusesAll)
{
    EXPECT_FALSE(FileUriListPaths("file:///a/one.bin\nhttps://example.org/x\n"));
    EXPECT_FALSE(FileUriListPaths("file:///a/one.bin\nfile:///a/cut%00\n"));
    // A list naming no file is refused, not returned as an empty vector.
    EXPECT_FALSE(FileUriListPaths("# only a comment\n"));
    EXPECT_FALSE(FileUriListPaths(""));
}

}  // namespace
