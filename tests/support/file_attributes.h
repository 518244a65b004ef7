// Helper shared by the fault tests of the main program's files: a file attribute of the file
// system (append-only, immutable) set or cleared, to make a file that cannot be replaced.
#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace TestSupport {

// Sets or clears a file's attribute (FS_APPEND_FL, FS_IMMUTABLE_FL); false where the file
// system or the user cannot.
inline bool SetFileAttribute(const QString& path, int attribute, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | attribute) : (flags & ~attribute);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

}  // namespace TestSupport
