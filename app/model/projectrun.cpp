#include "projectrun.h"

#include "projectfile.h"
#include "projectnames.h"
#include "runlist.h"
#include "util/plainfile.h"
#include "util/safewrite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }

// The run of the holder as its lock file tells it: "process 1234 on host, since 2026-12-11 02:00:03".
QString HolderText(int fd)
{
    QByteArray text(512, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    text.truncate(n > 0 ? int(n) : 0);
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 3) return QStringLiteral("a run that has not said who it is yet");
    return QStringLiteral("process %1 on %2, since %3").arg(lines[0], lines[1], lines[2]);
}

// Whether a run holds the lock file open as fd (another process's lock: a probe, not a lock).
bool IsHeld(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

TProjectRun::TProjectRun(const QString& projectFile)
    : m_project(projectFile),
      m_report(ProjectFile::ChangeFileExt(projectFile, QStringLiteral(".tmo"))),
      m_plot(ProjectFile::ChangeFileExt(projectFile, QStringLiteral(".tmq"))),
      m_lockPath(LockPathOf(projectFile))
{
}

TProjectRun::~TProjectRun() { Release(); }

QString TProjectRun::LockPathOf(const QString& projectFile)
{
    return ProjectFile::ChangeFileExt(projectFile, QStringLiteral(".tmlock"));
}

QString TProjectRun::TemporaryFolderPattern() const
{
    const QFileInfo project(m_report);
    return project.absolutePath() + QStringLiteral("/.") + project.completeBaseName() + QStringLiteral(".tmrun-XXXXXX");
}

void TProjectRun::CheckPaths() const
{
    // The system takes a path of at most PATH_MAX bytes with its closing zero; a longer one
    // would reach neither the engine nor the disk whole.
    constexpr qsizetype kPathBytes = PATH_MAX - 1;
    const QString folder = TemporaryFolderPattern();
    const QString inFolder = folder + QLatin1Char('/');
    const QStringList lines = Run::RunListLines(QString(), m_project);
    const std::pair<QString, const char*> paths[] = {
        {m_lockPath, "the lock file of the run"},
        {folder, "the temporary folder of the run"},
        {inFolder + QFileInfo(m_report).fileName(), "the report, at its temporary name,"},
        {inFolder + QFileInfo(m_plot).fileName(), "the plot data file, at its temporary name,"},
        {lines[4], "the run-notes file"},
        {lines[5], "the drawing-data file"},
        {lines[6], "the mass file"},
    };
    const QFileInfo project(m_report);
    if (const QString why = ProjectNames::CompanionRefusal(m_project); !why.isEmpty()) throw ERunName(why);
    if (const QString why = Run::RunListRefusal(m_project); !why.isEmpty()) throw ERunName(why);
    long nameBytes = ::pathconf(Bytes(project.absolutePath()).constData(), _PC_NAME_MAX);
    if (nameBytes <= 0) nameBytes = NAME_MAX;
    const auto refuse = [](const QString& text) {
        throw EPathLimit(text + QStringLiteral(" The run was not started and nothing was written; move the project "
                                               "to a folder with a shorter path, or give it a shorter name."));
    };
    for (const auto& [path, what] : paths) {
        const qsizetype bytes = Bytes(QFileInfo(path).absoluteFilePath()).size();
        if (bytes > kPathBytes)
            refuse(QStringLiteral("The path of %1 would be %2 bytes long, longer than the %3 bytes the system takes "
                                  "for a path: %4.")
                       .arg(QLatin1String(what))
                       .arg(bytes)
                       .arg(kPathBytes)
                       .arg(path));
        for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            const qsizetype n = Bytes(name).size();
            if (n > nameBytes)
                refuse(QStringLiteral("The name \"%1\" of %2 would be %3 bytes long, longer than the %4 bytes the "
                                      "folder %5 takes for a name.")
                           .arg(name, QLatin1String(what))
                           .arg(n)
                           .arg(nameBytes)
                           .arg(project.absolutePath()));
        }
    }
}

QString TProjectRun::Holder(const QString& projectFile)
{
    // Not through a link, never waiting on a FIFO: no run holds anything but a plain file.
    QString why;
    const int fd = PlainFile::OpenRead(LockPathOf(projectFile), why);
    if (fd < 0) return QString();
    const bool held = IsHeld(fd);
    const QString holder = held ? HolderText(fd) : QString();
    ::close(fd);
    return holder;
}

void TProjectRun::Lock()
{
    if (m_lock >= 0) return;
    CheckPaths();
    const QByteArray path = Bytes(m_lockPath);
    const auto failed = [this](const char* what, int error) {
        return EOutputError(QStringLiteral("The lock file %1 of the run could not be %2: %3")
                                .arg(m_lockPath, QLatin1String(what), SafeWrite::SystemText(error)));
    };
    const auto notPlain = [this](const QString& kind) {
        return ENotPlainFile(QStringLiteral("The lock file %1 of the run %2, not a plain file that a run made: it was "
                                           "neither followed nor written, and the run was not started. Remove it "
                                           "and run again.")
                                .arg(m_lockPath, kind));
    };
    // Takes the lock on the open file `fd`, or closes it and refuses: another run holds it.
    const auto lockOrRefuse = [&](int fd) {
        if (const int error = PlainFile::Lock(fd); error != 0) {
            const QString holder = HolderText(fd);
            ::close(fd);
            if (error == EAGAIN || error == EACCES) throw ERunRefused(RefusalText(holder));
            throw failed("locked", error);
        }
    };
    // A lock file that no run holds, while this run holds it (a run that takes it over meanwhile
    // waits for this one); closed once the new one is held.
    int stale = -1;
    struct TClose {
        int& fd;
        ~TClose()
        {
            if (fd >= 0) ::close(fd);
        }
    } closeStale{stale};
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString why;
        int error = 0;
        const int fd = PlainFile::CreateNew(m_lockPath, 0644, why, true, &error);
        if (fd >= 0) {
            // Made by this run: empty, with no other name. Another run may have found it before it
            // was locked and taken it for a stale one; then that run holds it, or has replaced it.
            lockOrRefuse(fd);
            if (!PlainFile::IsNamed(fd, m_lockPath)) {
                ::close(fd);
                continue;
            }
            char host[256] = {};
            if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "unknown host");
            const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' + QByteArray(host) + '\n' +
                                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8() +
                                    '\n';
            if (const int writeError = SafeWrite::WriteAll(fd, text); writeError != 0) {
                if (PlainFile::IsNamed(fd, m_lockPath)) ::unlink(path.constData());  // still this run's own, under its lock
                ::close(fd);
                throw failed("written", writeError);
            }
            m_lock = fd;
            RemoveStaleTemporaries();
            // The deck and its mass file the engine reads are those of one save.
            m_saveNotices = ProjectFile::RecoverSave(m_project);
            return;
        }
        if (error != EEXIST) throw failed("written", error);

        // Something stands under the name: the lock of another run, one left by a run that ended
        // without removing it, or what the run does not take (a link, a FIFO, a hard link...).
        struct stat standing {};
        if (::lstat(path.constData(), &standing) != 0) {
            if (errno == ENOENT) continue;
            throw failed("opened", errno);
        }
        if (const QString kind = PlainFile::KindRefusal(standing, PlainFile::TLinks::Single); !kind.isEmpty())
            throw notPlain(kind);
        const int other = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (other < 0) {
            const int openError = errno;
            if (openError == ENOENT) continue;
            if (openError != EACCES) throw failed("opened", openError);
            // The lock file of another user's run: refused while that run holds it; left by a run
            // that ended, its name goes.
            const int probe = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (probe < 0) throw failed("written", openError);
            struct stat st {};
            const QString kind = ::fstat(probe, &st) == 0 ? PlainFile::KindRefusal(st, PlainFile::TLinks::Single)
                                                           : SafeWrite::SystemText(errno);
            const bool held = kind.isEmpty() && IsHeld(probe);
            const QString holder = held ? HolderText(probe) : QString();
            ::close(probe);
            if (!kind.isEmpty()) throw notPlain(kind);
            if (held) throw ERunRefused(RefusalText(holder));
            if (::unlink(path.constData()) != 0 && errno != ENOENT) throw failed("written", openError);
            continue;
        }
        struct stat st {};
        const QString kind = ::fstat(other, &st) == 0 ? PlainFile::KindRefusal(st, PlainFile::TLinks::Single)
                                                       : SafeWrite::SystemText(errno);
        if (!kind.isEmpty()) {
            ::close(other);
            throw notPlain(kind);
        }
        lockOrRefuse(other);
        // No run holds it: its name goes while this run holds it, and the lock is made anew (this
        // run never writes into a file it did not make).
        if (!PlainFile::IsNamed(other, m_lockPath)) {
            ::close(other);
            continue;
        }
        if (::unlink(path.constData()) != 0) {
            const int unlinkError = errno;
            ::close(other);
            throw failed("replaced", unlinkError);
        }
        if (stale >= 0) ::close(stale);
        stale = other;
    }
    throw EOutputError(QStringLiteral("The lock file %1 of the run could not be locked: it keeps being replaced")
                           .arg(m_lockPath));
}

void TProjectRun::PlaceOutputs(int32_t& result)
{
    const QByteArray plot = Bytes(m_plot), report = Bytes(m_report);
    const QByteArray newPlot = Bytes(TemporaryPath(m_plot)), newReport = Bytes(TemporaryPath(m_report));
    const bool hasPlot = ::access(newPlot.constData(), F_OK) == 0, hasReport = ::access(newReport.constData(), F_OK) == 0;
    const auto fail = [&](const char* what, const QString& path, int error) {
        m_failure << QStringLiteral("The %1 %2 could not be written: %3")
                         .arg(QLatin1String(what), path, SafeWrite::SystemText(error));
        result = Run::kResultOutputFailed;
    };
    // The new file keeps the permissions the user gave the earlier one, where it can (the
    // results go in place either way).
    const auto keepMode = [](const QByteArray& earlier, const QByteArray& made) {
        struct stat st {};
        if (::lstat(earlier.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(made.constData(), st.st_mode & 07777);
    };
    // The earlier plot data stay within reach (a second name in the temporary folder) until the
    // report is in place too: when it cannot be, they are put back, so that the report in place
    // and the plot data beside it are always those of one run.
    if (hasPlot) keepMode(plot, newPlot);
    if (hasReport) keepMode(report, newReport);
    const QByteArray kept = Bytes(m_tempFolder + QStringLiteral("/earlier-") + QFileInfo(m_plot).fileName());
    bool earlierKept = false;
    if (hasPlot && hasReport) {
        struct stat st {};
        if (::lstat(plot.constData(), &st) == 0) {
            if (::link(plot.constData(), kept.constData()) != 0 && ::rename(plot.constData(), kept.constData()) != 0) {
                fail("plot data file", m_plot, errno);
                return;
            }
            earlierKept = true;
        }
    }
    if (hasPlot) {
        if (::rename(newPlot.constData(), plot.constData()) != 0) {
            const int error = errno;
            struct stat st {};
            if (earlierKept && ::lstat(plot.constData(), &st) != 0) ::rename(kept.constData(), plot.constData());
            fail("plot data file", m_plot, error);
            return;
        }
        m_plotPlaced = true;
    }
    if (!hasReport) return;
    if (::rename(newReport.constData(), report.constData()) == 0) {
        m_reportPlaced = true;
        return;
    }
    fail("report", m_report, errno);
    if (!m_plotPlaced) return;
    // The new plot data go again: the earlier ones back in their place, or none when there were none.
    const bool back = earlierKept ? ::rename(kept.constData(), plot.constData()) == 0 : ::unlink(plot.constData()) == 0;
    if (back) {
        m_plotPlaced = false;
    } else {
        m_failure << QStringLiteral("The plot data file %1 of this run could not be taken back (%2): it is not the "
                                    "plot data of the report beside it.")
                         .arg(m_plot, SafeWrite::SystemText(errno));
    }
}

QString TProjectRun::RefusalText(const QString& holder) const
{
    return QStringLiteral("Another running copy of Tremex3 or tremrun is running an analysis of %1 (%2). This run "
                          "was not started and nothing was written; run it again when that run has ended.")
        .arg(m_project, holder);
}

void TProjectRun::Release()
{
    RemoveTemporaries();
    if (m_lock < 0) return;
    // Removed while still held, so that no other run takes a lock on a file without a name; and
    // only while the name is still this run's lock file.
    const QByteArray path = Bytes(m_lockPath);
    if (PlainFile::IsNamed(m_lock, m_lockPath)) ::unlink(path.constData());
    ::close(m_lock);
    m_lock = -1;
}

void TProjectRun::RemoveTemporaries()
{
    if (m_tempFolder.isEmpty()) return;
    std::error_code ec;
    fs::remove_all(fs::path(Bytes(m_tempFolder).toStdString()), ec);
    m_tempFolder.clear();
}

void TProjectRun::RemoveStaleTemporaries() const
{
    // Held by this run now: a temporary folder of this project is left from a run that ended
    // without tidying up.
    const QFileInfo project(m_report);
    const fs::path folder(Bytes(project.absolutePath()).toStdString());
    const std::string prefix = "." + Bytes(project.completeBaseName()).toStdString() + ".tmrun-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code kind;
        if (!fs::is_directory(it->symlink_status(kind)) || kind) continue;
        std::error_code gone;
        fs::remove_all(it->path(), gone);
    }
}

QString TProjectRun::TemporaryPath(const QString& finalPath) const
{
    return m_tempFolder + QLatin1Char('/') + QFileInfo(finalPath).fileName();
}

QStringList TProjectRun::RunListLines(const QString& version)
{
    Lock();
    m_failure.clear();
    QStringList lines = Run::RunListLines(version, m_project);
    // A report or plot-data name that is the project's own: the engine refuses such a run list
    // before it opens anything, so it is given as it is.
    m_direct = m_report == m_project || m_plot == m_project;
    if (m_direct) return lines;

    // An existing report or plot data file that this user may not write, or a folder of that
    // name, is not replaced by the run. (A link or another kind of file under the name is
    // replaced by the rename that puts the new one in place; what a link leads to is not
    // looked at.)
    for (const auto& [path, what] : {std::pair{m_report, "report"}, std::pair{m_plot, "plot data file"}}) {
        const QByteArray bytes = Bytes(path);
        struct stat st {};
        int error = 0;
        if (::lstat(bytes.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                error = EISDIR;
            else if (S_ISREG(st.st_mode) && ::access(bytes.constData(), W_OK) != 0)
                error = errno;
        }
        if (error != 0)
            throw EOutputError(QStringLiteral("The %1 %2 could not be written: %3")
                                   .arg(QLatin1String(what), path, SafeWrite::SystemText(error)));
    }
    CheckEngineInputs();

    RemoveTemporaries();
    QByteArray pattern = Bytes(TemporaryFolderPattern());
    if (!::mkdtemp(pattern.data()))
        throw EOutputError(QStringLiteral("The temporary folder %1 of the run could not be made: %2")
                               .arg(QFile::decodeName(pattern), SafeWrite::SystemText(errno)));
    m_tempFolder = QFile::decodeName(pattern);
    lines[2] = TemporaryPath(m_report);
    lines[3] = TemporaryPath(m_plot);
    return lines;
}

void TProjectRun::CheckEngineInputs() const
{
    // The engine opens these by their names and reads each whole: a link may lead anywhere, a
    // FIFO would hold the run until something writes to it, a device (/dev/zero) never ends.
    // A missing mass or drawing-data file is the engine's to tell.
    const std::pair<QString, const char*> inputs[] = {
        {m_project, "project file (the deck)"},
        {ProjectFile::ChangeFileExt(m_project, QStringLiteral(".tmm")), "mass file"},
        {ProjectFile::ChangeFileExt(m_project, QStringLiteral(".tmt")), "drawing-data file"},
    };
    for (const auto& [path, what] : inputs) {
        bool missing = false;
        QString why = PlainFile::Refusal(path, PlainFile::TLinks::Any, &missing);
        if (missing && path != m_project) continue;
        if (missing) why = SafeWrite::SystemText(ENOENT);
        struct stat st {};
        if (why.isEmpty() && ::lstat(Bytes(path).constData(), &st) == 0 && st.st_size > ProjectFile::kMaxFileBytes)
            why = PlainFile::TooLarge(ProjectFile::kMaxFileBytes);
        if (why.isEmpty()) continue;
        throw ENotPlainFile(QStringLiteral("The %1 %2, which the engine would read, %3: the engine is handed plain files "
                                       "of a bounded size only, so the run was not started and nothing was written.")
                            .arg(QLatin1String(what), path, missing ? QStringLiteral("cannot be read: ") + why : why));
    }
}

int32_t TProjectRun::Finish(int32_t result, const QString& engineMessage)
{
    m_failure.clear();
    m_reportPlaced = m_plotPlaced = false;
    // The engine's messages name the temporary files: the user knows the final ones.
    for (QString line : engineMessage.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!m_tempFolder.isEmpty()) {
            line.replace(TemporaryPath(m_report), m_report);
            line.replace(TemporaryPath(m_plot), m_plot);
        }
        m_failure << line.trimmed();
    }
    const bool keep = Run::ResultKeepsOutputs(result);
    // An analysis that ran has written its report: without it the engine wrote elsewhere than
    // it was told (a name it could not take whole), and the run has no results. (A run without
    // plot data is one whose engine wrote none; the earlier plot data then stay.)
    if ((result == Run::kResultCompleted || result == Run::kResultUnsolved) && !m_direct) {
        const QString temporary = m_tempFolder.isEmpty() ? m_report : TemporaryPath(m_report);
        if (::access(Bytes(temporary).constData(), F_OK) != 0) {
            m_failure << QStringLiteral("The engine did not write the report %1 of the run.").arg(m_report);
            result = Run::kResultOutputFailed;
        }
    }
    if (keep && result != Run::kResultOutputFailed && !m_tempFolder.isEmpty()) PlaceOutputs(result);
    if (result == Run::kResultOutputFailed && m_failure.isEmpty())
        m_failure << QStringLiteral("The engine did not say which output could not be written.");
    Release();
    return result;
}
