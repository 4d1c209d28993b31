// The failed jobs that only Windows has: sharing, locks, devices and pipes
// refused by their names, verbatim names. A device or a pipe is never
// opened: a serial port resets its board when opened, a pipe server takes
// the open for its client.

#include "MainScenario.h"

#include "HostWin32.h"
#include "TestWin32.h"
#include "WaitingPeersWin32.h"

using namespace MainScenarios;

namespace {

// Another program's handle on the file, closed once the job has ended.
void keep(FailureHold& hold, HANDLE handle)
{
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    if (handle != INVALID_HANDLE_VALUE)
        hold.release.push_back([handle] { CloseHandle(handle); });
}

std::function<std::string(const TempDir&, FailureHold&)> fixedName(const char* name)
{
    return [name](const TempDir&, FailureHold&) { return std::string(name); };
}

}  // namespace

std::vector<FailureCase> MainScenarios::SystemFailureCases()
{
    return {
        {"held_open_for_writing", "файл занят другой программой",
         [](const TempDir& dir, FailureHold& hold) {
             // Writing denied to others cannot be had while another writes.
             const std::string path = WriteFile(dir.FilePath("held.bin"), std::string(5000, 'x'));
             keep(hold, OpenWith(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
             return path;
         }},
        {"opened_by_another_without_sharing", "файл занят другой программой",
         [](const TempDir& dir, FailureHold& hold) {
             const std::string path = WriteFile(dir.FilePath("exclusive.bin"), std::string(5000, 'x'));
             keep(hold, OpenWith(path, GENERIC_READ, 0));
             return path;
         }},
        {"range_locked_by_another", "файл занят другой программой",
         [](const TempDir& dir, FailureHold& hold) {
             // Refused whether or not the system refuses reads of the range
             // (Wine keeps such locks only among those who lock).
             const std::string path = WriteFile(dir.FilePath("locked.bin"), std::string(100000, 'x'));
             const HANDLE locker = OpenWith(path, GENERIC_READ, FILE_SHARE_READ);
             keep(hold, locker);
             OVERLAPPED at{};
             at.Offset = 40000;
             if (!LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1000, 0, &at))
                 hold.skip = "LockFileEx failed: " + std::to_string(GetLastError());
             return path;
         }},
        {"serial_port", "это не обычный файл", fixedName("COM1")},
        {"serial_port_in_the_device_namespace", "это не обычный файл", fixedName("\\\\.\\COM2")},
        {"device_name_with_extension_in_a_folder", "это не обычный файл",
         [](const TempDir& dir, FailureHold&) { return dir.FilePath("COM1.txt"); }},
        {"nul_device", "это не обычный файл", fixedName("NUL")},
        {"physical_drive", "это не обычный файл", fixedName("\\\\.\\PhysicalDrive0")},
        {"global_root_device", "это не обычный файл", fixedName("\\\\?\\GLOBALROOT\\Device\\Null")},
        {"pipe_with_a_waiting_server", "это не обычный файл",
         [](const TempDir&, FailureHold& hold) {
             const std::string name = WaitingPipeName("main");
             std::vector<HANDLE> handles;
             EXPECT_TRUE(StartWaitingPipeServer(name, handles));
             for (const HANDLE h : handles)
                 keep(hold, h);
             return name;
         },
         [](const TempDir&) { ExpectServerStillWaiting(WaitingPipeName("main")); }},
        {"fifo_of_the_host_with_a_waiting_writer", "это не обычный файл",
         [](const TempDir& dir, FailureHold& hold) {
             if (!UnderWine()) {
                 hold.skip = "no host system here: not under Wine";
                 return std::string();
             }
             if (!StartWaitingWriter(dir))
                 hold.skip = "the host made no FIFO";
             return dir.FilePath("fifo");
         },
         [](const TempDir& dir) { ExpectWriterStillWaiting(dir); }},
        // A verbatim name is taken as it stands: "gone." is not "gone".
        {"verbatim_name_with_a_trailing_dot", "файл не найден",
         [](const TempDir& dir, FailureHold&) {
             WriteFile(dir.FilePath("gone"), "another file");
             return "\\\\?\\" + dir.FilePath("gone.");
         }},
    };
}
