// A project folder that came from someone else, through the real main window: what stands under
// the run's names (a link, a hard link or a FIFO in place of the lock), a project opened through
// a symbolic link while another copy runs the file it leads to, paths the engine's run list
// cannot carry, an engine library whose end is zeros, and a report that cannot be put in place
// after a complete run. Every file outside the project stays byte for byte; nothing is followed,
// waited on or written through.
#include "mainform_fixture.h"

#include "projectfile.h"
#include "projectrun.h"
#include "run.h"
#include "runlist.h"

#include <QDirIterator>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }

// What a folder holds, down through its sub-folders: each name with its kind and, for a plain
// file, its bytes (a link: where it leads, never followed; a FIFO is never opened).
std::map<QString, QByteArray> Contents(const QString& folder)
{
    std::map<QString, QByteArray> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        struct stat st {};
        if (::lstat(Bytes(path).constData(), &st) != 0) {
            all[name] = "gone";
        } else if (S_ISLNK(st.st_mode)) {
            all[name] = "link to " + QFile::symLinkTarget(path).toUtf8();
        } else if (S_ISREG(st.st_mode)) {
            QFile file(path);
            all[name] = file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : "unreadable";
        } else {
            all[name] = S_ISDIR(st.st_mode) ? "folder" : S_ISFIFO(st.st_mode) ? "fifo" : "other kind";
        }
    }
    return all;
}

// Watches a FIFO while it lives: whether anything opened it for reading and waited there for a
// writer (the watch then writes nothing and lets the reader go on, with nothing read).
class TFifoWatch {
public:
    explicit TFifoWatch(const QString& fifo)
        : m_thread([this, path = Bytes(fifo)] {
              struct stat st {};
              const bool fifo = ::lstat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
              while (fifo && !m_done.load()) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
                  if (fd >= 0) {
                      m_waited.store(true);
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~TFifoWatch()
    {
        m_done.store(true);
        m_thread.join();
    }
    bool ReaderWaited() const { return m_waited.load(); }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_waited{false};
    std::thread m_thread;
};

class PlantedRunTest : public MainFormTest {
protected:
    // The harmonic example as `name` in `folder` (made when missing).
    QString Place(const QString& folder, const QString& name)
    {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        WriteBytes(path, ReadBytes(QStringLiteral(TREMEX_SOURCE_DIR "/examples/halfspace-harmonic.tmx")));
        WriteBytes(ProjectFile::ChangeFileExt(path, QStringLiteral(".tmm")),
                   ReadBytes(QStringLiteral(TREMEX_SOURCE_DIR "/examples/halfspace-harmonic.tmm")));
        return path;
    }

    // A folder outside the project with a file of the user's in it.
    QString Outside()
    {
        const QString folder = work.filePath(QStringLiteral("outside"));
        QDir().mkpath(folder);
        WriteBytes(folder + QStringLiteral("/notes.txt"), "the user's notes, not the project's\n");
        return folder;
    }

    // A change of the project, so that a save has something to write.
    static void Change(TMainForm& m)
    {
        m.Project().Data().FreqMax = m.Project().Data().FreqMax / 2;
        m.Project().SetModified(true);
    }
};

// A lock file planted in the project folder: a symbolic link to a file outside, a hard link to a
// file outside, and a FIFO. Save does not look through it (it once waited for ever on the FIFO)
// and Run refuses it, naming it and what it is; neither writes into the file it names (a run
// once wrote its lock text there) nor removes it. (A hard link to the deck is tremrun's case: the
// save before a run here replaces the deck, and the lock is then a name of the old deck alone.)
TEST_F(PlantedRunTest, ALockFilePlantedInTheProjectFolderIsNeitherFollowedNorWritten)
{
    const QString outside = Outside();
    const QString notes = outside + QStringLiteral("/notes.txt");
    const QString folder = work.filePath(QStringLiteral("project"));
    const QString project = Place(folder, QStringLiteral("block.tmx"));
    const QString lock = folder + QStringLiteral("/block.tmlock");
    const struct {
        const char* what;
        std::function<int()> plant;
        QString kind;
    } cases[] = {
        {"a link to a file outside", [&] { return ::symlink(Bytes(notes).constData(), Bytes(lock).constData()); },
         QStringLiteral("is a symbolic link")},
        {"a hard link to a file outside", [&] { return ::link(Bytes(notes).constData(), Bytes(lock).constData()); },
         QStringLiteral("has another name (a hard link)")},
        {"a FIFO", [&] { return ::mkfifo(Bytes(lock).constData(), 0644); }, QStringLiteral("is a named pipe (FIFO)")},
    };
    TMainForm& m = MakeShownOn(project);
    const QString runList = QDir(m.RunFolder()).filePath(::Run::kRunListName);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.plant(), 0);
        const std::map<QString, QByteArray> beside = Contents(outside);
        Change(m);
        recorder.Clear();
        {
            TFifoWatch watch(lock);
            EXPECT_TRUE(m.FileSaveClick()) << recorder.Texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(watch.ReaderWaited()) << "the save waited on the FIFO";
        }
        EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
        EXPECT_EQ(Contents(outside), beside);

        const std::map<QString, QByteArray> inside = Contents(folder);
        recorder.Clear();
        {
            TFifoWatch watch(lock);
            m.CompRunClick();
            EXPECT_FALSE(watch.ReaderWaited()) << "the run waited on the FIFO";
        }
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_EQ(recorder.LastText(), QStringLiteral("The lock file %1 of the run %2, not a plain file that a run made: "
                                                      "it was neither followed nor written, and the run was not "
                                                      "started. Remove it and run again.")
                                           .arg(lock, c.kind));
        EXPECT_EQ(Contents(folder), inside) << "nothing written or removed beside the project";
        EXPECT_EQ(Contents(outside), beside) << "the file outside stays byte for byte";
        EXPECT_FALSE(QFileInfo::exists(runList));
        QFile::remove(lock);
    }
    // Without it the project runs.
    recorder.Clear();
    m.CompRunClick();
    EXPECT_EQ(recorder.Texts(), QStringList{kCompleted});
}

// A project opened through a symbolic link (alias.tmx -> big/big.tmx) is the file the link leads
// to: the window names it (caption, recent files), its save is refused while another copy runs
// big.tmx (it was accepted and changed big.tmx in the middle of that run), and its companions are
// saved beside big.tmx (alias.tmm and alias.tmt once went beside the link, and big.tmm kept the
// old data).
TEST_F(PlantedRunTest, AProjectOpenedThroughALinkIsTheFileTheLinkLeadsTo)
{
    const QString big = Place(work.filePath(QStringLiteral("big")), QStringLiteral("big.tmx"));
    const QString alias = work.filePath(QStringLiteral("alias.tmx"));
    ASSERT_EQ(::symlink(Bytes(big).constData(), Bytes(alias).constData()), 0);
    TMainForm& m = MakeShownOn(alias);
    EXPECT_EQ(m.Project().Data().FileName, big);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("TREMEX 3.0.11 - Big"));
    EXPECT_EQ(m.PrevFiles().value(0), big);

    const std::map<QString, QByteArray> before = Contents(work.filePath(QStringLiteral("big")));
    Change(m);
    {
        TProjectRun other(big);
        other.Lock();
        recorder.Clear();
        EXPECT_FALSE(m.FileSaveClick());
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_TRUE(recorder.LastText().startsWith(
            QStringLiteral("Another running copy of Tremex3 or tremrun is running an analysis of ") + big))
            << recorder.LastText().toStdString();
        std::map<QString, QByteArray> during = Contents(work.filePath(QStringLiteral("big")));
        during.erase(QStringLiteral("big.tmlock"));
        EXPECT_EQ(during, before) << "big.tmx is not changed in the middle of that run";
        EXPECT_TRUE(m.IsModified());
    }
    recorder.Clear();
    EXPECT_TRUE(m.FileSaveClick());
    EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
    EXPECT_NE(ReadBytes(big), before.at(QStringLiteral("big.tmx")).mid(5)) << "saved into big.tmx";
    EXPECT_TRUE(QFileInfo::exists(ProjectFile::ChangeFileExt(big, QStringLiteral(".tmt"))));
    const std::map<QString, QByteArray> top = Contents(work.path());
    for (const auto& [name, what] : top)
        EXPECT_TRUE(name == QLatin1String("alias.tmx") || name.startsWith(QLatin1String("big")) ||
                    name.startsWith(QLatin1String("settings")))
            << "written beside the link: " << name.toStdString();
    EXPECT_EQ(top.at(QStringLiteral("alias.tmx")), "link to " + big.toUtf8());
}

// Paths the engine's run list, one path a line, cannot carry: a folder whose name holds line
// breaks naming files outside (the engine once wrote its report over the first and emptied the
// next), and a name that ends with a blank beside the decoy without it (the engine ran the decoy).
// Run refuses them before anything is saved or written.
TEST_F(PlantedRunTest, APathTheRunListCannotCarryIsNotRunAndNothingIsWritten)
{
    const QString outside = Outside();
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        WriteBytes(outside + QLatin1Char('/') + QLatin1String(name), QByteArray("the user's ") + name + "\n");
    const QString o = outside;
    const struct {
        const char* what;
        QString folder, name, said;
    } cases[] = {
        {"a folder whose name holds line breaks",
         QStringLiteral("x\n") + o + "/a.txt\n" + o + "/b.txt\n" + o + "/c.txt\n" + o + "/d.txt\n" + o + "/e.txt\n",
         QStringLiteral("p.tmx"), QStringLiteral("its path holds a line break")},
        {"a name that ends with a blank", QString(), QStringLiteral("block.tmx "),
         QStringLiteral("its name ends with a blank")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString top = work.filePath(QStringLiteral("projects"));
        const QString decoy = Place(top, QStringLiteral("block.tmx"));
        const QString folder = c.folder.isEmpty() ? top : top + QLatin1Char('/') + c.folder;
        const QString project = Place(folder, c.name);
        TMainForm& m = MakeShownOn(project);
        ASSERT_EQ(m.Project().Data().FileName, project);
        const QString runList = QDir(m.RunFolder()).filePath(::Run::kRunListName);
        const std::map<QString, QByteArray> inside = Contents(top), beside = Contents(outside);
        Change(m);
        recorder.Clear();
        m.CompRunClick();
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_TRUE(recorder.LastText().contains(c.said)) << recorder.LastText().toStdString();
        EXPECT_EQ(Contents(top), inside) << "nothing saved or written, the decoy has no report";
        EXPECT_EQ(Contents(outside), beside);
        EXPECT_FALSE(QFileInfo::exists(runList));
        EXPECT_TRUE(m.IsModified());
        main.reset();
        QDir(top).removeRecursively();
        (void)decoy;
    }
}

// An engine library of the right size whose end is zeros: it once crashed the program at the
// first call (and left its lock and run folder). Its bytes are not those of its record: "Attempt
// to initialize DLL failed", as for a library cut short, and nothing is left behind.
TEST_F(PlantedRunTest, AnEngineLibraryWhoseEndIsZerosIsNotLoaded)
{
    const QString project = Place(work.filePath(QStringLiteral("project")), QStringLiteral("block.tmx"));
    TMainForm& m = MakeShownOn(project);
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/libtremcalc.so");
    QByteArray engine = ReadBytes(built);
    ASSERT_GT(engine.size(), 0x4000);
    engine.replace(0x4000, engine.size() - 0x4000, QByteArray(engine.size() - 0x4000, '\0'));
    const QString copy = work.filePath(QStringLiteral("engine/libtremcalc.so"));
    QDir().mkpath(work.filePath(QStringLiteral("engine")));
    WriteBytes(copy, engine);
    ASSERT_TRUE(QFile::copy(built + QStringLiteral(".sha256"), copy + QStringLiteral(".sha256")));
    m.SetEngineLibraryPath(copy);
    ASSERT_TRUE(m.FileSaveClick());  // the files the run's save writes
    const QString runList = QDir(m.RunFolder()).filePath(::Run::kRunListName);
    const std::map<QString, QByteArray> before = Contents(work.filePath(QStringLiteral("project")));
    recorder.Clear();
    m.CompRunClick();
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("Attempt to initialize DLL failed")});
    EXPECT_EQ(Contents(work.filePath(QStringLiteral("project"))), before) << "no lock, temporary folder or report";
    EXPECT_FALSE(QFileInfo::exists(runList));
    m.SetEngineLibraryPath(QString());
    recorder.Clear();
    m.CompRunClick();
    EXPECT_EQ(recorder.Texts(), QStringList{kCompleted});
}

// A complete run whose report cannot be put in place (a folder was made under its name while
// the run lasted): the message names the report and why, and the plot data beside the project
// stay the earlier ones (the new ones once stood beside the earlier report).
TEST_F(PlantedRunTest, WhenTheReportCannotBePutInPlaceThePlotDataStayTheEarlierOnes)
{
    TMainForm& m = MakeShownRunning(QStringLiteral(SLOW_ENGINE_PATH));
    const QString plot = work.filePath(QStringLiteral("slow.tmq")), report = work.filePath(QStringLiteral("slow.tmo"));
    WriteBytes(plot, "the earlier plot data\n");
    ::setenv("TREMEX_STANDIN_SECONDS", "0", 1);
    ::setenv("TREMEX_STANDIN_PLOT", "1", 1);
    ::setenv("TREMEX_STANDIN_FOLDER", Bytes(report).constData(), 1);
    recorder.Clear();
    m.CompRunClick();
    ::unsetenv("TREMEX_STANDIN_FOLDER");
    ::unsetenv("TREMEX_STANDIN_PLOT");
    ::unsetenv("TREMEX_STANDIN_SECONDS");
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("The report %1 could not be written: Is a directory").arg(report)))
        << recorder.LastText().toStdString();
    EXPECT_EQ(ReadBytes(plot), QByteArray("the earlier plot data\n"));
    EXPECT_EQ(m.AnalysisRun().Result(), ::Run::kResultOutputFailed);
}

}  // namespace
