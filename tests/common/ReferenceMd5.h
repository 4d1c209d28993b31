#pragma once
// The independent MD5 the tests compare with, as 32 lowercase hex digits:
// OpenSSL's where the tests run on Linux, Windows' own (bcrypt.dll and
// advapi32.dll) where they run on Windows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

std::string ReferenceMd5(const void* data, std::size_t size);
inline std::string ReferenceMd5(const std::string& bytes)
{
    return ReferenceMd5(bytes.data(), bytes.size());
}
// The file at this path (file-system bytes on Linux, so any name, also one
// that is not valid UTF-8; UTF-8 on Windows); empty when it cannot be read.
std::string ReferenceMd5OfFile(const std::string& path);

// A reference context that can be put into any state, for checks that start
// in the middle of a message: the chaining words and the bit count are set
// directly, as RFC 1321's own context holds them.
class ReferenceMd5Context {
public:
    ReferenceMd5Context();  // the initial state: an empty message
    ~ReferenceMd5Context();
    ReferenceMd5Context(const ReferenceMd5Context&) = delete;
    ReferenceMd5Context& operator=(const ReferenceMd5Context&) = delete;

    void SetState(const std::array<std::uint32_t, 4>& words);
    // The bytes waiting in the buffer are the last (count / 8) mod 64 bytes
    // given to Update; set a count that keeps them.
    void SetBitCount(std::uint32_t low, std::uint32_t high);
    void Update(const void* data, std::size_t size);
    std::array<std::uint32_t, 4> State() const;
    // Finishes the message: its digest.
    std::array<std::uint8_t, 16> Final();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
