#pragma once
// What a toolkit does for the clipboard: writes its text, and reads it, at
// once or for a request that must not keep the main thread waiting; reads
// its HTML too, for a request that finds no text. Which of the two the
// request takes, and the HTML's text, are the request's (ClipboardRequest.cpp).

#include "Clipboard.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ClipboardHooks {

// Replaces what the clipboard holds with the text (UTF-8).
void SetText(const std::string& text);
// The text, waiting for the clipboard's owner.
std::string Text();

// Whether ReadText may run on a thread other than the main one. Where it may
// not, the request runs it on the main thread, as a step of its own.
bool ReadsOffMainThread();
// Reads the clipboard's text as TClipboardTextRequest describes, waiting at
// most waitMs for its owner (where the system lets the wait be bounded) and
// reading not much more than limitBytes; the request cuts the text to
// limitBytes at a character's end.
std::optional<std::string> ReadText(std::size_t limitBytes, int waitMs);
// Reads the clipboard's HTML (UTF-8) the same way: its copied fragment where
// the system marks one, else all of it; nothing when it holds no HTML, its
// owner does not answer within waitMs, or the read fails. Runs where ReadText
// runs.
std::optional<std::string> ReadHtml(std::size_t limitBytes, int waitMs);

}  // namespace ClipboardHooks
