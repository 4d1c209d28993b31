// A small FUSE file system for the tests: files whose reported size is not
// their length, reads that answer slowly, and opens or reads held until the
// test lets them go, as a hung network mount holds them.
//
//   quorvel-testfs MOUNTPOINT
//
// It mounts, prints "ready" (or "error TEXT" and exits 2), then reads commands
// on standard input, one per line, each answered by "ok" or "error TEXT":
//   file NAME LENGTH REPORTED SEED [hold-open] [hold-at OFFSET] [slow MS]
//        [interruptible] [fail-at OFFSET]
//     a file of LENGTH bytes (TestFsContent) that reports REPORTED as its
//     size; hold-open holds its next open, hold-at its next read that reaches
//     OFFSET; slow answers each read after MS milliseconds; interruptible
//     answers a held request with EINTR when the kernel passes on a signal
//     the reader got (otherwise the request stays held until released);
//     fail-at answers every read that reaches OFFSET with EIO, as a failing
//     disk does.
//   release NAME   answers the file's held requests and holds no more.
//   quit           unmounts and exits (so does the end of standard input).
// Events are printed as they happen: "held-open NAME", "held-read NAME",
// "interrupted NAME", "opened NAME".

#define FUSE_USE_VERSION 35
#include "TestFsContent.h"

#include <fuse_lowlevel.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct File {
    std::string name;
    std::uint64_t length = 0;
    std::uint64_t reported = 0;
    std::uint32_t seed = 0;
    bool holdOpen = false;
    bool holdRead = false;
    std::uint64_t holdAt = 0;
    int slowMs = 0;
    bool interruptible = false;
    bool failRead = false;
    std::uint64_t failAt = 0;
};

struct Held {
    fuse_req_t req;
    fuse_ino_t ino;
    bool isOpen;
    fuse_file_info fi;
    std::size_t size;
    off_t offset;
};

std::vector<File> files;  // inode = index + 2
std::vector<Held*> held;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

File* fileOf(fuse_ino_t ino)
{
    if (ino < 2 || ino - 2 >= files.size())
        return nullptr;
    return &files[ino - 2];
}

void attrOf(fuse_ino_t ino, struct stat& st)
{
    st = {};
    st.st_ino = ino;
    st.st_uid = ::getuid();
    st.st_gid = ::getgid();
    st.st_mtim.tv_sec = st.st_ctim.tv_sec = st.st_atim.tv_sec = 1'000'000'000;
    if (ino == FUSE_ROOT_ID) {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    } else {
        st.st_mode = S_IFREG | 0644;
        st.st_nlink = 1;
        st.st_size = static_cast<off_t>(fileOf(ino)->reported);
    }
}

void answerRead(fuse_req_t req, const File& file, std::size_t size, off_t offset)
{
    const auto at = static_cast<std::uint64_t>(offset);
    std::string data;
    if (at < file.length) {
        const std::uint64_t count = std::min<std::uint64_t>(size, file.length - at);
        data.resize(count);
        for (std::uint64_t i = 0; i < count; ++i)
            data[i] = static_cast<char>(TestFsByte(file.seed, at + i));
    }
    fuse_reply_buf(req, data.data(), data.size());
}

void answerOpen(fuse_req_t req, fuse_file_info* fi)
{
    // Reads go to the file system itself, not through the page cache, which
    // would stop at the reported size.
    fi->direct_io = 1;
    fi->keep_cache = 0;
    fuse_reply_open(req, fi);
}

void forget(Held* h)
{
    for (auto it = held.begin(); it != held.end(); ++it) {
        if (*it == h) {
            held.erase(it);
            break;
        }
    }
    delete h;
}

void onInterrupt(fuse_req_t, void* data)
{
    auto* h = static_cast<Held*>(data);
    File* file = fileOf(h->ino);
    if (!file || !file->interruptible)
        return;
    fuse_reply_err(h->req, EINTR);
    say("interrupted " + file->name);
    forget(h);
}

void hold(fuse_req_t req, fuse_ino_t ino, bool isOpen, fuse_file_info* fi, std::size_t size, off_t offset)
{
    auto* h = new Held{req, ino, isOpen, fi ? *fi : fuse_file_info{}, size, offset};
    held.push_back(h);
    say(std::string(isOpen ? "held-open " : "held-read ") + fileOf(ino)->name);
    fuse_req_interrupt_func(req, onInterrupt, h);
}

void fsLookup(fuse_req_t req, fuse_ino_t parent, const char* name)
{
    if (parent != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].name == name) {
            fuse_entry_param entry {};
            entry.ino = i + 2;
            attrOf(entry.ino, entry.attr);
            fuse_reply_entry(req, &entry);  // timeouts 0: the size is asked for each time
            return;
        }
    }
    fuse_reply_err(req, ENOENT);
}

void fsGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*)
{
    if (ino != FUSE_ROOT_ID && !fileOf(ino)) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    struct stat st {};
    attrOf(ino, st);
    fuse_reply_attr(req, &st, 0);
}

void fsOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi)
{
    File* file = fileOf(ino);
    if (!file) {
        fuse_reply_err(req, ino == FUSE_ROOT_ID ? EISDIR : ENOENT);
        return;
    }
    if ((fi->flags & O_ACCMODE) != O_RDONLY) {
        fuse_reply_err(req, EACCES);
        return;
    }
    say("opened " + file->name);
    if (file->holdOpen) {
        file->holdOpen = false;
        hold(req, ino, true, fi, 0, 0);
        return;
    }
    answerOpen(req, fi);
}

void fsRead(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t offset, fuse_file_info*)
{
    File* file = fileOf(ino);
    if (!file) {
        fuse_reply_err(req, EBADF);
        return;
    }
    if (file->holdRead && static_cast<std::uint64_t>(offset) + size > file->holdAt) {
        file->holdRead = false;
        hold(req, ino, false, nullptr, size, offset);
        return;
    }
    if (file->failRead && static_cast<std::uint64_t>(offset) + size > file->failAt) {
        fuse_reply_err(req, EIO);
        return;
    }
    if (file->slowMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(file->slowMs));
    answerRead(req, *file, size, offset);
}

std::string command(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "file") {
        File file;
        in >> file.name >> file.length >> file.reported >> file.seed;
        if (!in || file.name.find('/') != std::string::npos)
            return "error bad file command";
        std::string option;
        while (in >> option) {
            if (option == "hold-open") {
                file.holdOpen = true;
            } else if (option == "hold-at") {
                file.holdRead = true;
                in >> file.holdAt;
            } else if (option == "slow") {
                in >> file.slowMs;
            } else if (option == "interruptible") {
                file.interruptible = true;
            } else if (option == "fail-at") {
                file.failRead = true;
                in >> file.failAt;
            } else {
                return "error unknown option " + option;
            }
        }
        files.push_back(file);
        return "ok";
    }
    if (verb == "release") {
        std::string name;
        in >> name;
        for (File& file : files) {
            if (file.name != name)
                continue;
            file.holdOpen = file.holdRead = false;
            for (Held* h : std::vector<Held*>(held)) {
                if (h->ino - 2 != static_cast<fuse_ino_t>(&file - files.data()))
                    continue;
                if (h->isOpen)
                    answerOpen(h->req, &h->fi);
                else
                    answerRead(h->req, file, h->size, h->offset);
                forget(h);
            }
            return "ok";
        }
        return "error no file " + name;
    }
    return "error unknown command " + verb;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT\n", argv[0]);
        return 2;
    }
    fuse_lowlevel_ops ops {};
    ops.lookup = fsLookup;
    ops.getattr = fsGetattr;
    ops.open = fsOpen;
    ops.read = fsRead;

    char program[] = "quorvel-testfs";
    char* fuseArgv[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, fuseArgv);
    fuse_session* session = fuse_session_new(&args, &ops, sizeof ops, nullptr);
    // The session keeps what it needs; the arguments it added are ours to free.
    fuse_opt_free_args(&args);
    if (!session || fuse_session_mount(session, argv[1]) != 0) {
        say("error cannot mount at " + std::string(argv[1]));
        return 2;
    }
    say("ready");

    fuse_buf buffer {};
    std::string input;
    pollfd fds[2] = {{fuse_session_fd(session), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    bool quit = false;
    while (!quit && !fuse_session_exited(session)) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents) {
            const int got = fuse_session_receive_buf(session, &buffer);
            if (got == -EINTR || got == -EAGAIN)
                continue;
            if (got <= 0)
                break;
            fuse_session_process_buf(session, &buffer);
        }
        if (fds[1].revents) {
            char chunk[4096];
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got <= 0)
                break;
            input.append(chunk, static_cast<std::size_t>(got));
            std::size_t end;
            while ((end = input.find('\n')) != std::string::npos) {
                const std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                if (line == "quit") {
                    quit = true;
                    break;
                }
                say(command(line));
            }
        }
    }
    for (Held* h : std::vector<Held*>(held)) {
        fuse_reply_err(h->req, EIO);
        forget(h);
    }
    std::free(buffer.mem);
    fuse_session_unmount(session);
    fuse_session_destroy(session);
    return 0;
}
