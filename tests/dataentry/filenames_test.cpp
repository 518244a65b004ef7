// Names that are no UTF-8 text: a folder that holds thousands of them (an archive unpacked from
// another system) is told of in one short message that names the first few and gives their count,
// instead of one that lists every name (which held the open dialog for a minute).
#include "util/filenames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Removes the folder with every name in it, also those that are no UTF-8 text (which QDir
// cannot name).
void RemoveFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ::unlink((path + '/' + entry->d_name).constData());
        ::closedir(dir);
    }
    ::rmdir(path.constData());
}

TEST(FileNames, AFolderOfManyNamesThatAreNotUtf8IsToldByAFewOfThemAndTheirCount)
{
    const QString folder = QStringLiteral(TEST_TMP_DIR "/filenames-many");
    RemoveFolder(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        const QByteArray name = QFile::encodeName(folder) + "/caf\xe9" + QByteArray::number(10000 + i) + ".tmx";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << i;
        ::close(fd);
    }

    const QString notice = FileNames::FolderNotice(folder);
    EXPECT_EQ(notice, QStringLiteral("The folder %1 holds 20000 files or folders whose names are not UTF-8 text: "
                                     "caf\\xE910000.tmx, caf\\xE910001.tmx, caf\\xE910002.tmx, caf\\xE910003.tmx, "
                                     "caf\\xE910004.tmx and 19995 more. They are not listed here and cannot be opened, "
                                     "since the program reads and writes file names as UTF-8 only; give each a UTF-8 "
                                     "name to open them.")
                          .arg(folder));

    // One of them named on the command line: the same few and the count.
    const QString message = FileNames::NotUtf8Message(folder + QStringLiteral("/caf\uFFFD10007.tmx"));
    EXPECT_TRUE(message.endsWith(QStringLiteral("(the file names there that are not: caf\\xE910000.tmx, caf\\xE910001.tmx, "
                                                "caf\\xE910002.tmx, caf\\xE910003.tmx, caf\\xE910004.tmx and 19995 "
                                                "more). The program reads and writes file names as UTF-8 only; give "
                                                "the file and its folders UTF-8 names to open it.")))
        << message.toStdString();
    EXPECT_LT(message.size(), 600);
    RemoveFolder(folder);
}

}  // namespace
