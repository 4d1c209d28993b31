#pragma once
// The encoder behind the stored texts: standard Base64 (RFC 4648, '=' padding)
// over CodeAlphabet. The program itself only decodes; this is for the
// quorvel-encode tool and the tests, so it lives in its own library.

#include <string>

// Encodes bytes into the stored form that DecodeString turns back into them.
std::string EncodeString(const std::string& plain);
