// The text decoder, its alphabet, the encoder beside it, the About window's
// stored texts and the quorvel-encode tool.

#include "AboutTexts.h"
#include "Cp1251.h"
#include "CodeCript.h"
#include "CodeCriptEncoder.h"

#include "ReferenceText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#ifdef QUORVEL_ENCODE_TOOL
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;

// Characters of our alphabet, given by their positions (values).
std::string at(std::initializer_list<int> positions)
{
    std::string out;
    for (const int p : positions)
        out += CodeAlphabet[static_cast<std::size_t>(p)];
    return out;
}

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

const std::string Nul(1, '\0');

// A standard Base64 text (RFC 4648 alphabet) rewritten over our alphabet: the
// same values, so it must decode to the same bytes. '=' stays as it is.
std::string fromStandard(const std::string& standard)
{
    static const std::string Std = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (const char c : standard)
        out += c == '=' ? '=' : CodeAlphabet[Std.find(c)];
    return out;
}

// Bytes as C escapes, so that a failure shows what differs.
std::string escaped(const std::string& text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

}  // namespace

TEST(CodeCript, AlphabetHasSixtyFourDistinctCharacters)
{
    EXPECT_EQ(CodeAlphabet.size(), std::size_t(64));
    const std::set<char> distinct(CodeAlphabet.begin(), CodeAlphabet.end());
    EXPECT_EQ(distinct.size(), std::size_t(64));
    EXPECT_FALSE(distinct.contains('='));
    EXPECT_FALSE(distinct.contains('\0'));
    // Printable ASCII, and neither quote nor backslash: stored forms can be
    // pasted into a string literal or a URL-ish context as they are.
    for (const char c : CodeAlphabet)
        EXPECT_TRUE(c > ' ' && c < 0x7F && c != '"' && c != '\\' && c != '\'') << "unsafe character " << int(c);
}

// Expected bytes worked out from the decoding rules by hand. For a group
// c0 c1 c2 c3 with values s0..s3:
//   byte 1 = s0*4 + s1/16, byte 2 = (s1%16)*16 + s2/4, byte 3 = (s2%4)*64 + s3,
// each taken modulo 256, with C++'s truncating / and %. Values 19 22 5 46 give
// 19*4+22/16 = 77 'M', (22%16)*16+5/4 = 6*16+1 = 97 'a', (5%4)*64+46 = 110 'n'.
// For a value of -1 the sign of % vanishes modulo 256 (-16 and 15*16 agree),
// so it is the truncating division (-1/16 = 0, -1/4 = 0) that the rows with
// characters outside the alphabet pin down.
struct DecodeCase {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<DecodeCase> decodeCases()
{
    const std::string man = at({19, 22, 5, 46});
    return {
        {"Empty", "", ""},
        {"OneCharacter", at({19}), ""},
        {"ThreeCharacters", at({19, 22, 5}), ""},
        {"ThreeCharactersPadded", at({19}) + "==", ""},
        {"OneGroup", man, "Man"},
        {"FiveCharactersLastOneIgnored", man + at({19}), "Man"},
        {"SevenCharactersLastThreeIgnored", man + at({19, 22, 5}), "Man"},

        {"NulBetweenGroups", man + Nul + man, "Man"},
        // 6 characters before the NUL: one group, the second is cut short.
        {"NulInsideAGroup", man + at({19, 22}) + Nul + at({5, 46}), "Man"},
        {"NulFirst", Nul + man, ""},

        {"PaddingInTheFourthPlace", at({19, 22, 5}) + "=", "Ma"},
        {"PaddingInTheThirdAndFourthPlaces", at({19, 22}) + "==", "M"},
        // c2 '=': s2 = 0, no second byte; c3 is data: third byte (0%4)*64 + 46 = 46 '.'.
        {"PaddingInTheThirdPlaceOnly", at({19, 22}) + "=" + at({46}), bytes({77, 46})},
        // Padding is judged per group: a padded group does not end the text.
        {"PaddedGroupInTheMiddle", at({19, 22}) + "==" + man, "MMan"},

        // '=' first: s0 = -1; -1*4 + 22/16 = -3 -> 253; then 97, 110 as usual.
        {"EqualsInTheFirstPlace", std::string("=") + at({22, 5, 46}), bytes({0xFD, 'a', 'n'})},
        // '=' second: s1 = -1; 19*4 + (-1/16 = 0) = 76 'L'; (-1%16 = -1)*16 + 5/4 = -15 -> 241.
        {"EqualsInTheSecondPlace", at({19}) + "=" + at({5, 46}), bytes({'L', 0xF1, 'n'})},
        // s0 = s1 = -1, c2 and c3 padding: -4 + 0 = -4 -> 252, nothing more.
        {"FourEquals", "====", bytes({0xFC})},
        // s0 = s1 = -1: -4 -> 252; (-1)*16 + 5/4 = -15 -> 241; (5%4)*64 + 46 = 110.
        {"EqualsInTheFirstTwoPlaces", std::string("==") + at({5, 46}), bytes({0xFC, 0xF1, 'n'})},

        // '+' is not in our alphabet, s2 = -1: 77; 6*16 + (-1/4 = 0) = 96 '`';
        // (-1%4 = -1)*64 + 46 = -18 -> 238.
        {"OutsideTheAlphabetThirdPlace", at({19, 22}) + "+" + at({46}), bytes({77, 96, 0xEE})},
        // A byte above 0x7F (a negative char here) must not be used as an index:
        // s3 = -1; (5%4)*64 - 1 = 63 '?'.
        {"Byte0xC0FourthPlace", at({19, 22, 5}) + "\xC0", bytes({77, 97, 63})},
        // All four -1: -4 -> 252; -16 + 0 = -16 -> 240; -64 - 1 = -65 -> 191.
        {"OutsideTheAlphabetAllFour", "+/ .", bytes({0xFC, 0xF0, 0xBF})},
        // s0 = -1, s1 = s2 = s3 = 63: -4 + 3 = -1 -> 255; 15*16 + 15 = 255; 3*64 + 63 = 255.
        {"OutsideTheAlphabetFirstPlace", std::string("/") + at({63, 63, 63}), bytes({255, 255, 255})},
        // 63*4 + 3 = 255; 15*16 + 15 = 255; 3*64 + 63 = 255: no value runs past a byte.
        {"HighestValues", at({63, 63, 63, 63}), bytes({255, 255, 255})},

        {"GroupOfZeroBytes", at({0, 0, 0, 0}), bytes({0, 0, 0})},
        // 19*4 + 16/16 = 77; (16%16)*16 + 0/4 = 0; 0*64 + 46 = 46.
        {"ZeroByteInTheMiddle", at({19, 16, 0, 46}) + man, bytes({77, 0, 46, 'M', 'a', 'n'})},

        // RFC 4648 section 10 test vectors, and one using the values 62 and 63.
        {"Rfc4648_f", fromStandard("Zg=="), "f"},
        {"Rfc4648_fo", fromStandard("Zm8="), "fo"},
        {"Rfc4648_foo", fromStandard("Zm9v"), "foo"},
        {"Rfc4648_foob", fromStandard("Zm9vYg=="), "foob"},
        {"Rfc4648_fooba", fromStandard("Zm9vYmE="), "fooba"},
        {"Rfc4648_foobar", fromStandard("Zm9vYmFy"), "foobar"},
        {"Standard62And63", fromStandard("+/8="), bytes({0xFB, 0xFF})},
    };
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, AsTheRulesSay)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(escaped(DecodeString(c.input)), escaped(c.expected));
}

INSTANTIATE_TEST_SUITE_P(CodeCript, Decode, ::testing::ValuesIn(decodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every length from 0 to 300 (so all three ends of the last group: no padding,
// one '=', two) with random bytes, zero bytes included. The reference for the
// encoder is the system's own Base64, rewritten over our alphabet.
TEST(CodeCript, EncoderIsStandardBase64OverOurAlphabet)
{
    const std::uint32_t seed = 4648;
    std::mt19937 random(seed);
    for (int length = 0; length <= 300; ++length) {
        SCOPED_TRACE(::testing::Message() << "length " << length << ", seed " << seed);
        std::string plain(static_cast<std::size_t>(length), '\0');
        for (char& c : plain)
            c = static_cast<char>(random() % 256);
        const std::string encoded = EncodeString(plain);
        EXPECT_EQ(encoded, fromStandard(ReferenceBase64(plain)));
        EXPECT_EQ(DecodeString(encoded), plain);
    }
}

// Decoded, each stored text is its plain text in Windows-1251 (converted here
// by the system's own tables), one byte per character. Its stored form is the
// encoder's own: whole groups, padding only at the end.
struct StoredCase {
    const char* name;
    const char* stored;
    const char* plainUtf8;
};

void PrintTo(const StoredCase& c, std::ostream* out)
{
    *out << c.name;
}

const StoredCase storedCases[] = {
    {"ProductName", AboutTexts::ProdName, "Quorvel"},
    {"InformationLineA", AboutTexts::InfoLineA, "Подсчёт контрольной суммы MD5 для любого файла."},
    {"InformationLineB", AboutTexts::InfoLineB, "© 2026 Talvane Team"},
    {"HomePage", AboutTexts::WebTarget, "https://talvane.example/quorvel/"},
    {"EmailTarget", AboutTexts::EmailTarget, "mailto:feedback@talvane.example?subject=Quorvel"},
    {"DonationPage", AboutTexts::DonateTarget, "https://talvane.example/donate/"},
};

class StoredTexts : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredTexts, DecodeToTheirWindows1251Text)
{
    const StoredCase& c = GetParam();
    const std::optional<std::string> plain = ReferenceCp1251(c.plainUtf8);
    ASSERT_TRUE(plain.has_value()) << "the reference cannot convert the expected text";
    const std::string decoded = DecodeString(c.stored);
    EXPECT_EQ(escaped(decoded), escaped(*plain));
    EXPECT_EQ(EncodeString(decoded), c.stored);
    // And shown as the window shows it.
    EXPECT_EQ(FromCp1251(decoded), c.plainUtf8);
}

INSTANTIATE_TEST_SUITE_P(CodeCript, StoredTexts, ::testing::ValuesIn(storedCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef QUORVEL_ENCODE_TOOL

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the tool with the arguments and the bytes on its standard input.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input)
{
    TempDir dir;
    const std::string in = WriteFile(dir.FilePath("in"), input);
    const std::string out = dir.FilePath("out");
    const std::string err = dir.FilePath("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{QUORVEL_ENCODE_TOOL};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ToolRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, QUORVEL_ENCODE_TOOL, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

}  // namespace

struct ToolCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int exitCode;
    // What the printed line must be: for encoding, what it decodes to (read as
    // Windows-1251 with --cp1251, else as UTF-8); for --decode, the line itself.
    std::string expectedUtf8;
};

void PrintTo(const ToolCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<ToolCase> toolCases()
{
    const std::string lineA = "Подсчёт контрольной суммы MD5 для любого файла.";
    return {
        {"ArgumentConverted", {"--cp1251", lineA}, "", 0, lineA},
        {"StandardInputConverted", {"--cp1251"}, lineA + "\r\n", 0, lineA},
        {"StandardInputBytesAsTheyAre", {}, "Quorvel\n", 0, "Quorvel"},
        {"TextThatStartsWithADash", {"--", "-x"}, "", 0, "-x"},
        {"DecodeAStoredText", {"--decode", "--cp1251", AboutTexts::InfoLineA}, "", 0, lineA},
        {"CharacterWindows1251Lacks", {"--cp1251", "файл ✓"}, "", 1, ""},
        {"TwoTexts", {"a", "b"}, "", 2, ""},
    };
}

class Tool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(Tool, PrintsTheStoredForm)
{
    const ToolCase& c = GetParam();
    ToolRun run = runTool(c.arguments, c.input);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode != 0) {
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(run.err.empty());
        return;
    }
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');
    run.out.pop_back();
    const bool cp1251 = std::find(c.arguments.begin(), c.arguments.end(), "--cp1251") != c.arguments.end();
    if (std::find(c.arguments.begin(), c.arguments.end(), "--decode") != c.arguments.end()) {
        EXPECT_EQ(run.out, c.expectedUtf8);
    } else {
        const std::string decoded = DecodeString(run.out);
        const std::string expected = cp1251 ? ReferenceCp1251(c.expectedUtf8).value_or("?") : c.expectedUtf8;
        EXPECT_EQ(escaped(decoded), escaped(expected));
        EXPECT_EQ(run.out, fromStandard(ReferenceBase64(decoded)));
    }
}

INSTANTIATE_TEST_SUITE_P(CodeCript, Tool, ::testing::ValuesIn(toolCases()),
                         [](const auto& info) { return std::string(info.param.name); });

#endif
