#pragma once
// Finds an MD5 digest in a text someone put on the clipboard, to tell them
// whether the file they just hashed is the one they expected. Knows nothing
// of windows or of the clipboard itself.

#include <optional>
#include <string>

// The digest the text holds, in lowercase: 32 hex digits in either case,
// either the whole text (spaces and line ends around it ignored) or the
// first word of its first line, as md5sum prints a line ("DIGEST  NAME",
// "DIGEST *NAME", and "\DIGEST  NAME" for a name it had to escape).
// Anything else holds none.
std::optional<std::string> FindDigest(const std::string& text);

enum class TDigestCheck { dcNone, dcMatch, dcMismatch };

// How a digest on show compares with a text from the clipboard: no check
// when the text holds no digest; upper and lower case are the same digit.
TDigestCheck CheckDigest(const std::string& shown, const std::string& clipboardText);
