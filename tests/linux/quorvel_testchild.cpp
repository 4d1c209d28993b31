// Another program for the tests, doing to a file what other programs do.
//
//   quorvel-testchild fifo-writer PATH     opens the FIFO for writing (waits
//       for a reader), writes "x" and ends; a reader that went away kills it
//       with SIGPIPE
//   quorvel-testchild hold-writable PATH   holds the file open for writing
//   quorvel-testchild map-writable PATH    keeps a writable shared mapping of
//       the file (its descriptor closed) and changes its first byte on each
//       line "change"
//   quorvel-testchild open-for-writing PATH   on the line "go", opens the file
//       for writing, on the line "truncate" truncates it to 1000 bytes, and
//       prints "done" and how long that took, in milliseconds
//   quorvel-testchild idle                 does nothing
// Each prints "ready" once set up, and ends at the end of its standard input.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void say(const std::string& line)
{
    std::cout << line << std::endl;
}

int fail(const char* what)
{
    say(std::string("error ") + what + ": " + std::strerror(errno));
    return 3;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const char* path = argc > 2 ? argv[2] : "";
    std::string line;
    if (mode == "fifo-writer") {
        const int fd = ::open(path, O_WRONLY);
        if (fd < 0)
            return fail("open");
        return ::write(fd, "x", 1) == 1 ? 0 : 4;
    }
    if (mode == "hold-writable") {
        const int fd = ::open(path, O_WRONLY);
        if (fd < 0)
            return fail("open");
        say("ready");
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (mode == "map-writable") {
        const int fd = ::open(path, O_RDWR);
        if (fd < 0)
            return fail("open");
        struct stat st {};
        ::fstat(fd, &st);
        void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (map == MAP_FAILED)
            return fail("mmap");
        auto* bytes = static_cast<unsigned char*>(map);
        bytes[0] ^= 0x5A;  // dirtied before the reader comes
        say("ready");
        while (std::getline(std::cin, line)) {
            if (line == "change") {
                bytes[0] ^= 0xA5;
                say("changed");
            }
        }
        return 0;
    }
    if (mode == "open-for-writing") {
        say("ready");
        while (std::getline(std::cin, line)) {
            const auto start = std::chrono::steady_clock::now();
            if (line == "go") {
                const int fd = ::open(path, O_WRONLY);
                if (fd < 0)
                    return fail("open");
                ::close(fd);
            } else if (line == "truncate") {
                if (::truncate(path, 1000) != 0)
                    return fail("truncate");
            } else {
                continue;
            }
            const auto took = std::chrono::steady_clock::now() - start;
            say("done " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        }
        return 0;
    }
    if (mode == "idle") {
        say("ready");
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
