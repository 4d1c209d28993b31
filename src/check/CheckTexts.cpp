#include "CheckTexts.h"

#include "FileStream.h"

#include <new>
#include <system_error>

bool OutOfRoom(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::system_error& e) {
        return e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory;
    } catch (...) {
    }
    return false;
}

std::string FailureText(const std::exception_ptr& failure)
{
    if (OutOfRoom(failure))
        return OutOfMemoryText;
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

std::string CheckReading(TDigestKind kind)
{
    return "проверка " + std::string(DigestKindName(kind));
}

std::string CompareReading(const std::string& secondName)
{
    return "сравнение с " + secondName;
}

std::string ReadingLine(const std::string& reading, const std::string& state)
{
    return reading + ": " + state;
}

std::string ClipboardLine(TDigestKind kind, bool agrees)
{
    const std::string named = kind == TDigestKind::dkMd5 ? std::string() : std::string(DigestKindName(kind)) + " ";
    return named + (agrees ? "совпадает с суммой из буфера обмена" : "не совпадает с суммой из буфера обмена");
}

std::string ChecksumFileLine(const std::string& named, bool agrees)
{
    return (agrees ? "совпадает с " : "не совпадает с ") + named;
}

std::string UncheckedSignatureLine(const std::string& named)
{
    return "подпись в " + named + " не проверялась";
}

std::string ComparisonLine(bool same)
{
    return same ? "файлы совпадают" : "файлы различаются";
}
