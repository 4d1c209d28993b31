#pragma once
// Who says something of the file's digests: the digest on the clipboard, a
// checksum file (by its path: two lists of one name in two folders are two
// sources), the signature on a checksum file, a second file compared with
// it.

#include <string>

enum class TSourceKind {
    skClipboard,
    skChecksumFile,
    skChecksumSignature,
    skSecondFile,
};

struct TSource {
    TSourceKind Kind;
    std::string Path;  // the checksum file's; empty for the others

    static TSource Clipboard() { return {TSourceKind::skClipboard, {}}; }
    static TSource ChecksumFile(std::string path) { return {TSourceKind::skChecksumFile, std::move(path)}; }
    static TSource ChecksumSignature(std::string path) { return {TSourceKind::skChecksumSignature, std::move(path)}; }
    static TSource SecondFile() { return {TSourceKind::skSecondFile, {}}; }

    bool operator==(const TSource&) const = default;
};
