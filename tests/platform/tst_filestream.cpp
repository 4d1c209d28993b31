// The read-only file stream: what it refuses to open, reads, and how it notices
// a file that changes under it. Also the path and text helpers.

#include "FileStream.h"
#include "SysUtils.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string writeFile(const QTemporaryDir& dir, const char* name, const std::string& content)
{
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace

class TstFileStream : public QObject {
    Q_OBJECT

private slots:
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void readsAtThePositionAndReportsTheEnd();
    void readBufferFailsOnAShortRead();
    void noticesAFileChangedAfterOpening_data();
    void noticesAFileChangedAfterOpening();
    void onlyReadModesAreAccepted();
    void pathHelpers_data();
    void pathHelpers();
    void lowerCaseTouchesOnlyAsciiLetters();
};

void TstFileStream::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("regular file") << "regular" << true;
    QTest::newRow("symlink to a regular file") << "symlink" << true;
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("directory") << "directory" << false;
    QTest::newRow("FIFO without a writer") << "fifo" << false;
    QTest::newRow("character device") << "device" << false;
    QTest::newRow("socket") << "socket" << false;
    QTest::newRow("dangling symlink") << "dangling" << false;
}

void TstFileStream::opensOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string base = dir.path().toStdString() + "/";
    std::string path = base + "target";
    int socketFd = -1;
    if (kind == "regular") {
        path = writeFile(dir, "target", "abc");
    } else if (kind == "symlink") {
        writeFile(dir, "real", "abc");
        QCOMPARE(::symlink((base + "real").c_str(), path.c_str()), 0);
    } else if (kind == "directory") {
        QCOMPARE(::mkdir(path.c_str(), 0700), 0);
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    } else if (kind == "device") {
        path = "/dev/zero";
    } else if (kind == "socket") {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(path.size() < sizeof(address.sun_path));
        std::copy(path.begin(), path.end(), address.sun_path);
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    } else if (kind == "dangling") {
        QCOMPARE(::symlink((base + "nowhere").c_str(), path.c_str()), 0);
    }

    bool opened = false;
    try {
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        opened = true;
        QCOMPARE(stream.Size(), std::int64_t(3));
    } catch (const EFOpenError& e) {
        QVERIFY(std::string(e.what()).find(path) != std::string::npos);
    }
    if (socketFd >= 0)
        ::close(socketFd);
    QCOMPARE(opened, opens);
}

void TstFileStream::readsAtThePositionAndReportsTheEnd()
{
    QTemporaryDir dir;
    const std::string path = writeFile(dir, "f", "0123456789");
    TFileStream stream(path, fmOpenRead);
    char buffer[8] = {};
    stream.SetPosition(6);
    QCOMPARE(stream.Read(buffer, 8), 4);
    QCOMPARE(std::string(buffer, 4), std::string("6789"));
    QCOMPARE(stream.Position(), std::int64_t(10));
    QCOMPARE(stream.Read(buffer, 8), 0);
    stream.SetPosition(0);
    stream.ReadBuffer(buffer, 3);
    QCOMPARE(std::string(buffer, 3), std::string("012"));
}

void TstFileStream::readBufferFailsOnAShortRead()
{
    QTemporaryDir dir;
    const std::string path = writeFile(dir, "f", std::string(100, 'x'));
    TFileStream stream(path, fmOpenRead);
    QCOMPARE(stream.Size(), std::int64_t(100));
    QCOMPARE(::truncate(path.c_str(), 40), 0);
    char buffer[100];
    QVERIFY_THROWS_EXCEPTION(EReadError, stream.ReadBuffer(buffer, 100));
}

void TstFileStream::noticesAFileChangedAfterOpening_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("noticed");
    QTest::newRow("untouched") << "none" << false;
    QTest::newRow("read by someone else") << "read" << false;
    QTest::newRow("grown") << "append" << true;
    QTest::newRow("shortened") << "truncate" << true;
    QTest::newRow("rewritten in place, same size") << "rewrite" << true;
    QTest::newRow("replaced by another file") << "replace" << true;
}

void TstFileStream::noticesAFileChangedAfterOpening()
{
    QFETCH(QString, change);
    QFETCH(bool, noticed);
    QTemporaryDir dir;
    const std::string path = writeFile(dir, "f", "original content");
    TFileStream stream(path, fmOpenRead);
    if (change == "read") {
        std::ifstream other(path, std::ios::binary);
        std::string content;
        other >> content;
    } else if (change == "append") {
        std::ofstream(path, std::ios::binary | std::ios::app) << "more";
    } else if (change == "truncate") {
        QCOMPARE(::truncate(path.c_str(), 3), 0);
    } else if (change == "rewrite") {
        const int fd = ::open(path.c_str(), O_WRONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::pwrite(fd, "O", 1, 0), ssize_t(1));
        ::close(fd);
    } else if (change == "replace") {
        // The opened file loses its name (its change time moves with its link
        // count): no digest is better than one of a file no longer there.
        const std::string other = writeFile(dir, "g", "other content!!!");
        QCOMPARE(::rename(other.c_str(), path.c_str()), 0);
    }
    bool threw = false;
    try {
        stream.CheckUnchanged();
    } catch (const EReadError&) {
        threw = true;
    }
    QCOMPARE(threw, noticed);
}

void TstFileStream::onlyReadModesAreAccepted()
{
    QTemporaryDir dir;
    const std::string path = writeFile(dir, "f", "x");
    QVERIFY_THROWS_EXCEPTION(EFOpenError, TFileStream(path, 0x0002));
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("x"));  // untouched
}

void TstFileStream::pathHelpers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("withDelimiter");
    QTest::newRow("absolute") << "/home/u/a.iso" << "/home/u/" << "a.iso" << "/home/u/a.iso/";
    QTest::newRow("root file") << "/a" << "/" << "a" << "/a/";
    QTest::newRow("no folder") << "a.txt" << "" << "a.txt" << "a.txt/";
    QTest::newRow("folder only") << "/tmp/" << "/tmp/" << "" << "/tmp/";
    QTest::newRow("empty") << "" << "" << "" << "/";
}

void TstFileStream::pathHelpers()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, withDelimiter);
    QCOMPARE(QString::fromStdString(ExtractFilePath(path.toStdString())), folder);
    QCOMPARE(QString::fromStdString(ExtractFileName(path.toStdString())), name);
    QCOMPARE(QString::fromStdString(IncludeTrailingPathDelimiter(path.toStdString())), withDelimiter);
    QCOMPARE(QString::fromStdString(IncludeTrailingPathDelimiter(folder.toStdString()) + name.toStdString()),
             folder.isEmpty() ? "/" + name : path);
}

void TstFileStream::lowerCaseTouchesOnlyAsciiLetters()
{
    QCOMPARE(LowerCase("0AF9D41B8CEE\xC0\xDF-Zz"), std::string("0af9d41b8cee\xC0\xDF-zz"));
}

QTEST_GUILESS_MAIN(TstFileStream)
#include "tst_filestream.moc"
