/*
 * Builds the Russian lines shown for a check: why a read failed, how far one has got, and what a
 * source says of the file. A failure arrives as an exception pointer and is sorted by rethrowing
 * it, first for lack of room, then for the stream's own reason. The other functions only join
 * strings and keep no state.
 */
#include "CheckTexts.h"

#include "FileStream.h"

#include <new>
#include <system_error>

bool OutOfRoom(const std::exception_ptr& failure)
{
    // An exception_ptr can only be examined by rethrowing it. A null one throws nothing and falls
    // through to false.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::system_error& e) {
        // Comparing with std::errc matches by meaning, so a system code such as EAGAIN from a
        // failed thread start counts too.
        return e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory;
    } catch (...) {
    }
    return false;
}

std::string FailureText(const std::exception_ptr& failure)
{
    if (OutOfRoom(failure))
        return OutOfMemoryText;
    // Stays in force for a null pointer and for exceptions other than EStreamError, so both read
    // as a read error.
    TStreamFailure reason = TStreamFailure::sfReadError;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const EStreamError& e) {
        reason = e.Reason();
    } catch (...) {
    }
    switch (reason) {
    case TStreamFailure::sfNotFound:
        return "файл не найден";
    case TStreamFailure::sfAccessDenied:
        return "нет доступа к файлу";
    case TStreamFailure::sfNotRegularFile:
        return "это не обычный файл";
    case TStreamFailure::sfInUse:
        return "файл занят другой программой";
    case TStreamFailure::sfChanged:
        return "файл изменился во время чтения";
    case TStreamFailure::sfChangedSince:
        return "файл изменился после подсчёта суммы";
    case TStreamFailure::sfOpenedForWriting:
        return "файл открыт для записи";
    case TStreamFailure::sfReadError:
        break;
    }
    return "ошибка чтения файла";
}

std::string CheckReading(const std::vector<TDigestKind>& kinds)
{
    std::string reading = "проверка ";
    // Two kinds give "проверка SHA-256, SHA-512"; ReadingLine adds the colon and state.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            reading += ", ";
        reading += DigestKindName(kinds[i]);
    }
    return reading;
}

std::string CompareReading(const std::string& secondName)
{
    return "сравнение с " + secondName;
}

std::string ReadingLine(const std::string& reading, const std::string& state)
{
    return reading + ": " + state;
}

std::string AgreementLine(const std::vector<TDigestKind>& kinds, bool agrees, const std::string& against)
{
    std::string named;
    for (const TDigestKind kind : kinds) {
        if (!named.empty())
            named += agrees ? " и " : "/";
        named += DigestKindName(kind);
    }
    // Disagreement stays singular however many kinds are joined by "/", since they are
    // alternatives for one digest. The verb ends in "с", so the source must be worded to follow
    // it, as ClipboardName is.
    const char* verb = !agrees ? " не совпадает с " : kinds.size() > 1 ? " совпадают с " : " совпадает с ";
    return named + verb + against;
}

std::string ListedTwiceLine(const std::string& named)
{
    // The name follows "в", hence ClipboardPlace here and not ClipboardName.
    std::string line = "в ";
    line += named;
    line += " две разные суммы файла, и совпадает только одна";
    return line;
}

std::string NotNamedLine(const std::string& listName, const std::string& fileName)
{
    std::string line = listName;
    line += " не называет ";
    line += fileName;
    return line;
}

std::string OnlyOtherSumsLine(const std::string& listName, const std::string& fileName)
{
    std::string line = "в ";
    line += listName;
    line += " для ";
    line += fileName;
    line += " только CRC, а она не подтверждает файл";
    return line;
}

std::string UncheckedSignatureLine(const std::string& named)
{
    return "подпись в " + named + " не проверялась";
}

std::string ComparisonLine(bool same)
{
    return same ? "файлы совпадают" : "файлы различаются";
}
