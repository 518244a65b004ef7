#include "plainfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace PlainFile {

namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

QString KindRefusal(const struct stat& st, TLinks links)
{
    if (S_ISLNK(st.st_mode)) return QStringLiteral("is a symbolic link");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("is a folder");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("is a named pipe (FIFO)");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("is a device");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("is a socket");
    if (!S_ISREG(st.st_mode)) return QStringLiteral("is not a plain file");
    if (links == TLinks::Single && st.st_nlink > 1) {
        const auto others = qulonglong(st.st_nlink - 1);
        return others == 1 ? QStringLiteral("has another name (a hard link)")
                           : QStringLiteral("has %1 other names (hard links)").arg(others);
    }
    return {};
}

QString Refusal(const QString& path, TLinks links, bool* missing)
{
    if (missing) *missing = false;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            if (missing) *missing = true;
            return {};
        }
        return SystemText(error);
    }
    return KindRefusal(st, links);
}

int OpenRead(const QString& path, QString& why, TLinks links, bool* missing)
{
    if (missing) *missing = false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && missing) *missing = true;
        // O_NOFOLLOW on a link gives ELOOP: say what the name is, not the system's loop.
        struct stat st {};
        why = error == ELOOP && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode)
                  ? KindRefusal(st)
                  : SystemText(error);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = SystemText(errno);
        ::close(fd);
        return -1;
    }
    why = KindRefusal(st, links);
    if (!why.isEmpty()) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int CreateNew(const QString& path, mode_t mode, QString& why, bool readToo)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (readToo ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) why = SystemText(errno);
    return fd;
}

bool ReadAll(int fd, qint64 maxBytes, QByteArray& bytes, QString& why)
{
    bytes.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = SystemText(errno);
        return false;
    }
    const auto tooLarge = [&] { return QStringLiteral("is too large (over %1 bytes)").arg(maxBytes); };
    if (st.st_size > maxBytes) {
        why = tooLarge();
        return false;
    }
    // The size may change while the file is read: read to its end, never past the bound.
    bytes.resize(qsizetype(st.st_size) + 1);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) {
                why = tooLarge();
                bytes.clear();
                return false;
            }
            bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, qMax<qint64>(2 * got, 4096))));
        }
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = SystemText(errno);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    if (got > maxBytes) {
        why = tooLarge();
        bytes.clear();
        return false;
    }
    bytes.truncate(qsizetype(got));
    return true;
}

TRead Read(const QString& path, qint64 maxBytes, TLinks links)
{
    TRead read;
    const int fd = OpenRead(path, read.Why, links, &read.Missing);
    if (fd < 0) return read;
    ReadAll(fd, maxBytes, read.Bytes, read.Why);
    ::close(fd);
    return read;
}

}  // namespace PlainFile
