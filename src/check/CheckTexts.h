#pragma once
// The words a person reads for what the checking finds: why a read ended
// without a digest, what a read under way is doing, and what each source
// says of the file. One table, so that the window and anything else that
// reports a check say the same.

#include "DigestText.h"

#include <exception>
#include <string>

// Why a read ended without a digest: the stream's own reason, the lack of
// room to do the work, and anything else as a read error.
std::string FailureText(const std::exception_ptr& failure);
// Whether the failure is the system's lack of room: memory, or another
// thread (its stack, a limit on threads).
bool OutOfRoom(const std::exception_ptr& failure);
inline constexpr char OutOfMemoryText[] = "недостаточно памяти";

// A read under way, and its state ("проверка SHA-256: 42%").
std::string CheckReading(TDigestKind kind);
std::string CompareReading(const std::string& secondName);
std::string ReadingLine(const std::string& reading, const std::string& state);

// What each source says. MD5 on the clipboard keeps its words unnamed;
// another kind is named. A checksum file goes by the name given.
std::string ClipboardLine(TDigestKind kind, bool agrees);
std::string ChecksumFileLine(const std::string& named, bool agrees);
std::string UncheckedSignatureLine(const std::string& named);
std::string ComparisonLine(bool same);
