// Plain files only (unit PlainFile): the one way the program opens a file on a project's account.
//
// Conventions of the main program: see dataentry/util/exceptions.h.
//
// A project folder may come from someone else (a zip, a shared drive), so what stands under a
// project's names is not trusted: a symbolic link may point anywhere, a FIFO blocks a reader
// until something writes to it, a device (/dev/zero) never ends, and a hard link makes a
// truncation reach another name. The routines here open only a plain file under the name
// itself, never through a link (O_NOFOLLOW), never blocking on a FIFO (O_NONBLOCK, then the
// kind is checked on the open file, so it cannot change between the check and the open), and
// read at most a bound; a file the program makes new is made with O_EXCL, so that nothing
// planted under its name is opened in its place.
//
//     const PlainFile::TRead read = PlainFile::Read(path, 4 << 20);
//     if (!read.Ok()) ... read.Why: "is a symbolic link", "is too large (over 4 MB)", "No such
//                         file or directory", ...
//     QString why;
//     const int fd = PlainFile::CreateNew(path, 0644, why);   // -1: why says why
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace PlainFile {

// Whether a file may have other names (hard links) than the one it is opened by.
enum class TLinks { Any, Single };

// What the status `st` of a file under a project's name makes it, when it is not a plain file
// the program may take: "is a symbolic link", "is a folder", "is a named pipe (FIFO)", "is a
// device", "is a socket", "is not a plain file", or, with TLinks::Single, "has N other names
// (hard links)"; empty for a plain file.
QString KindRefusal(const struct stat& st, TLinks links = TLinks::Any);

// The refusal of the file under `path` as it stands (lstat, so a link is seen as a link):
// KindRefusal, or the system's text when it cannot be looked at; `missing` (when given) is set
// when there is no file of that name, and the refusal is then empty.
QString Refusal(const QString& path, TLinks links = TLinks::Any, bool* missing = nullptr);

// Opens `path` for reading as a plain file (O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, its
// kind checked on the open file, then blocking again). Returns the descriptor, or -1 with the
// reason in `why` (the system's text, or KindRefusal); `missing` (when given) is set when there
// is no file of that name.
int OpenRead(const QString& path, QString& why, TLinks links = TLinks::Any, bool* missing = nullptr);
// The same for reading and writing (O_RDWR): an existing file the program takes over as it is,
// never truncated.
int OpenUpdate(const QString& path, QString& why, TLinks links = TLinks::Any, bool* missing = nullptr);

// Where the symbolic link `path` points, as it is written in the link ("../outside/notes.txt");
// empty when `path` is no link.
QString LinkTarget(const QString& path);
// The refusal of `path` as Refusal gives it, a symbolic link with where it points: "is a
// symbolic link to ../outside/notes.txt".
QString RefusalShowingLink(const QString& path, TLinks links = TLinks::Any, bool* missing = nullptr);

// Makes the new file `path` (O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, for writing, or for
// reading and writing with `readToo`). Returns the descriptor, or -1 with the system's reason in
// `why` ("File exists" when anything, a link included, stands under that name) and its errno
// value in `error` (when given).
int CreateNew(const QString& path, mode_t mode, QString& why, bool readToo = false, int* error = nullptr);

// Takes the exclusive lock of the open file `fd` (an open-file-description lock, F_OFD_SETLK,
// not waited for; the system drops it when the file is closed, also when its process ends): 0,
// or the system's error (EAGAIN or EACCES while another holds it).
int Lock(int fd);
// Whether the open file `fd` is the file that stands under `path` now (not what a link of that
// name leads to): false once its name was removed or given to another file, as a lock taken on a
// file whose holder before removed it would be a lock on no name.
bool IsNamed(int fd, const QString& path);

// The refusal of a file larger than `maxBytes`: "is too large (over N bytes)".
QString TooLarge(qint64 maxBytes);

// A whole plain file read with a bound.
struct TRead {
    QByteArray Bytes;
    QString Why;           // empty when read
    bool Missing = false;  // no file of that name (Why says so too)
    bool Refused = false;  // refused for what it is (its kind, its links, its size), not a failure
                           // of the system: Why is then "is a ..." or "has ..."
    bool Ok() const { return Why.isEmpty(); }
};

// Reads the plain file `path` whole (OpenRead), at most `maxBytes` bytes: a larger file is
// refused unread, with "is too large (over N bytes)" in Why.
TRead Read(const QString& path, qint64 maxBytes, TLinks links = TLinks::Any);

// Reads all of the open file `fd` from its start, at most `maxBytes`: false with the reason in
// `why` when it cannot be read or is larger.
bool ReadAll(int fd, qint64 maxBytes, QByteArray& bytes, QString& why);

// The SHA-256 hash of a plain file's bytes, read in pieces (so a large file costs no memory),
// at most `maxBytes` of them; Why, Missing and Refused as for TRead.
struct THash {
    QByteArray Hash;
    QString Why;
    bool Missing = false;
    bool Refused = false;
    bool Ok() const { return Why.isEmpty(); }
};
THash Sha256(const QString& path, qint64 maxBytes, TLinks links = TLinks::Any);
// The same of the open file `fd`, from where it stands to its end (Hash, or Why and Refused).
void Sha256Of(int fd, qint64 maxBytes, THash& result);

// Empty when `path` is a plain text file that may be handed to a text editor: a plain file
// under the name itself (not a link, a FIFO, a device, a folder) whose first 64 KB hold no NUL
// byte; else why not, to follow "it": "is a symbolic link to ...", "is a named pipe (FIFO)", "is
// not a text file (it holds bytes that no text holds)", "does not exist", "cannot be read
// (Permission denied)".
QString TextFileRefusal(const QString& path);

}  // namespace PlainFile
