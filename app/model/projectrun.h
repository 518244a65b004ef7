// One run of a project's analysis on the project's side (unit Run): the project's run lock and
// the run's outputs, shared by the main program's run (app/shell/run.h) and tremrun.
//
// Conventions of the main program: see dataentry/util/exceptions.h.
//
// - The project: known by its real path (ProjectNames::RealPath, taken when it is opened); its
//   name may not be one of its own companions' (ProjectNames::CompanionRefusal), and its path
//   must reach the engine whole through the run list (Run::RunListRefusal) and the system's
//   limits (CheckPaths). The files the engine reads (the deck, the mass file, the drawing data)
//   must be plain files of a bounded size: a link, a FIFO or a device (/dev/zero) under such a
//   name is refused before the engine runs, never handed to it.
// - The lock: a run holds an exclusive lock on the project's lock file (the project file with
//   the extension ".tmlock", beside the report and the plot data) for its whole length, so
//   that a second run of the same project, by another running copy of Tremex3 or tremrun, is
//   refused before it writes anything. The lock file holds the holder's process id, host and
//   start time, which the refusal names. The system drops the lock when its process ends, also
//   after a crash; the lock file is removed when the run ends. A run makes its lock file new
//   (O_EXCL) and writes only into the file it made: what stands under the name and is not a
//   plain file with that one name (a symbolic link, a FIFO, a folder, a device, a file with
//   other hard links) is refused, neither followed, written nor removed, and the message says
//   what it is; a plain lock file that no run holds (left by a run that was killed) is taken
//   over by removing its name, while this run holds its lock, and making the file anew.
// - The outputs: the engine writes the report and the plot data into a temporary folder beside
//   the project (".NAME.tmrun-XXXXXX", under their own file names, so that the report names
//   its files as always); when the engine ends with result 0, 2, 3 or 6 they are renamed into
//   place together (when one of them cannot be, the other is put back: the report and the plot
//   data beside it are always those of one run), else they are removed and the earlier report
//   and plot data stay whole. A rename replaces what stands under the name, never the file a
//   link leads to. Temporary folders left by a run that crashed are removed when the lock is
//   next taken.
//
//     TProjectRun run(projectFile);
//     run.Lock();                       // ERunRefused, ERunName, EPathLimit, ENotPlainFile, EOutputError
//     Run::WriteRunList(path, run.RunListLines(version));    // ENotPlainFile, EOutputError before it
//     result = run.Finish(engine(13), engineMessage);        // 4 when a rename failed
//     ... run.FailureLines() say which file and why
#pragma once

#include "util/exceptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Another running copy holds the project's lock; the message names its run.
class ERunRefused : public Exception {
public:
    using Exception::Exception;
};

// An output of the run (the lock file, the temporary folder, the report or the plot data)
// cannot be written; the message names the file and gives the system's reason.
class EOutputError : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// The project cannot be run under its name: the name is one of its own companions' (a run would
// write over the project file or delete it), or its path holds what the run list cannot carry
// (a line break, a blank at its end). Raised before anything is written; the message says why.
class ERunName : public Exception {
public:
    using Exception::Exception;
};

// What stands under one of the run's names is not a file the run takes: a lock file that is not
// a plain file of its own (a link, a FIFO, a folder, a file with other hard links), or a file the
// engine would read (the deck, the mass file, the drawing data) that is not a plain file or is
// too large. Raised before anything is written; the message names the file and says what it is.
class ENotPlainFile : public Exception {
public:
    using Exception::Exception;
};

// A path of the run (its lock file, its temporary folder and outputs, a file of the run list)
// is longer than the system takes for a path, or a name on it longer than it takes for a name:
// the engine could not be handed it whole, so the run is refused before anything is written;
// the message names the file, its length and the limit.
class EPathLimit : public Exception {
public:
    using Exception::Exception;
};

class TProjectRun {
public:
    explicit TProjectRun(const QString& projectFile);
    // Removes what is left of the temporaries and releases the lock.
    ~TProjectRun();
    TProjectRun(const TProjectRun&) = delete;
    TProjectRun& operator=(const TProjectRun&) = delete;

    // Takes the project's lock (once; again after Release). Raises, before anything is
    // written, ERunName or EPathLimit (see CheckPaths); ERunRefused when another running copy
    // holds it, EOutputError when the lock file cannot be made or written, ENotPlainFile when
    // something that is not a plain lock file stands under its name.
    void Lock();
    // Raises ERunName when the project's name is one of its companions' or its path holds what
    // the run list cannot carry; EPathLimit when a path the run writes or hands the engine (the
    // lock file, the temporary folder with the report and the plot data in it, the files of the
    // run list) is longer than the 4095 bytes of a path the system takes, or a name on it longer
    // than the names its folder takes (255 bytes on the usual file systems).
    void CheckPaths() const;
    bool Locked() const { return m_lock >= 0; }
    // Removes the temporaries and releases the lock now.
    void Release();

    // The run list of this run (Run::RunListLines) with the report and the plot data at their
    // temporary names. Takes the lock when it is not held yet, checks that the report and the
    // plot data can be replaced (an existing one that is not writable, or a folder of that
    // name, is not replaced) and that the files the engine reads are plain files of at most
    // ProjectFile::kMaxFileBytes (the engine reads each whole into memory), and makes the temporary folder. Raises as Lock, ENotPlainFile and EOutputError.
    QStringList RunListLines(const QString& version);

    // After the engine has returned `result` with its ITREMX_MESSAGE text: results 0, 2, 3 and 6
    // (Run::ResultKeepsOutputs) rename the outputs into place, any other removes them. Returns
    // the result of the run: the engine's, or 4 (Run::kResultOutputFailed) when an output could
    // not be put in place, or when the engine ran the analysis (0 or 6) and yet left no report
    // where the run list told it. Releases the lock.
    int32_t Finish(int32_t result, const QString& engineMessage);
    // After Finish: whether this run's report and plot data were put in place (else the
    // earlier ones, if any, are left as they were).
    bool ReportPlaced() const { return m_reportPlaced; }
    bool PlotPlaced() const { return m_plotPlaced; }
    // After Finish: what could not be written, one line each, naming the final files; the
    // engine's own messages for its result 4 (or 3 without a report).
    QStringList FailureLines() const { return m_failure; }
    // After Lock: what putting right a killed save of the project found (ProjectFile::
    // RecoverSave), to be told to the user.
    QStringList SaveNotices() const { return m_saveNotices; }

    QString ProjectFile() const { return m_project; }
    QString ReportPath() const { return m_report; }
    QString PlotPath() const { return m_plot; }
    // The project's lock file.
    static QString LockPathOf(const QString& projectFile);
    // The run that holds the lock of `projectFile` now, as its lock file tells it ("process
    // 1234 on host, since 2026-12-11 02:00:03"); empty when no run holds it. A lock of this
    // process counts as well.
    static QString Holder(const QString& projectFile);

private:
    QString RefusalText(const QString& holder) const;
    void CheckEngineInputs() const;
    void PlaceOutputs(int32_t& result);
    void RemoveTemporaries();
    void RemoveStaleTemporaries() const;
    QString TemporaryPath(const QString& finalPath) const;
    QString TemporaryFolderPattern() const;

    QString m_project;
    QString m_report;
    QString m_plot;
    QString m_lockPath;
    QString m_tempFolder;  // "" when none
    bool m_direct = false;  // the engine writes the final names (its own refusal of the run list)
    QStringList m_failure;
    QStringList m_saveNotices;
    bool m_reportPlaced = false;
    bool m_plotPlaced = false;
    int m_lock = -1;
};
