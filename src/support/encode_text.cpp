// quorvel-encode: prints the stored form of a text, so that a stored text can
// be changed without guessing. See --help.

#include "CodeCript.h"
#include "CodeCriptEncoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace {

const char Usage[] =
    "Usage: quorvel-encode [--cp1251] [--decode] [--] [TEXT]\n"
    "Prints the stored (encoded) form of TEXT, or of standard input when no TEXT\n"
    "is given; from standard input one trailing line break is dropped.\n"
    "\n"
    "  --cp1251  the input is UTF-8: convert it to Windows-1251 before encoding\n"
    "            (the About window's texts are Windows-1251 once decoded);\n"
    "            with --decode, convert the decoded text to UTF-8 for display\n"
    "  --decode  print the decoded form of a stored text instead\n"
    "  -h, --help  show this text\n";

// Converts with glibc's iconv; nothing is guessed or dropped: a character the
// target code page lacks, or invalid input, is an error.
std::optional<std::string> Convert(const std::string& in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "quorvel-encode: iconv cannot convert " << from << " to " << to << ": "
                  << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    // The buffer never grows, so one call must be able to finish. A Windows-1251 byte needs at
    // most three bytes in UTF-8, and the other way the text never gets longer, so four per input
    // byte is enough.
    std::string buf(in.size() * 4 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = buf.data();
    std::size_t outLeft = buf.size();
    // A NULL input flushes any shift state; single-byte and UTF-8 have none,
    // but the call is cheap and keeps the conversion complete.
    std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc != static_cast<std::size_t>(-1))
        rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    // Saved at once, since iconv_close may set errno itself.
    const int err = errno;
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) {
        // iconv lowers inLeft as it consumes input, so the difference is the zero-based offset of
        // the first byte it could not take: 2 when the fault follows "ab".
        std::cerr << "quorvel-encode: cannot convert the input at byte " << (in.size() - inLeft)
                  << " from " << from << " to " << to << ": " << std::strerror(err)
                  << '\n';
        return std::nullopt;
    }
    // outPtr now stands just past the last byte written; the zero filling after it is cut off.
    buf.resize(static_cast<std::size_t>(outPtr - buf.data()));
    return buf;
}

} // namespace

// Exits with 0 on success or after the help text, 1 when a conversion or the output fails, 2 on a
// bad command line.
int main(int argc, char** argv)
{
    bool cp1251 = false;
    bool decode = false;
    std::optional<std::string> text;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            // From here on even an argument such as --decode is text.
            options = false;
        } else if (options && arg == "--cp1251") {
            cp1251 = true;
        } else if (options && arg == "--decode") {
            decode = true;
        } else if (options && (arg == "-h" || arg == "--help")) {
            std::cout << Usage;
            return 0;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to count as an option and is taken as text.
            std::cerr << "quorvel-encode: unknown option " << arg << '\n' << Usage;
            return 2;
        } else if (!text) {
            // An empty argument still counts as TEXT, so standard input is not read for it.
            text = arg;
        } else {
            std::cerr << "quorvel-encode: give one TEXT (quote it if it has spaces)\n" << Usage;
            return 2;
        }
    }

    if (!text) {
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        // CR LF is tested first, or its CR would stay behind. Input ending in two line feeds keeps
        // one.
        if (in.ends_with("\r\n"))
            in.resize(in.size() - 2);
        else if (in.ends_with('\n'))
            in.pop_back();
        text = std::move(in);
    }

    std::string out;
    if (decode) {
        // The stored form holds the code page's bytes, so decoding comes before conversion here,
        // and conversion before encoding in the other branch.
        out = DecodeString(*text);
        if (cp1251) {
            const auto utf8 = Convert(out, "UTF-8", "CP1251");
            if (!utf8)
                return 1;
            out = *utf8;
        }
    } else {
        std::string plain = *text;
        if (cp1251) {
            const auto converted = Convert(plain, "CP1251", "UTF-8");
            if (!converted)
                return 1;
            plain = *converted;
        }
        out = EncodeString(plain);
    }
    std::cout << out << '\n';
    return std::cout.good() ? 0 : 1;
}
