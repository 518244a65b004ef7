/*
 * Opens, reads and hashes files only when they are plain files, and otherwise reports why in a
 * short phrase meant to follow the file's name ("is a folder", "has another name (a hard link)").
 * Open in the unnamed namespace is the common gate: it checks the name with lstat, opens without
 * following links and without blocking, judges the open descriptor again with fstat, then makes
 * reads block. Read and Sha256 build on it with ReadAll or Sha256Of, each bounded by maxBytes, and
 * close the descriptor themselves; OpenRead and OpenUpdate leave it to the caller.
 */
#include "plainfile.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace PlainFile {

namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

// The link test comes first and only means something for an lstat result; the hard-link count is
// judged only once the file is known to be plain. Empty means accepted.
QString KindRefusal(const struct stat& st, TLinks links)
{
    if (S_ISLNK(st.st_mode)) return QStringLiteral("is a symbolic link");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("is a folder");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("is a named pipe (FIFO)");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("is a device");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("is a socket");
    if (!S_ISREG(st.st_mode)) return QStringLiteral("is not a plain file");
    // An st_nlink of 3 gives "has 2 other names (hard links)".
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
    // lstat judges a symbolic link itself, not its target. A missing file returns empty with
    // *missing set, so callers must read `missing` to tell absence from acceptance.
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

namespace {

// OpenRead and OpenUpdate with the access mode `mode`; `refused` (when given) is set when the
// file is refused for its kind or its links.
int Open(const QString& path, int mode, QString& why, TLinks links, bool* missing, bool* refused)
{
    if (missing) *missing = false;
    if (refused) *refused = false;
    const QByteArray name = QFile::encodeName(path);
    // A device is not even opened (opening some does something); the kind is checked again on
    // the open file, which cannot change under it.
    struct stat named {};
    // When lstat fails, open below reports the error instead.
    if (::lstat(name.constData(), &named) == 0 && (S_ISCHR(named.st_mode) || S_ISBLK(named.st_mode))) {
        why = KindRefusal(named, links);
        if (refused) *refused = true;
        return -1;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    const int fd = ::open(name.constData(), mode | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && missing) *missing = true;
        // O_NOFOLLOW on a link gives ELOOP: say what the name is, not the system's loop.
        struct stat st {};
        // Only an ELOOP caused by a link at the name is reported as a link; any other ELOOP keeps
        // the system's text.
        const bool link = error == ELOOP && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        why = link ? KindRefusal(st) : SystemText(error);
        if (link && refused) *refused = true;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = SystemText(errno);
        ::close(fd);
        return -1;
    }
    // Judged on the descriptor, so a name replaced between the lstat and the open is judged by
    // what was opened.
    why = KindRefusal(st, links);
    if (!why.isEmpty()) {
        if (refused) *refused = true;
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Reads from here on block normally; if F_GETFL fails the flags stay as they are.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

QString TooLarge(qint64 maxBytes) { return QStringLiteral("is too large (over %1 bytes)").arg(maxBytes); }

int OpenRead(const QString& path, QString& why, TLinks links, bool* missing)
{
    return Open(path, O_RDONLY, why, links, missing, nullptr);
}

int OpenUpdate(const QString& path, QString& why, TLinks links, bool* missing)
{
    return Open(path, O_RDWR, why, links, missing, nullptr);
}

QString LinkTarget(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
    // Zero or a failure, such as a name that is no link, gives empty.
    if (n <= 0) return {};
    target.truncate(qsizetype(n));
    return QFile::decodeName(target);
}

QString RefusalShowingLink(const QString& path, TLinks links, bool* missing)
{
    const QString why = Refusal(path, links, missing);
    struct stat st {};
    // The target is added only to a refusal whose name is a link: "is a symbolic link to
    // /some/target".
    if (why.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return why;
    const QString target = LinkTarget(path);
    return target.isEmpty() ? why : why + QStringLiteral(" to ") + target;
}

int CreateNew(const QString& path, mode_t mode, QString& why, bool readToo, int* error)
{
    // O_EXCL with O_NOFOLLOW fails with EEXIST when anything, even a dangling link, has the name,
    // so an existing file is never truncated or followed.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (readToo ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        const int e = errno;
        why = SystemText(e);
        if (error) *error = e;
    }
    return fd;
}

int Lock(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The zeroed l_start and l_len cover the whole file. The lock belongs to the open file
    // description and does not wait: a conflict returns errno (EAGAIN or EACCES), success returns
    // 0.
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool IsNamed(int fd, const QString& path)
{
    struct stat held {}, named {};
    // True only while the name is the same inode on the same device as the descriptor; lstat makes
    // a link put in its place not match.
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

bool ReadAll(int fd, qint64 maxBytes, QByteArray& bytes, QString& why)
{
    bytes.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = SystemText(errno);
        return false;
    }
    if (st.st_size > maxBytes) {
        why = TooLarge(maxBytes);
        return false;
    }
    // The size may change while the file is read: read to its end, never past the bound.
    bytes.resize(qsizetype(st.st_size) + 1);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) {
                why = TooLarge(maxBytes);
                bytes.clear();
                return false;
            }
            // The buffer doubles, at least to 4096, and never beyond maxBytes + 1. With maxBytes
            // 100 and 11 bytes read it grows to 101; filling that makes got 101 > 100, which is
            // refused.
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
        why = TooLarge(maxBytes);
        bytes.clear();
        return false;
    }
    bytes.truncate(qsizetype(got));
    return true;
}

TRead Read(const QString& path, qint64 maxBytes, TLinks links)
{
    TRead read;
    const int fd = Open(path, O_RDONLY, read.Why, links, &read.Missing, &read.Refused);
    if (fd < 0) return read;
    // Refused marks only the size bound; other read errors keep Refused false and set Why.
    if (!ReadAll(fd, maxBytes, read.Bytes, read.Why)) read.Refused = read.Why == TooLarge(maxBytes);
    ::close(fd);
    return read;
}

void Sha256Of(int fd, qint64 maxBytes, THash& result)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(64 * 1024, '\0');
    qint64 got = 0;
    for (;;) {
        // Reads from the descriptor's current offset, not from byte 0.
        const ssize_t n = ::read(fd, piece.data(), size_t(piece.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.Why = SystemText(errno);
            return;
        }
        if (n == 0) break;
        got += n;
        // Tested before the piece is added, so at most maxBytes bytes are hashed; a file of
        // exactly maxBytes passes.
        if (got > maxBytes) {
            result.Why = TooLarge(maxBytes);
            result.Refused = true;
            return;
        }
        hash.addData(QByteArrayView(piece.constData(), n));
    }
    result.Hash = hash.result();
}

THash Sha256(const QString& path, qint64 maxBytes, TLinks links)
{
    THash result;
    const int fd = Open(path, O_RDONLY, result.Why, links, &result.Missing, &result.Refused);
    if (fd < 0) return result;
    Sha256Of(fd, maxBytes, result);
    ::close(fd);
    return result;
}

QString TextFileRefusal(const QString& path)
{
    bool missing = false;
    // TLinks::Any accepts hard links; the missing case gets its own phrase here.
    QString why = RefusalShowingLink(path, TLinks::Any, &missing);
    if (missing) return QStringLiteral("does not exist");
    if (!why.isEmpty()) return why;
    bool refused = false;
    const int fd = Open(path, O_RDONLY, why, TLinks::Any, nullptr, &refused);
    // A refusal already reads as a phrase; a system error is wrapped as "cannot be read (...)".
    if (fd < 0) return refused ? why : QStringLiteral("cannot be read (%1)").arg(why);
    QByteArray head(64 * 1024, '\0');
    ssize_t n = 0;
    do n = ::read(fd, head.data(), size_t(head.size()));
    while (n < 0 && errno == EINTR);
    if (n < 0) why = QStringLiteral("cannot be read (%1)").arg(SystemText(errno));
    ::close(fd);
    // A NUL byte in what one read returned, at most 64 KiB, marks the file as not text; an empty
    // file passes.
    if (n > 0 && head.left(qsizetype(n)).contains('\0'))
        why = QStringLiteral("is not a text file (it holds bytes that no text holds)");
    return why;
}

}  // namespace PlainFile
