#pragma once
// The local file a file: URI names, as the file system's bytes.

#include <optional>
#include <string>
#include <vector>

// The path of a file: URI of this machine (no host, or "localhost"), its
// percent escapes decoded to bytes exactly as written, so that a name that is
// not UTF-8 stays the file's own name. Nothing for any other URI, for a
// relative or remote one, for a query or fragment, for a malformed escape,
// and for an escape of the NUL byte, which no file name holds.
std::optional<std::string> FileUriPath(const std::string& uri);

// The file: URIs of a text/uri-list (RFC 2483: one URI a line, lines that
// start with '#' are comments), or nothing when any line is not such a URI
// or there is none.
std::optional<std::vector<std::string>> FileUriListPaths(const std::string& list);
