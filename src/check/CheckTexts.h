#pragma once
// The words a person reads for what the checking finds: why a read ended
// without a digest, what a read under way is doing, and what each source
// says of the file. One table, so that the window and anything else that
// reports a check say the same.

#include "DigestText.h"

#include <exception>
#include <string>
#include <vector>

// Why a read ended without a digest: the stream's own reason, the lack of
// room to do the work, and anything else as a read error.
std::string FailureText(const std::exception_ptr& failure);
// Whether the failure is the system's lack of room: memory, or another
// thread (its stack, a limit on threads).
bool OutOfRoom(const std::exception_ptr& failure);
inline constexpr char OutOfMemoryText[] = "недостаточно памяти";

// A read under way, and its state ("проверка SHA-256: 42%").
std::string CheckReading(const std::vector<TDigestKind>& kinds);
std::string CompareReading(const std::string& secondName);
std::string ReadingLine(const std::string& reading, const std::string& state);

// What each source says, naming the kinds compared and the source: the
// clipboard (ClipboardName) or a checksum file by the name given. Agreeing,
// the kinds that matched ("SHA-256 совпадает с SHA256SUMS", "SHA-256 и
// SHA-512 совпадают с ..."); disagreeing, the kinds the digest was tried
// under ("SHA-512/SHA3-512/BLAKE2b не совпадает с ...").
inline constexpr char ClipboardName[] = "суммой из буфера обмена";
std::string AgreementLine(const std::vector<TDigestKind>& kinds, bool agrees, const std::string& against);
// The source gives the file two different digests of the same kinds, and
// the file matches one of them: nothing is judged. The source by the place
// it is: a checksum file's name, or ClipboardPlace.
inline constexpr char ClipboardPlace[] = "буфере обмена";
std::string ListedTwiceLine(const std::string& place);
// A list given with the file has no entry for it.
std::string NotNamedLine(const std::string& listName, const std::string& fileName);
// A list given with the file names it with a CRC only, which proves nothing.
std::string OnlyOtherSumsLine(const std::string& listName, const std::string& fileName);
std::string UncheckedSignatureLine(const std::string& named);
std::string ComparisonLine(bool same);
