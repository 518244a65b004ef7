// A project folder from someone else (a zip, a shared drive), through the real main window and
// the real tremrun: save records planted beside the project that name files outside it; links
// (symbolic and hard) in the place of the record, the companions and the temporary files; FIFOs
// and /dev/zero in the place of each companion and of the project; projects named like their
// own companions; a file that a save cannot replace; run notes that are no plain text. Each
// leaves every file outside the project byte for byte as it was, never hangs (a guard ends a
// test that would), and says what it refused.
#include "file_attributes.h"
#include "mainform_fixture.h"
#include "projectbuild.h"

#include "project.h"
#include "projectfile.h"
#include "tremrun_child.h"
#include "util/safewrite.h"

#include <QAction>
#include <QCryptographicHash>
#include <QMimeData>

#include <csignal>
#include <functional>
#include <map>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Name(const QString& path) { return QFile::encodeName(path); }

// Every entry of a folder as it stands: the bytes of a file, where a link points, what else it is.
std::map<QString, QByteArray> Entries(const QString& folder)
{
    std::map<QString, QByteArray> entries;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st {};
        ::lstat(Name(path).constData(), &st);
        if (S_ISLNK(st.st_mode)) entries[name] = "-> " + QFile::encodeName(QFileInfo(path).symLinkTarget());
        else if (S_ISREG(st.st_mode)) entries[name] = build::ReadBytes(path);
        else if (S_ISDIR(st.st_mode)) entries[name] = "(folder)";
        else entries[name] = "(other kind)";
    }
    return entries;
}

std::string Shown(const std::map<QString, QByteArray>& entries)
{
    std::string text;
    for (const auto& [name, bytes] : entries) text += name.toStdString() + "=" + bytes.left(24).toStdString() + "; ";
    return text;
}

// Ends the test process when what it guards has not ended within `seconds` (a FIFO opened
// without O_NONBLOCK waits for ever): a hang fails the test instead of the suite's time limit.
class TGuard {
public:
    explicit TGuard(unsigned seconds) { ::alarm(seconds); }
    ~TGuard() { ::alarm(0); }
};


// How the user opens a project in the main window.
enum class How { FileOpen, Recent, CommandLine, Drop };
const How kEveryWay[] = {How::FileOpen, How::Recent, How::CommandLine, How::Drop};
const char* NameOf(How how)
{
    switch (how) {
    case How::FileOpen: return "File > Open";
    case How::Recent: return "a recent file";
    case How::CommandLine: return "the command line";
    case How::Drop: return "a drop";
    }
    return "";
}

class PlantedFilesTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        job = work.filePath(QStringLiteral("job"));
        outside = work.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(job));
        ASSERT_TRUE(QDir().mkpath(outside));
        const QString copy = CopyExample(QStringLiteral("halfspace-harmonic"), QStringLiteral("job/pump.tmx"));
        project = job + QStringLiteral("/pump.tmx");
        ASSERT_EQ(copy, project);
        // The three files as the program writes them.
        {
            TProject saved;
            saved.Open(project);
            saved.Save();
        }
        build::WriteBytes(outside + QStringLiteral("/notes.txt"), "the user's notes\n");
        build::WriteBytes(outside + QStringLiteral("/thesis.txt"), "the user's thesis\n");
        build::WriteBytes(outside + QStringLiteral("/.bashrc"), "the user's shell start-up\n");
        outsideBefore = Entries(outside);
    }

    void TearDown() override
    {
        EXPECT_EQ(Entries(outside), outsideBefore) << "every file outside the project as it was: " << Shown(Entries(outside));
        MainFormTest::TearDown();
    }

    QString Companion(const char* extension) const
    {
        return ProjectFile::ChangeFileExt(project, QString::fromLatin1(extension));
    }

    // Opens `path` the way `how`, in a new main window.
    TMainForm& OpenBy(How how, const QString& path)
    {
        if (how == How::CommandLine) {
            TMainForm& m = Make({path});
            m.FormShow();
            return m;
        }
        TMainForm& m = Make();
        m.FormShow();
        switch (how) {
        case How::FileOpen:
            openAnswers << path;
            m.Action(QStringLiteral("FileOpen"))->trigger();
            break;
        case How::Recent:
            m.UpdatePrevFile(path);
            m.FileMenuClick();
            m.Action(QStringLiteral("FileRecent1"))->trigger();
            break;
        case How::Drop: {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            static_cast<QObject&>(m).event(&drop);
            break;
        }
        case How::CommandLine: break;
        }
        return m;
    }

    QString job, outside, project;
    std::map<QString, QByteArray> outsideBefore;
};

// ---------------------------------------------------------------------------------------------

// A save record planted beside the project (by hand, or in an archive) that removes or replaces
// files outside it, by absolute or relative paths, or is of another form: opening the project,
// saving it and running it (tremrun) carry out none of it; the record is removed, the user is
// told which record it was, and the project's files are as they were.
TEST_F(PlantedFilesTest, APlantedSaveRecordIsRemovedUnreadWhenTheProjectIsOpenedSavedOrRun)
{
    const QString record = Companion(".tmsave");
    const QByteArray thesis = Name(outside + QStringLiteral("/thesis.txt")).toPercentEncoding();
    const QByteArray bashrc = Name(outside + QStringLiteral("/.bashrc")).toPercentEncoding();
    const QByteArray planted = Name(job + QStringLiteral("/PLANTED")).toPercentEncoding();
    const QByteArray head = "TREMEX save record 2\n";
    const QByteArray hash = QCryptographicHash::hash("PLANTED\n", QCryptographicHash::Sha256).toHex();
    const struct {
        const char* what;
        QByteArray record;
    } cases[] = {
        {"the older form", "TREMEX save record 1\nremove " + Name(outside + QStringLiteral("/thesis.txt")) + "\nrename " +
                               Name(job + QStringLiteral("/PLANTED")) + ' ' + Name(outside + QStringLiteral("/.bashrc")) +
                               "\nend\n"},
        {"a removal by an absolute path", head + "remove " + thesis + " -\nend\n"},
        {"a removal by a relative path", head + "remove ..%2Foutside%2Fthesis.txt -\nend\n"},
        {"a rename over an absolute path", head + "rename pump.tmx.save-Ab12Cd " + bashrc + " - " + hash + "\nend\n"},
        {"a rename over a relative path", head + "rename pump.tmx.save-Ab12Cd ..%2Foutside%2F.bashrc - " + hash + "\nend\n"},
        {"a rename of a file outside", head + "rename " + planted + " pump.tmx - " + hash + "\nend\n"},
    };
    const auto before = Entries(job);
    const QString notice = QStringLiteral("The save record %1 of %2 was ignored and removed, and no file it names was "
                                          "changed: ")
                               .arg(record, project);
    for (const auto& c : cases) {
        for (const char* action : {"open", "save", "run"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + action);
            recorder.Clear();
            build::WriteBytes(job + QStringLiteral("/PLANTED"), "PLANTED\n");
            build::WriteBytes(job + QStringLiteral("/pump.tmx.save-Ab12Cd"), "PLANTED\n");
            if (std::string(action) != "save") build::WriteBytes(record, c.record);
            if (std::string(action) == "run") {
                const Outcome outcome = Tremrun({project.toStdString()});
                EXPECT_EQ(outcome.status, 0) << outcome.err;
                EXPECT_NE(outcome.err.find("tremrun: " + notice.toStdString()), std::string::npos) << outcome.err;
                QFile::remove(Companion(".tmo"));
                QFile::remove(Companion(".tmq"));
            } else {
                TMainForm& m = Make();
                m.OpenFileName(project);
                if (std::string(action) == "save") {
                    // Planted while the project is open.
                    build::WriteBytes(record, c.record);
                    m.Action(QStringLiteral("FileSave"))->trigger();
                    EXPECT_FALSE(m.IsModified()) << "saved";
                }
                EXPECT_EQ(recorder.Count(), 1) << recorder.Texts().join(QStringLiteral(" | ")).toStdString();
                EXPECT_TRUE(recorder.LastText().startsWith(notice)) << recorder.LastText().toStdString();
                main.reset();
            }
            auto expected = before;
            expected[QStringLiteral("PLANTED")] = "PLANTED\n";
            EXPECT_EQ(Entries(job), expected) << Shown(Entries(job));
            QFile::remove(job + QStringLiteral("/PLANTED"));
        }
    }
}

// Links in the place of the record (a symbolic link to a file outside, a hard link to one, a
// hard link to the project file itself) and of the temporary files: only the names go; a save
// never writes through them nor truncates what they share. Links in the place of the mass and
// drawing-data files: a save refuses them and says where they point, and writes nothing.
TEST_F(PlantedFilesTest, LinksInThePlaceOfTheRecordTheTemporaryFilesOrTheCompanionsReachNothingOutside)
{
    const QString record = Companion(".tmsave");
    const QByteArray projectBytes = build::ReadBytes(project);
    const struct {
        const char* what;
        std::function<void()> plant;
    } records[] = {
        {"a symbolic link to a file outside",
         [&] { ASSERT_EQ(::symlink("../outside/notes.txt", Name(record).constData()), 0); }},
        {"a hard link to a file outside",
         [&] { ASSERT_EQ(::link(Name(outside + QStringLiteral("/thesis.txt")).constData(), Name(record).constData()), 0); }},
        {"a hard link to the project file", [&] { ASSERT_EQ(::link(Name(project).constData(), Name(record).constData()), 0); }},
        {"temporary files linked outside",
         [&] {
             ASSERT_EQ(::symlink("../outside/notes.txt", Name(project + QStringLiteral(".save-Ab12Cd")).constData()), 0);
             ASSERT_EQ(::link(Name(outside + QStringLiteral("/thesis.txt")).constData(),
                              Name(Companion(".tmm") + QStringLiteral(".save-xY34zW")).constData()),
                       0);
         }},
    };
    for (const auto& r : records) {
        for (bool whileOpen : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (whileOpen ? ", planted while the project is open" : ", then opened"));
            recorder.Clear();
            build::WriteBytes(project, projectBytes);
            if (!whileOpen) r.plant();
            TMainForm& m = Make();
            m.OpenFileName(project);
            if (whileOpen) r.plant();
            m.Data().ProjectTitle = QStringLiteral("Saved over the planted links");
            m.SetModified(true);
            m.Action(QStringLiteral("FileSave"))->trigger();
            EXPECT_FALSE(m.IsModified());
            EXPECT_TRUE(build::ReadBytes(project).startsWith("TITLE=Saved over the planted links\r\n"));
            const auto entries = Entries(job);
            EXPECT_EQ(entries.size(), 3u) << "the project's three files, nothing else: " << Shown(entries);
            if (std::string(r.what).starts_with("temporary")) {
                EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
            } else {
                EXPECT_EQ(recorder.Count(), 1);
                EXPECT_TRUE(recorder.LastText().contains(record)) << recorder.LastText().toStdString();
            }
            main.reset();
        }
    }

    // The companions as links (as an archive restores them): the save refuses them.
    QFile::remove(Companion(".tmm"));
    QFile::remove(Companion(".tmt"));
    ASSERT_EQ(::symlink("../outside/notes.txt", Name(Companion(".tmm")).constData()), 0);
    ASSERT_EQ(::symlink(Name(outside + QStringLiteral("/thesis.txt")).constData(), Name(Companion(".tmt")).constData()), 0);
    const auto before = Entries(job);
    recorder.Clear();
    TMainForm& m = Make();
    m.OpenFileName(project);
    EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
    m.Data().ProjectTitle = QStringLiteral("Not saved through the links");
    m.SetModified(true);
    for (const char* command : {"FileSave", "CompRun"}) {
        SCOPED_TRACE(command);
        recorder.Clear();
        m.Action(QString::fromLatin1(command))->trigger();
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_EQ(recorder.LastText(),
                  QStringLiteral("The file %1 could not be written: it is a symbolic link to ../outside/notes.txt, and a "
                                 "save replaces the file of that name, never a file that a link points to (remove the "
                                 "link, or put the file it points to in its place, and save again)\rNothing was saved: "
                                 "%1, %2 and %3 are as they were before the save, whole.")
                      .arg(Companion(".tmm"), Companion(".tmt"), project));
        EXPECT_EQ(Entries(job), before) << Shown(Entries(job));
        EXPECT_TRUE(m.IsModified());
    }
}

// A FIFO, or a link to /dev/zero, in the place of each file the program reads beside a project
// (the mass and drawing-data files, which are hashed; the plot data, read at the open; the save
// record): the project opens at start-up and by File > Open without waiting or filling the
// memory; a save refuses such a companion, naming what it is.
TEST_F(PlantedFilesTest, FifosAndDevicesInThePlaceOfTheCompanionsNeitherHangNorExhaustAnOpen)
{
    const QByteArray projectBytes = build::ReadBytes(project);
    const QByteArray massBytes = build::ReadBytes(Companion(".tmm"));
    const QString stand = QFileInfo(project).absolutePath() + QStringLiteral("/../stand-in-for-dev-zero");
    build::WriteBytes(stand, "a file of the test's own\n");
    for (const char* extension : {".tmm", ".tmt", ".tmq", ".tmsave"}) {
        for (bool fifo : {true, false}) {
            for (How how : {How::CommandLine, How::FileOpen}) {
                SCOPED_TRACE(std::string(extension) + (fifo ? " a FIFO, " : " a link to /dev/zero, ") + NameOf(how));
                const QString path = Companion(extension);
                QFile::remove(path);
                if (fifo) ASSERT_EQ(::mkfifo(Name(path).constData(), 0600), 0);
                else ASSERT_EQ(::symlink("/dev/zero", Name(path).constData()), 0);
                recorder.Clear();
                TGuard guard(60);
                TMainForm& m = OpenBy(how, project);
                EXPECT_EQ(m.Data().FileName, project);
                const QString text = recorder.Texts().join(QStringLiteral(" | "));
                if (std::string(extension) == ".tmq") {
                    ASSERT_EQ(recorder.Count(), 1) << text.toStdString();
                    EXPECT_TRUE(text.contains(fifo ? QStringLiteral("It is a named pipe (FIFO), not a plain file")
                                                   : QStringLiteral("It is a symbolic link, not a plain file")))
                        << text.toStdString();
                } else if (std::string(extension) == ".tmsave") {
                    ASSERT_EQ(recorder.Count(), 1) << text.toStdString();
                    EXPECT_TRUE(text.contains(fifo ? QStringLiteral("it is a named pipe (FIFO)")
                                                   : QStringLiteral("it is a symbolic link to /dev/zero")))
                        << text.toStdString();
                    EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
                } else {
                    EXPECT_EQ(recorder.Count(), 0) << text.toStdString();
                    // A save refuses it. The link now leads to a file of the test's own: were the
                    // save ever to write through it again, it must not replace the system's
                    // /dev/zero (the tests run as root).
                    if (!fifo) {
                        QFile::remove(path);
                        ASSERT_EQ(::symlink(Name(stand).constData(), Name(path).constData()), 0);
                    }
                    m.SetModified(true);
                    m.Action(QStringLiteral("FileSave"))->trigger();
                    ASSERT_EQ(recorder.Count(), 1);
                    EXPECT_TRUE(recorder.LastText().startsWith(
                        QStringLiteral("The file %1 could not be written: it ").arg(path) +
                        (fifo ? QStringLiteral("is a named pipe (FIFO), not a plain file")
                              : QStringLiteral("is a symbolic link to ") + stand)))
                        << recorder.LastText().toStdString();
                    EXPECT_TRUE(m.IsModified());
                }
                main.reset();
                QFile::remove(path);
                build::WriteBytes(project, projectBytes);
                build::WriteBytes(Companion(".tmm"), massBytes);
            }
        }
    }
}

// A FIFO, a link to /dev/zero, a missing file and a project named like one of its own companions,
// opened in each way the main window opens a project: refused with a message that says why,
// without waiting, reading or changing anything; the project in hand stays.
TEST_F(PlantedFilesTest, WhatCannotBeAProjectIsRefusedInEveryWayOfOpeningOne)
{
    const QByteArray projectBytes = build::ReadBytes(project);
    const QString fifo = job + QStringLiteral("/fifo.tmx");
    const QString zero = job + QStringLiteral("/zero.tmx");
    ASSERT_EQ(::mkfifo(Name(fifo).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", Name(zero).constData()), 0);
    struct Case {
        QString path;
        QString message;
    };
    std::vector<Case> cases = {
        {fifo, QStringLiteral("The project %1 could not be opened: it is a named pipe (FIFO), not a plain file. Only a "
                              "plain file is opened as a project.")
                   .arg(fifo)},
        // A project is the file a link leads to: here a device.
        {zero, QStringLiteral("The project /dev/zero could not be opened: it is a device, not a plain file. Only a plain "
                              "file is opened as a project.")},
        {job + QStringLiteral("/missing.tmx"),
         QStringLiteral("The project %1 could not be opened: there is no such file.").arg(job + QStringLiteral("/missing.tmx"))},
    };
    const struct {
        const char* extension;
        const char* what;
    } companions[] = {{".tmsave", "commit record of a save"}, {".tmlock", "lock of a run"}, {".tmm", "mass file"},
                      {".tmt", "drawing-data file"}, {".tmo", "report"}, {".tmq", "plot data file"}};
    for (const auto& c : companions) {
        const QString path = job + QStringLiteral("/P") + QLatin1String(c.extension);
        build::WriteBytes(path, projectBytes);
        cases.push_back({path, QStringLiteral("The file %1 cannot be opened or run as a project: %2 is the extension of "
                                              "the %3 that the program keeps beside a project under the project's own "
                                              "name, so the project would be its own %3 and the program would write "
                                              "over it or delete it. Give the project file another extension (.tmx).")
                                   .arg(path, QLatin1String(c.extension), QLatin1String(c.what))});
    }
    const auto before = Entries(job);
    for (const Case& c : cases) {
        for (How how : kEveryWay) {
            SCOPED_TRACE(c.path.toStdString() + ", " + NameOf(how));
            recorder.Clear();
            TGuard guard(60);
            TMainForm& m = OpenBy(how, c.path);
            EXPECT_EQ(m.Data().FileName, DataUnit::kNewFileName);
            EXPECT_EQ(recorder.Texts(), QStringList{c.message});
            EXPECT_EQ(Entries(job), before) << Shown(Entries(job));
            main.reset();
        }
    }

    // Saved under such a name: refused as well, with nothing written.
    TMainForm& m = Make();
    m.OpenFileName(project);
    recorder.Clear();
    saveAnswers << job + QStringLiteral("/P.tmq");
    recorder.QueueAnswer(MessageSink::Answer::Yes);  // replace what is there
    m.Action(QStringLiteral("FileSaveAs"))->trigger();
    EXPECT_EQ(m.Data().FileName, project);
    EXPECT_TRUE(recorder.LastText().endsWith(QStringLiteral(" Give the project file another extension (.tmx). The project is not saved.")))
        << recorder.LastText().toStdString();
    EXPECT_EQ(Entries(job), before) << Shown(Entries(job));
}

// A save over a project file that cannot be replaced (its append-only attribute set, found
// before the first rename; or set once the first files are renamed): nothing is saved, the
// message says so, and the files are byte for byte as they were, with no record or temporary
// file left.
TEST_F(PlantedFilesTest, ASaveThatCannotReplaceEveryFileSavesNone)
{
    const auto before = Entries(job);
    if (!TestSupport::SetFileAttribute(project, FS_APPEND_FL, true)) GTEST_SKIP() << "file attributes cannot be set here";
    ASSERT_TRUE(TestSupport::SetFileAttribute(project, FS_APPEND_FL, false));
    const QString nothing = QStringLiteral("\rNothing was saved: %1, %2 and %3 are as they were before the save, whole.")
                                .arg(Companion(".tmm"), Companion(".tmt"), project);
    static QString s_project;
    s_project = project;
    for (bool duringRenames : {false, true}) {
        SCOPED_TRACE(duringRenames ? "set after the first renames" : "set before the save");
        TMainForm& m = Make();
        m.OpenFileName(project);
        m.Data().ProjectTitle = QStringLiteral("Changed");
        m.SetModified(true);
        recorder.Clear();
        if (duringRenames) {
            SafeWrite::SetStepHook([](const QString& step) {
                if (step.startsWith(QStringLiteral("renamed ")) && step.endsWith(QStringLiteral(".tmt")))
                    TestSupport::SetFileAttribute(s_project, FS_APPEND_FL, true);
            });
        } else {
            ASSERT_TRUE(TestSupport::SetFileAttribute(project, FS_APPEND_FL, true));
        }
        m.Action(QStringLiteral("FileSave"))->trigger();
        SafeWrite::SetStepHook(nullptr);
        EXPECT_TRUE(TestSupport::SetFileAttribute(project, FS_APPEND_FL, false));
        EXPECT_EQ(recorder.Texts(),
                  QStringList{QStringLiteral("The file %1 could not be written: ").arg(project) +
                              (duringRenames ? QStringLiteral("Operation not permitted")
                                             : QStringLiteral("its append-only attribute is set, so it cannot be replaced")) +
                              nothing});
        EXPECT_EQ(Entries(job), before) << Shown(Entries(job));
        EXPECT_TRUE(m.IsModified());
        main.reset();
    }
}

// A save record that cannot be written (a file-size limit that the temporary files pass and the
// record does not) is named in the message, and nothing is saved.
TEST_F(PlantedFilesTest, ARecordThatCannotBeWrittenIsNamed)
{
    // A long name makes the record longer than every file of the save.
    const QString name = job + QLatin1Char('/') + QString(120, QLatin1Char('p')) + QStringLiteral(".tmx");
    ASSERT_TRUE(QFile::rename(project, name));
    ASSERT_TRUE(QFile::rename(Companion(".tmm"), ProjectFile::ChangeFileExt(name, QStringLiteral(".tmm"))));
    TMainForm& m = Make();
    m.OpenFileName(name);
    m.Action(QStringLiteral("FileSave"))->trigger();
    ASSERT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
    m.SetModified(true);
    // Room for the largest file of the save, not for its record.
    const qint64 largest = build::ReadBytes(name).size() + 100;
    ASSERT_LT(largest, 3 * 2 * (120 + 4) + 400);
    const auto before = Entries(job);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {}, saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = rlim_t(largest);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    recorder.Clear();
    m.Action(QStringLiteral("FileSave"))->trigger();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("The file %1 could not be written: File too large\rNothing was saved")
                                                   .arg(ProjectFile::SaveRecordPathOf(name))))
        << recorder.LastText().toStdString();
    EXPECT_EQ(Entries(job), before) << Shown(Entries(job));
}

// Edit Processor-Run Notes hands the editor the notes file only when it is a plain text file: not
// a FIFO, a link (to a file outside, to /dev/zero), or a file of binary bytes.
TEST_F(PlantedFilesTest, TheRunNotesGoToTheEditorOnlyAsAPlainTextFile)
{
    const QString notes = Companion(".tmr");
    TMainForm& m = Make();
    m.FormShow();
    m.OpenFileName(project);
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* refusal;  // "" when handed to the editor
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(Name(notes).constData(), 0600), 0); }, "is a named pipe (FIFO)"},
        {"a link outside", [&] { ASSERT_EQ(::symlink("../outside/notes.txt", Name(notes).constData()), 0); },
         "is a symbolic link to ../outside/notes.txt"},
        {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", Name(notes).constData()), 0); },
         "is a symbolic link to /dev/zero"},
        {"binary bytes", [&] { build::WriteBytes(notes, QByteArray("ELF\0\0\1\2", 7)); },
         "is not a text file (it holds bytes that no text holds)"},
        {"plain text", [&] { build::WriteBytes(notes, "notes of the run\n"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(notes);
        c.plant();
        recorder.Clear();
        watched.clear();
        TGuard guard(60);
        m.CompMenuClick();
        m.Action(QStringLiteral("CompKernel"))->trigger();
        if (*c.refusal) {
            EXPECT_TRUE(watched.isEmpty());
            EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("The file %1 is not opened in the text editor: it %2.")
                                                        .arg(notes, QLatin1String(c.refusal))});
        } else {
            ASSERT_EQ(watched.size(), 1);
            EXPECT_EQ(watched.first().last(), notes);
            EXPECT_EQ(recorder.Count(), 0);
        }
    }
}

}  // namespace
