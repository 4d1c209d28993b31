#include "ChecksumFile.h"

#include "ListText.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view SignedStart = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view SignatureStart = "-----BEGIN PGP SIGNATURE-----";

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The first word (up to a blank) and what follows it, blanks dropped.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text)
{
    text = trimmed(text);
    const auto end = std::find_if(text.begin(), text.end(), isBlank);
    const auto word = static_cast<std::size_t>(end - text.begin());
    return {text.substr(0, word), trimmed(text.substr(word))};
}

// Hex digits in groups split by blanks ("D7A8FBB3 07D78094", "9E 10 7D"),
// joined; empty when anything else is there.
std::string joinedGroups(std::string_view text)
{
    std::string digits;
    for (const char c : text) {
        if (isBlank(c))
            continue;
        if (!isHex(c))
            return {};
        digits += c;
    }
    return digits;
}

// A name the tool escaped: "\\", "\n" and "\r" stand for their characters;
// any other backslash makes the line none of its.
std::optional<std::string> unescaped(std::string_view name)
{
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            plain += name[i];
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\':
            plain += '\\';
            break;
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return plain;
}

// The words of a header or a list's name, split at anything but letters and
// digits, lowercase.
std::vector<std::string> wordsOf(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// The kinds the words name, each word alone and with the next one (so that
// "sha3" "256" is SHA3-256), a word's "sums"/"sum" ending passed over
// ("sha256sums", "b2sums") and "shasums256" read as "sha256".
std::vector<TDigestKind> kindsNamedBy(const std::vector<std::string>& words)
{
    std::vector<TDigestKind> kinds;
    const auto add = [&kinds](std::string_view label) {
        const auto kind = DigestKindOfLabel(label);
        if (kind && std::find(kinds.begin(), kinds.end(), *kind) == kinds.end())
            kinds.push_back(*kind);
        return kind.has_value();
    };
    const auto plain = [](std::string word) {
        for (const std::string_view end : {"sums", "sum"})
            if (word.size() > end.size() && word.compare(word.size() - end.size(), end.size(), end) == 0) {
                word.resize(word.size() - end.size());
                break;
            }
        if (startsWith(word, "shasums") && word.size() > 7)
            word.replace(0, 7, "sha");
        else if (startsWith(word, "shasum") && word.size() > 6)
            word.replace(0, 6, "sha");
        return word;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i + 1 < words.size() && add(plain(words[i]) + plain(words[i + 1]))) {
            ++i;
            continue;
        }
        add(plain(words[i]));
    }
    return kinds;
}

// A digest word of the kind said for it, when its length is that kind's;
// otherwise any kind of its length.
std::optional<TFoundDigest> digestOf(std::string_view word, std::optional<TDigestKind> said)
{
    if (said)
        if (auto digest = DigestOfWord(word, *said))
            return digest;
    return DigestOfWord(word);
}

// A word that says its file holds digests.
bool isDigestWord(const std::string& word)
{
    static constexpr std::string_view words[] = {
        "sum", "sums", "checksum", "checksums", "digest", "digests", "hash", "hashes", "hashsum", "hashsums",
        // Lists of sums that prove nothing, but lists all the same.
        "sfv", "cksum", "crc", "crc32",
    };
    return std::find(std::begin(words), std::end(words), word) != std::end(words) || !kindsNamedBy({word}).empty();
}

// Extensions of files that are something else than a list, however their
// names begin.
bool isOtherFile(const std::string& word)
{
    static constexpr std::string_view words[] = {
        "asc", "sig", "sign", "gpg", "minisig", "pub", "key", "zip", "gz", "xz", "bz2", "zst", "7z", "tar", "tgz",
        "iso", "img", "exe", "msi", "dll", "deb", "rpm", "dmg", "pkg", "apk", "jar", "pdf", "png", "jpg", "html",
    };
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

}  // namespace

TListName ListNameOf(std::string_view entry, std::string_view fileName)
{
    if (entry.empty() || entry == fileName)
        return TListName::lnNone;
    std::vector<std::string> words = wordsOf(entry);
    if (!words.empty() && words.back() == "txt")
        words.pop_back();
    if (words.empty() || isOtherFile(words.back()))
        return TListName::lnNone;
    if (!fileName.empty() && entry.size() > fileName.size() && startsWith(entry, fileName)) {
        const char separator = entry[fileName.size()];
        std::vector<std::string> rest = wordsOf(entry.substr(fileName.size()));
        if (!rest.empty() && rest.back() == "txt")
            rest.pop_back();
        if ((separator == '.' || separator == '-' || separator == '_') && !rest.empty()
            && (std::all_of(rest.begin(), rest.end(), isDigestWord) || !kindsNamedBy(rest).empty())
            && std::all_of(rest.begin(), rest.end(), [](const std::string& w) { return !isOtherFile(w); }))
            return TListName::lnNamedAfterFile;
    }
    return isDigestWord(words.front()) || isDigestWord(words.back()) ? TListName::lnList : TListName::lnNone;
}

std::optional<TDigestKind> KindOfListName(std::string_view listName, std::string_view fileName)
{
    std::string name(listName);
    if (!fileName.empty()) {
        const std::size_t at = name.find(fileName);
        if (at != std::string::npos) {
            // In two steps: GCC 12 takes a replace here for an overlapping
            // copy and warns.
            name.erase(at, fileName.size());
            name.insert(at, 1, ' ');
        }
    }
    const std::vector<TDigestKind> kinds = kindsNamedBy(wordsOf(name));
    return kinds.size() == 1 ? std::optional(kinds.front()) : std::nullopt;
}

std::string_view LastPathPart(std::string_view name)
{
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

struct TChecksumReader::State {
    std::function<bool(std::string_view)> keep;
    std::optional<TDigestKind> listKind;  // what the list's name says
    TListText decoder;
    std::string line;
    bool overlong = false;
    TChecksumList list;

    // The clear-signed wrapper: before it, its header, its text, past it.
    enum class TWrapper { None, Header, Text, Past } wrapper = TWrapper::None;
    bool anyLine = false;
    // What the lines above say of those below.
    std::optional<TDigestKind> sectionKind;     // "# SHA512 HASH", 7-Zip's header
    bool sevenZipRows = false;                  // rows of "DIGEST SIZE NAME"
    bool crcRows = false;                       // rows of "CRC SIZE NAME", 7-Zip's
    bool sfv = false;                           // "NAME CRC" lines, the list's name says
    bool fileHashRows = false;                  // Get-FileHash's table
    std::vector<std::string> hashdeepColumns;   // "%%%% size,md5,sha256,filename"
    // certutil's "KIND hash of NAME:", waiting for its digest's line.
    std::optional<std::pair<TDigestKind, std::string>> certutilName;
    // gpg --print-md's "NAME: GROUPS", which may go on over more lines.
    std::optional<std::pair<std::string, std::string>> printMd;
    std::optional<TDigestKind> printMdKind;
    // Get-FileHash's list: "Algorithm : ...", "Hash : ...", "Path : ...".
    std::optional<TDigestKind> listAlgorithm;
    std::string listHash;

    void add(std::optional<TFoundDigest> digest, std::string name, bool escaped = false)
    {
        if (!digest)
            return;
        if (!name.empty() && keep && !keep(name))
            return;
        TChecksumEntry entry{std::move(*digest), std::move(name), escaped};
        if (std::find(list.Entries.begin(), list.Entries.end(), entry) == list.Entries.end())
            list.Entries.push_back(std::move(entry));
    }

    std::optional<TDigestKind> saidKind() const { return sectionKind ? sectionKind : listKind; }

    void endPrintMd()
    {
        if (!printMd)
            return;
        // "SHA256:" over a digest is a label, not a name.
        if (!printMdKind)
            if (const auto kind = DigestKindOfLabel(trimmed(printMd->first))) {
                printMdKind = kind;
                printMd->first.clear();
            }
        add(printMdKind ? DigestOfWord(printMd->second, *printMdKind) : DigestOfWord(printMd->second),
            std::move(printMd->first));
        printMd.reset();
        printMdKind.reset();
    }

    void take(std::string_view line)
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (wrapper == TWrapper::Past)
            return;
        if (!anyLine && !trimmed(line).empty()) {
            anyLine = true;
            if (line == SignedStart) {
                list.Signed = true;
                wrapper = TWrapper::Header;
                return;
            }
        }
        if (wrapper == TWrapper::Header) {
            if (line.empty())
                wrapper = TWrapper::Text;
            return;
        }
        if (wrapper == TWrapper::Text) {
            if (line == SignatureStart) {
                endPrintMd();
                wrapper = TWrapper::Past;
                return;
            }
            if (startsWith(line, "- "))
                line.remove_prefix(2);
        }
        entryLine(line);
    }

    void entryLine(std::string_view raw)
    {
        // gpg --print-md's groups go on over lines that start with blanks,
        // or start on the line after a long name.
        if (printMd) {
            if ((!raw.empty() && isBlank(raw.front())) || printMd->second.empty()) {
                const std::string more = joinedGroups(raw);
                if (!more.empty()) {
                    printMd->second += more;
                    return;
                }
            }
            endPrintMd();
        }
        const std::string_view line = trimmed(raw);
        if (line.empty())
            return;
        if (certutilName) {
            const auto pending = std::move(*certutilName);
            certutilName.reset();
            const std::string digits = joinedGroups(line);
            if (!digits.empty()) {
                add(DigestOfWord(digits, pending.first), pending.second);
                return;
            }
        }
        if (line[0] == '#') {
            sectionHeader(line.substr(1));
            return;
        }
        if (startsWith(line, "%%%%")) {
            hashdeepHeader(trimmed(line.substr(4)));
            return;
        }
        if (!hashdeepColumns.empty() && hashdeepRow(line))
            return;
        // The sums tools' own lines, nearly all of a mirror's list, go
        // straight to their reading; a table's rows also start with a digest.
        if (!sevenZipRows && !crcRows && startsWithDigest(line)) {
            gnuLine(raw);
            return;
        }
        if (tableHeader(line) || tableRow(line) || otherSum(line))
            return;
        // A line that starts with a digest is the sums tools' own.
        const std::string_view first = firstWord(line[0] == '\\' ? line.substr(1) : line).first;
        if (DigestOfWord(first)) {
            gnuLine(raw);
            return;
        }
        if (keyValue(line) || certutilLine(line) || tagLine(line))
            return;
        printMdLine(line);
    }

    // "# BLAKE2B HASH", "# SHA512 HASH": the kind of the lines below. A
    // comment that names no kind, or several, says nothing of them.
    void sectionHeader(std::string_view text)
    {
        std::vector<std::string> words = wordsOf(text);
        std::erase_if(words, [](const std::string& w) {
            return w == "hash" || w == "hashes" || w == "checksum" || w == "checksums" || w == "digest"
                   || w == "digests";
        });
        const auto kinds = kindsNamedBy(words);
        if (!words.empty() && words.size() <= 2 && kinds.size() == 1)
            sectionKind = kinds.front();
    }

    void hashdeepHeader(std::string_view text)
    {
        if (!startsWith(text, "size,"))
            return;
        hashdeepColumns.clear();
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(',', start), text.size());
            hashdeepColumns.push_back(lowered(text.substr(start, end - start)));
            start = end + 1;
        }
    }

    // "SIZE,DIGEST,...,NAME": the name is the last column, and may itself
    // hold commas.
    bool hashdeepRow(std::string_view line)
    {
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        for (std::size_t i = 0; i + 1 < hashdeepColumns.size(); ++i) {
            const std::size_t end = line.find(',', start);
            if (end == std::string_view::npos)
                return false;
            fields.push_back(line.substr(start, end - start));
            start = end + 1;
        }
        if (hashdeepColumns.back() != "filename")
            return false;
        const std::string name(line.substr(start));
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (const auto kind = DigestKindOfLabel(hashdeepColumns[i]))
                add(DigestOfWord(fields[i], *kind), name);
        return true;
    }

    // 7-Zip's "SHA256    Size  Name" over its rows; Get-FileHash's
    // "Algorithm  Hash  Path"; the dashes under either.
    bool tableHeader(std::string_view line)
    {
        if (std::all_of(line.begin(), line.end(), [](char c) { return c == '-' || isBlank(c); }))
            return true;
        const std::vector<std::string> words = wordsOf(line);
        if (words == std::vector<std::string>{"algorithm", "hash", "path"}) {
            fileHashRows = true;
            return true;
        }
        if (words.size() == 3 && words[1] == "size" && words[2] == "name") {
            if (const auto kind = DigestKindOfLabel(firstWord(line).first)) {
                sectionKind = kind;
                sevenZipRows = true;
                crcRows = false;
                return true;
            }
            if (words[0] == "crc32" || words[0] == "crc64") {
                crcRows = true;
                sevenZipRows = false;
                return true;
            }
        }
        return false;
    }

    // A sum that proves nothing of a file, for a name: a row of 7-Zip's CRC
    // table, cksum's "CRC SIZE NAME", an SFV file's "NAME CRC".
    bool otherSum(std::string_view line)
    {
        const auto [first, rest] = firstWord(line);
        const auto [second, name] = firstWord(rest);
        const auto all = [](std::string_view word, bool (*is)(char)) {
            return !word.empty() && std::all_of(word.begin(), word.end(), is);
        };
        std::string named;
        if (crcRows && all(first, isHex) && all(second, isDigit) && !name.empty())
            named = std::string(name);
        else if (all(first, isDigit) && all(second, isDigit) && !name.empty() && first.size() <= 10)
            named = std::string(name);
        else if (sfv && line[0] != ';') {
            const std::size_t space = line.find_last_of(' ');
            if (space != std::string_view::npos && space > 0 && line.size() - space - 1 == 8
                && all(line.substr(space + 1), isHex))
                named = std::string(trimmed(line.substr(0, space)));
        }
        if (named.empty() || (keep && !keep(named)))
            return !named.empty();
        if (std::find(list.OtherSums.begin(), list.OtherSums.end(), named) == list.OtherSums.end())
            list.OtherSums.push_back(std::move(named));
        return true;
    }

    // Get-FileHash's list form, one key a line.
    bool keyValue(std::string_view line)
    {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return false;
        const std::string key = lowered(trimmed(line.substr(0, colon)));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (key == "algorithm") {
            listAlgorithm = DigestKindOfLabel(value);
            listHash.clear();
            return true;
        }
        if (key == "hash" && listAlgorithm) {
            listHash = std::string(value);
            return true;
        }
        if (key == "path" && listAlgorithm && !listHash.empty()) {
            add(DigestOfWord(listHash, *listAlgorithm), std::string(value));
            listAlgorithm.reset();
            listHash.clear();
            return true;
        }
        return false;
    }

    // certutil's "SHA256 hash of NAME:" (and "... hash of file NAME:").
    bool certutilLine(std::string_view line)
    {
        if (line.back() != ':')
            return false;
        const auto [label, rest] = firstWord(line);
        const auto kind = DigestKindOfLabel(label);
        if (!kind || !startsWith(rest, "hash of "))
            return false;
        std::string_view name = rest.substr(8, rest.size() - 9);
        if (startsWith(name, "file "))
            name.remove_prefix(5);
        if (!name.empty())
            certutilName.emplace(*kind, std::string(name));
        return true;
    }

    // A row of 7-Zip's table ("DIGEST SIZE NAME") or of Get-FileHash's
    // ("ALGORITHM DIGEST PATH").
    bool tableRow(std::string_view line)
    {
        if (sevenZipRows) {
            const auto [digest, rest] = firstWord(line);
            const auto [size, name] = firstWord(rest);
            if (!size.empty() && std::all_of(size.begin(), size.end(), isDigit) && !name.empty()) {
                add(digestOf(digest, sectionKind), std::string(name));
                return true;
            }
        }
        if (fileHashRows) {
            const auto [label, rest] = firstWord(line);
            const auto [digest, path] = firstWord(rest);
            if (const auto kind = DigestKindOfLabel(label); kind && !path.empty()) {
                add(DigestOfWord(digest, *kind), std::string(path));
                return true;
            }
        }
        return false;
    }

    // "TAG (NAME) = DIGEST" and OpenSSL's "TAG(NAME)= DIGEST": the name may
    // hold anything, so the digest is what follows the last ")= " or ") = ".
    bool tagLine(std::string_view line)
    {
        // coreutils escapes a tagged name as it escapes any other.
        const bool escaped = !line.empty() && line[0] == '\\';
        if (escaped)
            line.remove_prefix(1);
        const std::size_t open = line.find('(');
        if (open == std::string_view::npos || open == 0)
            return false;
        std::size_t close = line.rfind(") = ");
        std::size_t digestAt = close + 4;
        if (close == std::string_view::npos || close < open) {
            close = line.rfind(")= ");
            digestAt = close + 3;
            if (close == std::string_view::npos || close < open) {
                close = line.rfind(")=");
                digestAt = close + 2;
            }
        }
        if (close == std::string_view::npos || close < open)
            return false;
        std::string_view label = line.substr(0, open);
        const bool spaced = label.back() == ' ';
        if (spaced)
            label.remove_suffix(1);
        const auto kind = DigestKindOfLabel(label);
        if (!kind)
            return false;
        // A name of no characters names no file.
        const std::string_view name = line.substr(open + 1, close - open - 1);
        if (name.empty())
            return true;
        std::string plain(name);
        if (escaped) {
            const auto unescapedName = unescaped(name);
            if (!unescapedName)
                return true;
            plain = *unescapedName;
        }
        add(DigestOfWord(trimmed(line.substr(digestAt)), *kind), std::move(plain), escaped);
        return true;
    }

    // gpg --print-md: "NAME: GROUPS" or "NAME: TAG = GROUPS", the groups
    // going on over the next lines.
    bool printMdLine(std::string_view line)
    {
        // A name too long for gpg to put the groups beside it.
        if (line.size() > 1 && line.back() == ':' && line.find(": ") == std::string_view::npos) {
            printMd.emplace(std::string(line.substr(0, line.size() - 1)), std::string());
            printMdKind.reset();
            return true;
        }
        for (std::size_t colon = line.find(": "); colon != std::string_view::npos; colon = line.find(": ", colon + 1)) {
            std::string_view rest = trimmed(line.substr(colon + 2));
            std::optional<TDigestKind> kind;
            if (const std::size_t equals = rest.find(" = "); equals != std::string_view::npos) {
                kind = DigestKindOfLabel(trimmed(rest.substr(0, equals)));
                if (!kind)
                    continue;
                rest = trimmed(rest.substr(equals + 3));
            }
            // Groups, not one word: one word after a colon is a label's
            // value, and is read as such elsewhere.
            if (rest.find(' ') == std::string_view::npos)
                continue;
            const std::string digits = joinedGroups(rest);
            if (digits.empty())
                continue;
            printMd.emplace(std::string(line.substr(0, colon)), digits);
            printMdKind = kind;
            return true;
        }
        return false;
    }

    // Whether the line starts with a word of hex digits of a kind's length,
    // maybe after coreutils' escape mark.
    static bool startsWithDigest(std::string_view line)
    {
        if (!line.empty() && line[0] == '\\')
            line.remove_prefix(1);
        std::size_t digits = 0;
        while (digits < line.size() && isHex(line[digits]))
            ++digits;
        return (digits == line.size() || isBlank(line[digits]))
               && std::any_of(AllDigestKinds.begin(), AllDigestKinds.end(),
                              [digits](TDigestKind kind) { return 2 * DigestSize(kind) == digits; });
    }

    // "DIGEST  NAME" as the sums tools write it, or "DIGEST" alone.
    void gnuLine(std::string_view line)
    {
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        const bool escaped = !line.empty() && line[0] == '\\';
        if (escaped)
            line.remove_prefix(1);
        const auto end = std::find_if(line.begin(), line.end(), isBlank);
        const auto wordSize = static_cast<std::size_t>(end - line.begin());
        std::string_view name = line.substr(wordSize);
        // The mode: a second space for text, '*' for binary, '^' for
        // shasum's universal mode; a tab or a single space too.
        if (!name.empty())
            name.remove_prefix(1);
        if (!name.empty() && (name[0] == ' ' || name[0] == '*' || name[0] == '^'))
            name.remove_prefix(1);
        while (!name.empty() && isBlank(name.back()))
            name.remove_suffix(1);
        // A mirror's list names many files: only the lines kept are read on.
        if (!name.empty() && !escaped && keep && !keep(name))
            return;
        auto digest = digestOf(line.substr(0, wordSize), saidKind());
        if (!digest)
            return;
        if (name.empty()) {
            // A digest alone on its line, unless its mode said a name follows.
            if (line.size() == wordSize || trimmed(line.substr(wordSize)).empty())
                add(std::move(digest), {});
            return;
        }
        std::string plain(name);
        if (escaped) {
            const auto unescapedName = unescaped(name);
            if (!unescapedName)
                return;
            plain = *unescapedName;
        }
        add(std::move(digest), std::move(plain), escaped);
    }
};

TChecksumReader::TChecksumReader(std::string_view listName, std::function<bool(std::string_view)> keep)
    : m(std::make_unique<State>())
{
    m->keep = std::move(keep);
    m->listKind = KindOfListName(listName);
    const std::vector<std::string> words = wordsOf(listName);
    m->sfv = !words.empty() && words.back() == "sfv";
}

TChecksumReader::~TChecksumReader() = default;

void TChecksumReader::Feed(std::string_view bytes)
{
    const std::string text = m->decoder.Decode(bytes);
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of(std::string_view("\n\0", 2));
        const std::string_view piece = rest.substr(0, end);
        if (!m->overlong) {
            if (m->line.size() + piece.size() > ChecksumLineLimit) {
                m->overlong = true;
                m->line.clear();
            } else {
                m->line += piece;
            }
        }
        if (end == std::string_view::npos)
            break;
        if (!m->overlong)
            m->take(m->line);
        m->line.clear();
        m->overlong = false;
        rest.remove_prefix(end + 1);
    }
}

TChecksumList TChecksumReader::End()
{
    if (!m->overlong && !m->line.empty())
        m->take(m->line);
    m->line.clear();
    m->endPrintMd();
    return std::move(m->list);
}

TChecksumList ParseChecksumFile(std::string_view text, std::string_view listName)
{
    TChecksumReader reader(listName);
    reader.Feed(text);
    return reader.End();
}

namespace {

// The name without the "./" it may start with.
std::string_view withoutDotSlash(std::string_view name)
{
    while (startsWith(name, "./") || startsWith(name, ".\\"))
        name.remove_prefix(2);
    return name;
}

std::string slashed(std::string_view name)
{
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Equal as bytes, or in the naming's normal form.
bool same(std::string_view a, std::string_view b, const TFileNaming& file)
{
    if (a == b)
        return true;
    // Names of ASCII alone have one form only.
    const auto ascii = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    return file.Normal && !(ascii(a) && ascii(b)) && file.Normal(a) == file.Normal(b);
}

bool namesPlace(const TChecksumEntry& entry, const TFileNaming& file)
{
    const std::string_view name = withoutDotSlash(entry.Name);
    return same(name, file.Place, file) || (!entry.Escaped && same(slashed(name), slashed(file.Place), file));
}

}  // namespace

bool NamesBaseName(std::string_view name, bool escaped, const TFileNaming& file)
{
    if (file.Name.empty())
        return false;
    const std::size_t slash = name.find_last_of('/');
    const std::string_view afterSlash = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return same(afterSlash, file.Name, file) || (!escaped && same(LastPathPart(name), file.Name, file));
}

std::vector<TFoundDigest> DigestsFor(const TChecksumList& list, const TFileNaming& file, bool namedAfterFile)
{
    std::vector<TFoundDigest> found;
    if (file.Name.empty())
        return found;
    const auto add = [&found](const TFoundDigest& digest) {
        if (std::find(found.begin(), found.end(), digest) == found.end())
            found.push_back(digest);
    };
    // Where the list says where the file lies, that entry speaks for it.
    const bool placed = std::any_of(list.Entries.begin(), list.Entries.end(), [&](const TChecksumEntry& entry) {
        return !entry.Name.empty() && entry.Name.find_first_of("/\\") != std::string::npos && namesPlace(entry, file);
    });
    for (const TChecksumEntry& entry : list.Entries) {
        const bool named = entry.Name.empty()       ? namedAfterFile
                           : placed                 ? namesPlace(entry, file)
                                                    : NamesBaseName(entry.Name, entry.Escaped, file);
        if (named)
            add(entry.Digest);
    }
    return found;
}
