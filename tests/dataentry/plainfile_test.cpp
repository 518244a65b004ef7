// Plain files only: what stands under a name in a folder that came from someone else (a link, a
// FIFO, a device, a folder, a hard link) is refused without being followed, waited on or read
// without end, and a new file is never made through what stands under its name.
#include "util/plainfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Folder(const char* name)
{
    const QString folder = QStringLiteral(TEST_TMP_DIR "/plainfile-") + QString::fromLatin1(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

}  // namespace

TEST(PlainFile, ReadsAPlainFileAndRefusesEveryOtherKindUnderTheName)
{
    const QString dir = Folder("kinds");
    const QString outside = dir + "/outside.txt";
    Put(outside, "not the project's");
    Put(dir + "/plain.tmm", "mass");
    ASSERT_EQ(::symlink(Bytes(outside).constData(), Bytes(dir + "/link.tmm").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", Bytes(dir + "/zero.tmm").constData()), 0);
    ASSERT_EQ(::mkfifo(Bytes(dir + "/fifo.tmm").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir + "/folder.tmm"));
    ASSERT_EQ(::link(Bytes(outside).constData(), Bytes(dir + "/hard.tmm").constData()), 0);

    struct Case {
        const char* name;
        PlainFile::TLinks links;
        const char* why;  // "" when read
    };
    const Case cases[] = {
        {"plain.tmm", PlainFile::TLinks::Single, ""},
        {"link.tmm", PlainFile::TLinks::Any, "is a symbolic link"},
        {"zero.tmm", PlainFile::TLinks::Any, "is a symbolic link"},
        {"fifo.tmm", PlainFile::TLinks::Any, "is a named pipe (FIFO)"},  // and no wait for a writer
        {"folder.tmm", PlainFile::TLinks::Any, "is a folder"},
        {"hard.tmm", PlainFile::TLinks::Any, ""},
        {"hard.tmm", PlainFile::TLinks::Single, "has another name (a hard link)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlainFile::TRead read = PlainFile::Read(dir + "/" + c.name, 1 << 20, c.links);
        EXPECT_EQ(read.Why, QString::fromLatin1(c.why));
        EXPECT_FALSE(read.Missing);
        EXPECT_EQ(PlainFile::Refusal(dir + "/" + c.name, c.links), QString::fromLatin1(c.why));
    }
    EXPECT_EQ(PlainFile::Read(dir + "/plain.tmm", 100).Bytes, QByteArray("mass"));

    const PlainFile::TRead missing = PlainFile::Read(dir + "/none.tmm", 100);
    EXPECT_TRUE(missing.Missing);
    EXPECT_FALSE(missing.Ok());
    bool gone = false;
    EXPECT_EQ(PlainFile::Refusal(dir + "/none.tmm", PlainFile::TLinks::Any, &gone), QString());
    EXPECT_TRUE(gone);
    EXPECT_EQ(Contents(outside), QByteArray("not the project's"));
}

TEST(PlainFile, ReadsNoMoreThanItsBound)
{
    const QString dir = Folder("bound");
    Put(dir + "/ten.txt", "0123456789");
    EXPECT_EQ(PlainFile::Read(dir + "/ten.txt", 10).Bytes, QByteArray("0123456789"));
    const PlainFile::TRead over = PlainFile::Read(dir + "/ten.txt", 9);
    EXPECT_EQ(over.Why, QStringLiteral("is too large (over 9 bytes)"));
    EXPECT_TRUE(over.Bytes.isEmpty());
    Put(dir + "/empty.txt", "");
    EXPECT_TRUE(PlainFile::Read(dir + "/empty.txt", 0).Ok());

    // A file whose size the system does not tell (a /proc file reads 0 bytes in its status) is
    // still held to the bound while it is read.
    QByteArray bytes;
    QString why;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(PlainFile::ReadAll(fd, 16, bytes, why));
    EXPECT_EQ(why, QStringLiteral("is too large (over 16 bytes)"));
    ::close(fd);
}

TEST(PlainFile, MakesANewFileNeverThroughWhatStandsUnderItsName)
{
    const QString dir = Folder("create");
    const QString outside = dir + "/outside.txt";
    Put(outside, "keep");
    ASSERT_EQ(::symlink(Bytes(outside).constData(), Bytes(dir + "/P.tmlock").constData()), 0);
    ASSERT_EQ(::symlink(Bytes(dir + "/nowhere").constData(), Bytes(dir + "/Q.tmlock").constData()), 0);

    QString why;
    EXPECT_EQ(PlainFile::CreateNew(dir + "/P.tmlock", 0644, why), -1);
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(EEXIST)));
    EXPECT_EQ(PlainFile::CreateNew(dir + "/Q.tmlock", 0644, why), -1);  // a dangling link too
    EXPECT_FALSE(QFile::exists(dir + "/nowhere"));
    EXPECT_EQ(Contents(outside), QByteArray("keep"));

    const int fd = PlainFile::CreateNew(dir + "/R.tmlock", 0600, why, true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_EQ(PlainFile::Read(dir + "/R.tmlock", 10).Bytes, QByteArray("x"));
}
