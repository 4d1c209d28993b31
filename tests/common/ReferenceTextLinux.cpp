/*
 * Encodes Base64 with OpenSSL and converts UTF-8 to Windows-1251 with iconv, each in one call into
 * a buffer sized beforehand for the largest result.
 */
#include "ReferenceText.h"

#include <openssl/evp.h>

#include <iconv.h>

#include <vector>

std::string ReferenceBase64(const std::string& bytes)
{
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // appends: 4 bytes need 4 * 2 + 1 = 9.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

std::optional<std::string> ReferenceCp1251(const std::string& utf8)
{
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Windows-1251 takes one byte per character and UTF-8 at least one, so the output cannot
    // outgrow the input.
    std::string out(utf8.size() + 1, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &at, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    // Cuts off the part iconv left unused.
    out.resize(out.size() - outLeft);
    return out;
}
