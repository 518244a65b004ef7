// Files written whole or not at all: what a replaced file keeps (its permissions), what stands
// under its name (a link is replaced, never followed; a FIFO is refused), what a failure leaves
// (the old file, no temporary file), and the message. Full disks and read-only files through
// the main window: tests/app/faults. A group of files replaced as one: what a commit record left
// by a save that ended part-way comes to, what a record planted beside the files comes to (it
// reaches no file outside the group), and a save that fails after its first rename (nothing is
// saved). A save killed at each step of its commit: tests/app/faults/killedsave_test.cpp.
#include "file_attributes.h"
#include "util/safewrite.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <map>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Folder(const char* name)
{
    const QString folder = QStringLiteral(TEST_TMP_DIR "/safewrite-") + QString::fromLatin1(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t Mode(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

QByteArray Name(const QString& path) { return QFile::encodeName(path); }

// The files of a folder with their bytes ("link -> target" for a symbolic link, "(fifo)", a
// folder as "(folder)").
std::map<QString, QByteArray> Listing(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo info(path);
        if (info.isSymLink()) files[name] = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir()) files[name] = "(folder)";
        else if (!info.isFile()) files[name] = "(fifo)";
        else files[name] = Bytes(path);
    }
    return files;
}

std::string Shown(const std::map<QString, QByteArray>& files)
{
    std::string text;
    for (const auto& [name, bytes] : files) text += name.toStdString() + "=" + bytes.left(40).toStdString() + "; ";
    return text;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EInOutError& e) {
        return e.message().toStdString();
    }
    return {};
}

TEST(SafeWrite, AReplacedFileKeepsItsPermissions)
{
    const QString folder = Folder("keeps");
    const QString path = folder + QStringLiteral("/pump.tmx");
    SafeWrite::WriteWhole(path, "old\r\n");
    ASSERT_EQ(::chmod(Name(path).constData(), 0640), 0);
    SafeWrite::WriteWhole(path, "new\r\n");
    EXPECT_EQ(Bytes(path), "new\r\n");
    EXPECT_EQ(Mode(path), mode_t(0640));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1) << "no temporary file left";
}

// A write replaces the name it is given: a symbolic link or a hard link under that name is
// replaced by the new file, and the file it shared its bytes with, outside, stays byte for byte;
// a FIFO there is refused with a message that says what it is, and stays.
TEST(SafeWrite, AWriteReplacesItsNameNeverWhatALinkThereReaches)
{
    const QString folder = Folder("links");
    const QString outside = Folder("links-outside");
    Write(outside + QStringLiteral("/notes.txt"), "the user's notes\n");
    Write(outside + QStringLiteral("/thesis.txt"), "the user's thesis\n");
    Write(outside + QStringLiteral("/view.bmp"), "the user's picture\n");
    const auto before = Listing(outside);
    ASSERT_EQ(::symlink("../safewrite-links-outside/notes.txt", Name(folder + QStringLiteral("/export.txt")).constData()), 0);
    ASSERT_EQ(::link(Name(outside + QStringLiteral("/thesis.txt")).constData(), Name(folder + QStringLiteral("/kxx.bmp")).constData()), 0);
    // A link out of the folder by its absolute path (never to a file of the system's: the tests
    // run as root, and a write that followed it would replace that file).
    ASSERT_EQ(::symlink(Name(outside + QStringLiteral("/view.bmp")).constData(), Name(folder + QStringLiteral("/view.bmp")).constData()), 0);
    for (const char* name : {"/export.txt", "/kxx.bmp", "/view.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1String(name);
        SafeWrite::WriteWhole(path, "written\r\n");
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(Bytes(path), "written\r\n");
    }
    EXPECT_EQ(Listing(outside), before);

    const QString fifo = folder + QStringLiteral("/amp.txt");
    ASSERT_EQ(::mkfifo(Name(fifo).constData(), 0600), 0);
    EXPECT_EQ(MessageOf([&] { SafeWrite::WriteWhole(fifo, "written\r\n"); }),
              "The file " + fifo.toStdString() + " could not be written: it is a named pipe (FIFO), not a plain file");
    EXPECT_EQ(Listing(folder).at(QStringLiteral("amp.txt")), "(fifo)");
    EXPECT_EQ(Listing(folder).size(), 4u) << "no temporary file left: " << Shown(Listing(folder));
}

TEST(SafeWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const QString folder = Folder("fails");
    const QString path = folder + QStringLiteral("/pump.tmx");
    SafeWrite::WriteWhole(path, "old\r\n");
    // Written but not committed: the old file stays, the temporary file goes.
    {
        SafeWrite::TFileWrite file(path);
        file.Write("half");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
    EXPECT_EQ(Bytes(path), "old\r\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A folder in the file's place; a folder that does not exist.
    QDir().mkdir(folder + QStringLiteral("/drawing.tmt"));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {{folder + QStringLiteral("/drawing.tmt"), "Is a directory"},
                 {folder + QStringLiteral("/missing/pump.tmx"), "No such file or directory"}};
    for (const auto& c : cases) {
        QString message;
        try {
            SafeWrite::WriteWhole(c.path, "x");
        } catch (const EInOutError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, QStringLiteral("The file ") + c.path + QStringLiteral(" could not be written: ") +
                               QString::fromLatin1(c.reason));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// ---------------------------------------------------------------------------------------------
// Groups

QByteArray Hash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }
QByteArray Encoded(const QByteArray& name) { return name.toPercentEncoding(); }

const QByteArray kHead = "TREMEX save record 2\n";

// A group "a b.one" + "a b.two" (which may remove "a b.other") in a folder of its own, beside a
// folder "outside" whose files no record of the group may reach.
class SafeWriteGroup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of each test's own: the tests may run at the same time.
        root = Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder = root + QStringLiteral("/job");
        outside = root + QStringLiteral("/outside");
        QDir().mkpath(folder);
        QDir().mkpath(outside);
        one = folder + QStringLiteral("/a b.one");
        two = folder + QStringLiteral("/a b.two");
        other = folder + QStringLiteral("/a b.other");
        journal = folder + QStringLiteral("/a b.rec");
        temp1 = one + QStringLiteral(".save-Ab12Cd");
        temp2 = two + QStringLiteral(".save-xY34zW");
        Write(one, "old one");
        Write(two, "old two");
        Write(outside + QStringLiteral("/notes.txt"), "the user's notes\n");
        Write(outside + QStringLiteral("/thesis.txt"), "the user's thesis\n");
        Write(outside + QStringLiteral("/.bashrc"), "the user's shell start-up\n");
        outsideBefore = Listing(outside);
    }

    void TearDown() override { EXPECT_EQ(Listing(outside), outsideBefore) << "every file outside as it was"; }

    QStringList Files() const { return {one, two}; }
    QStringList Removable() const { return {other}; }

    // The rename line of the record for the temporary file `temp` of `path`.
    static QByteArray Rename(const QString& temp, const QString& path, const QByteArray& oldBytes, const QByteArray& newBytes)
    {
        return "rename " + Encoded(QFileInfo(temp).fileName().toUtf8()) + ' ' + Encoded(QFileInfo(path).fileName().toUtf8()) +
               ' ' + (oldBytes.isNull() ? QByteArray("-") : Hash(oldBytes)) + ' ' + Hash(newBytes) + '\n';
    }
    QByteArray WholeRecord() const
    {
        return kHead + Rename(temp1, one, "old one", "new one") + Rename(temp2, two, "old two", "new two") + "end\n";
    }

    QString root, folder, outside, one, two, other, journal, temp1, temp2;
    std::map<QString, QByteArray> outsideBefore;
};

// What a save of the group killed part-way left, taken up by RecoverGroup: a record without its
// last line (cut short before the renames began) or none at all leaves the old files and
// removes the temporary files; a whole record is carried out when the files are still what it
// says (also when some of its renames were done: the old text then stands under the temporary
// name); a file changed since keeps its change, and the save's text goes beside it; a name that
// is only like a temporary one stays.
TEST_F(SafeWriteGroup, WhatAKilledSaveLeftBecomesTheOldFilesOrTheNewOnesAndNoLaterChangeIsLost)
{
    using Listed = std::map<QString, QByteArray>;
    const struct {
        const char* what;
        QByteArray record;   // none: no record file
        bool oneRenamed;     // the first rename (an exchange) was done before the save ended
        QByteArray twoNow;   // what "a b.two" holds when the record is taken up (changed since)
        Listed expected;     // the group's folder afterwards
        bool told;           // the user is told
    } cases[] = {
        {"no record", QByteArray(), false, "old two", {{"a b.one", "old one"}, {"a b.two", "old two"}}, false},
        {"an empty record", QByteArray(""), false, "old two", {{"a b.one", "old one"}, {"a b.two", "old two"}}, false},
        {"a record cut short", kHead + "rename a%20b.one.save-Ab12Cd a%20b.one ", false, "old two",
         {{"a b.one", "old one"}, {"a b.two", "old two"}}, false},
        {"a whole record", WholeRecord(), false, "old two", {{"a b.one", "new one"}, {"a b.two", "new two"}}, false},
        {"a whole record, one rename done", WholeRecord(), true, "old two",
         {{"a b.one", "new one"}, {"a b.two", "new two"}}, false},
        {"a whole record with a removal",
         kHead + Rename(QStringLiteral("a b.one.save-Ab12Cd"), QStringLiteral("a b.one"), "old one", "new one") +
             Rename(QStringLiteral("a b.two.save-xY34zW"), QStringLiteral("a b.two"), "old two", "new two") +
             "remove a%20b.other " + Hash("another job's") + "\nend\n",
         false, "old two", {{"a b.one", "new one"}, {"a b.two", "new two"}}, false},
        {"a whole record, a file changed since", WholeRecord(), false, "edited two",
         {{"a b.one", "old one"}, {"a b.two", "edited two"}, {"a b-recovered.one", "new one"},
          {"a b-recovered.two", "new two"}},
         true},
        {"a whole record, one rename done, the other file changed since", WholeRecord(), true, "edited two",
         {{"a b.one", "old one"}, {"a b.two", "edited two"}, {"a b-recovered.one", "new one"},
          {"a b-recovered.two", "new two"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Write(one, "old one");
        Write(two, c.twoNow);
        Write(other, "another job's");
        Write(folder + QStringLiteral("/a b.one.save-toolong"), "not a temporary file of the group");
        if (c.oneRenamed) {
            Write(one, "new one");
            Write(temp1, "old one");
        } else {
            Write(temp1, "new one");
        }
        Write(temp2, "new two");
        if (!c.record.isNull()) Write(journal, c.record);

        const QStringList notices = SafeWrite::RecoverGroup(journal, Files(), Removable());

        Listed expected = c.expected;
        expected[QStringLiteral("a b.one.save-toolong")] = "not a temporary file of the group";
        if (!c.record.contains("remove")) expected[QStringLiteral("a b.other")] = "another job's";
        EXPECT_EQ(Listing(folder), expected) << Shown(Listing(folder));
        ASSERT_EQ(notices.size(), c.told ? 1 : 0) << notices.join(QStringLiteral(" | ")).toStdString();
        if (c.told) {
            EXPECT_TRUE(notices.first().contains(QStringLiteral("the text that save was writing is kept beside them as ") +
                                                 folder + QStringLiteral("/a b-recovered.one and ") + folder +
                                                 QStringLiteral("/a b-recovered.two")))
                << notices.first().toStdString();
            EXPECT_TRUE(notices.first().contains(two + QStringLiteral(" was changed"))) << notices.first().toStdString();
        }
    }
}

// A record the group's save did not make (planted beside the files: it names files outside the
// folder, absolute or relative, or is of another form) is not carried out: it is removed, the
// user is told which record it was, and no file it names changes. Nor is what stands under the
// record's name when it is no plain file of its own (a link to a file outside, a hard link to
// one, a FIFO): only its name goes, and nothing is read from it or written through it. Nor a
// temporary file that is a link.
TEST_F(SafeWriteGroup, ARecordThatNamesAnyOtherFileIsRemovedUnreadAndReachesNothing)
{
    const QByteArray thesis = Name(outside + QStringLiteral("/thesis.txt"));
    const QByteArray bashrc = Name(outside + QStringLiteral("/.bashrc"));
    const struct {
        const char* what;
        QByteArray record;
        const char* why;  // in the notice
    } cases[] = {
        {"an absolute removal", kHead + "remove " + Encoded(thesis) + " -\nend\n", "it names "},
        {"a rename over an absolute path",
         kHead + "rename a%20b.one.save-Ab12Cd " + Encoded(bashrc) + " - " + Hash("new one") + "\nend\n", "it names "},
        {"a rename over a relative path",
         kHead + "rename a%20b.one.save-Ab12Cd ..%2Foutside%2F.bashrc - " + Hash("new one") + "\nend\n", "it names "},
        {"a rename of a file outside",
         kHead + "rename ..%2Foutside%2Fnotes.txt a%20b.one " + Hash("old one") + ' ' + Hash("the user's notes\n") +
             "\nend\n",
         "it names "},
        {"a removal of a name beside the files", kHead + "remove a%20b.two -\nend\n", "it names "},
        {"a record of the older form",
         "TREMEX save record 1\nremove " + thesis.toPercentEncoding("/") + "\nrename " +
             Name(temp1).toPercentEncoding("/") + ' ' + bashrc.toPercentEncoding("/") + "\nend\n",
         "it is not a save record of this program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(temp1, "new one");
        Write(journal, c.record);
        const QStringList notices = SafeWrite::RecoverGroup(journal, Files(), Removable());
        EXPECT_EQ(Listing(folder), (std::map<QString, QByteArray>{{QStringLiteral("a b.one"), "old one"},
                                                                  {QStringLiteral("a b.two"), "old two"}}))
            << Shown(Listing(folder));
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.first().startsWith(QStringLiteral("The save record ") + journal +
                                               QStringLiteral(" of ") + two +
                                               QStringLiteral(" was ignored and removed, and no file it names was changed: ")))
            << notices.first().toStdString();
        EXPECT_TRUE(notices.first().contains(QLatin1String(c.why))) << notices.first().toStdString();
    }

    // What stands under the record's name, for a recovery and for a save.
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* why;
    } planted[] = {
        {"a link to a file outside",
         [&] { ASSERT_EQ(::symlink(Name(outside + QStringLiteral("/notes.txt")).constData(), Name(journal).constData()), 0); },
         "it is a symbolic link to "},
        {"a hard link to a file outside", [&] { ASSERT_EQ(::link(thesis.constData(), Name(journal).constData()), 0); },
         "it has another name (a hard link)"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(Name(journal).constData(), 0600), 0); }, "it is a named pipe (FIFO)"},
    };
    for (bool save : {false, true}) {
        for (const auto& p : planted) {
            SCOPED_TRACE(std::string(p.what) + (save ? ", a save" : ", a recovery"));
            Write(temp1, "new one");
            p.plant();
            QStringList notices;
            if (save) {
                SafeWrite::TFileGroup group(journal, Files(), Removable());
                notices = group.Notices();
                group.Add(one).Write("saved one");
                group.Add(two).Write("saved two");
                group.Commit();
            } else {
                notices = SafeWrite::RecoverGroup(journal, Files(), Removable());
            }
            EXPECT_EQ(Listing(folder),
                      (std::map<QString, QByteArray>{{QStringLiteral("a b.one"), save ? "saved one" : "old one"},
                                                     {QStringLiteral("a b.two"), save ? "saved two" : "old two"}}))
                << Shown(Listing(folder));
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices.first().contains(QLatin1String(p.why))) << notices.first().toStdString();
            EXPECT_TRUE(notices.first().contains(journal)) << notices.first().toStdString();
            Write(one, "old one");
            Write(two, "old two");
        }
    }

    // A whole record whose temporary files are links to files outside (a symbolic link, a hard
    // link), with the hashes of those files: nothing is renamed, and only the links' names go.
    ASSERT_EQ(::symlink(Name(outside + QStringLiteral("/notes.txt")).constData(), Name(temp1).constData()), 0);
    ASSERT_EQ(::link(thesis.constData(), Name(temp2).constData()), 0);
    Write(journal, kHead + Rename(temp1, one, "old one", "the user's notes\n") +
                       Rename(temp2, two, "old two", "the user's thesis\n") + "end\n");
    const QStringList notices = SafeWrite::RecoverGroup(journal, Files(), Removable());
    EXPECT_EQ(Listing(folder), (std::map<QString, QByteArray>{{QStringLiteral("a b.one"), "old one"},
                                                              {QStringLiteral("a b.two"), "old two"}}))
        << Shown(Listing(folder));
    EXPECT_EQ(notices.size(), 1);
}

// A save of the group by another copy (here another open group of this process) is not touched by
// RecoverGroup; a second save of the group waits for it and gives up with a message.
TEST_F(SafeWriteGroup, ASaveThatGoesOnIsLeftAloneAndWaitedFor)
{
    {
        SafeWrite::TFileGroup group(journal, Files());
        group.Add(one).Write("new one");
        group.Add(two).Write("new two");
        const auto during = Listing(folder);
        EXPECT_EQ(during.size(), 5u) << "two files, two temporary files, the record";
        EXPECT_EQ(SafeWrite::RecoverGroup(journal, Files(), Removable()), QStringList());
        EXPECT_EQ(Listing(folder), during) << "left alone";
        EXPECT_EQ(MessageOf([&] { SafeWrite::TFileGroup second(journal, Files()); }),
                  "The file " + two.toStdString() +
                      " could not be written: another running copy of the program is saving it at this moment. Save it "
                      "again in a moment.");
        group.Commit();
    }
    EXPECT_EQ(Listing(folder), (std::map<QString, QByteArray>{{QStringLiteral("a b.one"), "new one"},
                                                              {QStringLiteral("a b.two"), "new two"}}));
}

// What a test does to the group's files at a step of a commit.
std::function<void(const QString&)> g_atStep;
void AtStep(const QString& step)
{
    if (g_atStep) g_atStep(step);
}


// A save that fails after its checks, at its second rename (a folder put in the file's place,
// the append-only attribute set on it), or at its checks (an append-only file, found before the
// first rename), or at its record (a file size limit that the record passes): nothing is saved,
// the files are as they were, no record or temporary file is left, and the message says which
// file and why, and that nothing was saved.
TEST_F(SafeWriteGroup, ASaveIsWholeOrNotAtAll)
{
    const std::string nothing = "\rNothing was saved: " + one.toStdString() + " and " + two.toStdString() +
                                " are as they were before the save, whole.";
    const auto save = [&] {
        return MessageOf([&] {
            SafeWrite::TFileGroup group(journal, Files());
            group.Add(one).Write("new one");
            group.Add(two).Write("new two");
            SafeWrite::SetStepHook(AtStep);
            try {
                group.Commit();
            } catch (...) {
                SafeWrite::SetStepHook(nullptr);
                throw;
            }
            SafeWrite::SetStepHook(nullptr);
        });
    };
    const std::map<QString, QByteArray> old{{QStringLiteral("a b.one"), "old one"}, {QStringLiteral("a b.two"), "old two"}};

    // A folder in the place of the second file once the first is renamed.
    g_atStep = [&](const QString& step) {
        if (step != QStringLiteral("renamed ") + one) return;
        ASSERT_TRUE(QFile::remove(two));
        ASSERT_TRUE(QDir().mkdir(two));
    };
    EXPECT_EQ(save(), "The file " + two.toStdString() + " could not be written: Is a directory" + nothing);
    EXPECT_EQ(Listing(folder), (std::map<QString, QByteArray>{{QStringLiteral("a b.one"), "old one"},
                                                              {QStringLiteral("a b.two"), "(folder)"}}))
        << Shown(Listing(folder));
    ASSERT_TRUE(QDir().rmdir(two));
    Write(two, "old two");

    // A record that cannot be written (a file size limit it alone passes) is named.
    g_atStep = nullptr;
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {}, saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string message = save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(message, "The file " + journal.toStdString() + " could not be written: File too large" + nothing);
    EXPECT_EQ(Listing(folder), old) << Shown(Listing(folder));

    // The append-only attribute, found by the checks before the first rename, or set after it.
    if (!TestSupport::SetFileAttribute(two, FS_APPEND_FL, true)) GTEST_SKIP() << "file attributes cannot be set here";
    EXPECT_EQ(save(), "The file " + two.toStdString() +
                          " could not be written: its append-only attribute is set, so it cannot be replaced" + nothing);
    EXPECT_EQ(Listing(folder), old) << Shown(Listing(folder));
    ASSERT_TRUE(TestSupport::SetFileAttribute(two, FS_APPEND_FL, false));
    g_atStep = [&](const QString& step) {
        if (step == QStringLiteral("renamed ") + one) {
            ASSERT_TRUE(TestSupport::SetFileAttribute(two, FS_APPEND_FL, true));
        }
    };
    EXPECT_EQ(save(), "The file " + two.toStdString() + " could not be written: Operation not permitted" + nothing);
    EXPECT_TRUE(TestSupport::SetFileAttribute(two, FS_APPEND_FL, false));
    EXPECT_EQ(Listing(folder), old) << Shown(Listing(folder));
    g_atStep = nullptr;

    // A killed save's record that cannot be completed now (the second file append-only): the
    // first file gets its old text back, the record and its temporary files wait, and the user
    // is told; once the file can be replaced, the next recovery completes it.
    Write(temp1, "new one");
    Write(temp2, "new two");
    Write(journal, WholeRecord());
    ASSERT_TRUE(TestSupport::SetFileAttribute(two, FS_APPEND_FL, true));
    const QStringList notices = SafeWrite::RecoverGroup(journal, Files(), Removable());
    EXPECT_TRUE(TestSupport::SetFileAttribute(two, FS_APPEND_FL, false));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("it could not be completed now: The file ") + two +
                                         QStringLiteral(" could not be written: Operation not permitted. ") + one +
                                         QStringLiteral(" and ") + two + QStringLiteral(" are as they were before that save")))
        << notices.first().toStdString();
    EXPECT_EQ(Listing(folder).size(), 5u) << Shown(Listing(folder));
    EXPECT_EQ(Bytes(one), "old one");
    EXPECT_EQ(SafeWrite::RecoverGroup(journal, Files(), Removable()), QStringList());
    EXPECT_EQ(Listing(folder), (std::map<QString, QByteArray>{{QStringLiteral("a b.one"), "new one"},
                                                              {QStringLiteral("a b.two"), "new two"}}));
}

}  // namespace
