// Files written whole or not at all (unit SafeWrite).
//
// Conventions of the main program: see dataentry/util/exceptions.h.
//
// A file is written under a temporary name beside it (same folder, so the rename stays on one
// file system; made new with O_EXCL, never through anything planted under that name); every
// step is checked: each write (a full disk, a file-size limit), the flush to the disk and the
// close, where a network file system may report what the writes did not. Only when all that
// succeeded does Commit rename the temporary file over the old one; until then, and whenever a
// step fails, the old file stays as it was, and the temporary file is removed. The file keeps
// the permissions of the file it replaces (a new file gets the usual ones, after the user's
// umask); an old file that its user may not write, or whose append-only or immutable attribute
// is set, is not replaced. A write replaces the name it is given: a symbolic link under that
// name is replaced by the file, never followed, and a folder, a FIFO or a device there is
// refused with a message that says what it is.
//
//     SafeWrite::TFileWrite project(path);
//     project.Write(bytes);                 // raises EInOutError naming the file and the reason
//     project.Finish();                     // flushed to the disk and closed
//     project.Commit();                     // renamed into place
//
// The message of a failure is "The file PATH could not be written: REASON", REASON the system's
// own text ("No space left on device") or what stands under the name ("it is a named pipe
// (FIFO), not a plain file").
//
// Several files of one folder that make one whole (a project file with its companions) are
// replaced as one with `TFileGroup`: no order of renames keeps such a set whole when the process
// is killed between two of them, so the group first writes a commit record (the journal, a file
// of the same folder, made new with O_EXCL) naming every rename and removal of the save, with
// a hash of each file's bytes before and after, then does them, then removes the record.
// - Before the first rename every file is checked to be one the save can replace; a rename that
//   still fails puts back the files already renamed (each rename is an exchange of the two
//   names, so the old file stays under the temporary name until the save is complete): a save
//   is done whole or not at all, and its message says so.
// - A record left by a save that was killed is taken up by RecoverGroup (and by the next
//   TFileGroup): a record cut short (the save changed nothing yet) goes with its temporary
//   files; a whole one is completed only when every file it replaces still holds what the
//   record says it held (or already what the save wrote). When one of them was changed since
//   (by hand, by another program), nothing is overwritten: the files stay as they are, and the
//   text the save was writing is kept beside them under new names ("pump-recovered.tmx"), and
//   the notice says so.
// - A record is carried out only when every name in it is one of the group's own files (or
//   one of the files the group may remove, or a temporary file of one of them) in the record's
//   own folder; any other record (one planted beside the files, a link, a FIFO, a file with
//   other hard links) is removed unread or ignored, with a notice that names it. So no record
//   reaches a file outside the group.
//
//     SafeWrite::TFileGroup group(journal, {mass, drawing, project}, {report});   // waits for another save
//     for (const QString& notice : group.Notices()) ...  // what an earlier save left, to tell
//     group.Add(mass).Write(massBytes);     // each written and flushed as TFileWrite does
//     group.Add(project).Write(projectBytes);
//     group.Remove(report);                 // goes with the commit
//     group.Commit();                       // the record, the renames, the removals
#pragma once

#include "util/exceptions.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace SafeWrite {

// The system's own text of the error `error` (an errno value): "No space left on device".
QString SystemText(int error);

// The message of a failed write of `path` for the system error `error` (an errno value).
QString FailureText(const QString& path, int error);
// The same with a reason of the program's own ("it is a named pipe (FIFO), not a plain file").
QString FailureText(const QString& path, const QString& reason);

// Writes all of `bytes` to the open file `fd`, going on where a signal cut a write short: 0, or
// the errno value of the write that failed.
int WriteAll(int fd, const QByteArray& bytes);

class TFileWrite {
public:
    // Creates the temporary file beside `path`; raises EInOutError when it cannot be made, or
    // when what stands under `path` may not be replaced (see above).
    explicit TFileWrite(const QString& path);
    ~TFileWrite();  // removes the temporary file unless committed
    TFileWrite(const TFileWrite&) = delete;
    TFileWrite& operator=(const TFileWrite&) = delete;

    void Write(const QByteArray& bytes);
    // Flushes the file to the disk and closes it.
    void Finish();
    // Renames the finished file into place.
    void Commit();

    QString Path() const { return m_path; }

private:
    friend class TFileGroup;
    // A file of a TFileGroup, where a symbolic link under the name is refused too; `note` ends
    // every message of a failure (that nothing of the group's save was saved).
    TFileWrite(const QString& path, const QString& note);
    [[noreturn]] void Fail(int error);
    [[noreturn]] void Fail(const QString& reason);

    QString m_path;      // as given, for the messages
    QString m_note;      // after every message (a file of a group)
    QByteArray m_name;   // the file replaced
    QByteArray m_temp;
    int m_fd = -1;
    bool m_committed = false;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};  // of the bytes written
};

// Writes `bytes` to `path` whole or not at all (the steps above in one call).
void WriteWhole(const QString& path, const QByteArray& bytes);

class TFileGroup {
public:
    // Makes the group's commit record `journal` (a new file beside the group's files, there only
    // while a save goes on or after one was killed) and holds its lock: a save of the same group
    // by another running copy is waited for a few seconds, then EInOutError. What an earlier
    // save left is taken up first (see above; Notices). `files`: the files the group writes,
    // `removable`: the files a save of the group may remove; all in the folder of `journal`.
    TFileGroup(const QString& journal, const QStringList& files, const QStringList& removable = {});
    // Without Commit: removes the temporary files and the record.
    ~TFileGroup();
    TFileGroup(const TFileGroup&) = delete;
    TFileGroup& operator=(const TFileGroup&) = delete;

    // What taking up an earlier save's record found that the user is to be told (a record that
    // was not carried out, a save kept beside the files); empty when there was nothing to say.
    const QStringList& Notices() const { return m_notices; }

    // The temporary file of the group's file `path` (one of `files`): renamed into place by
    // Commit, in the order of the calls.
    TFileWrite& Add(const QString& path);
    // A file removed with the commit (one of `removable`).
    void Remove(const QString& path);
    // Flushes every file, checks that each can be replaced, writes the commit record to the
    // disk, renames the files into place, removes the files of Remove and the record. Raises
    // EInOutError naming the file and the reason; every file is then as it was before the save,
    // and the message says so (as every message of a failure of Add and of its file's writes:
    // "... could not be written: REASON" CR "Nothing was saved: A, B and C are as they were
    // before the save, whole.").
    void Commit();

private:
    QString m_journal;
    QStringList m_files;
    QStringList m_removable;
    QStringList m_remove;
    QStringList m_notices;
    QString m_nothingSaved;  // the end of a failure's message: the files as they were
    std::vector<std::unique_ptr<TFileWrite>> m_writes;
    int m_fd = -1;           // the record, locked while the group lives
    bool m_recorded = false; // a record that the next RecoverGroup is to take up is on the disk
    bool m_done = false;
};

// Takes up what a save of the group (`journal`, `files`, `removable` as for TFileGroup) that
// ended part-way left, as told above, and returns what the user is to be told (empty when there
// was nothing to say). Does nothing while another running copy saves the group, and where the
// folder may not be written.
QStringList RecoverGroup(const QString& journal, const QStringList& files, const QStringList& removable = {});

// For the tests of the steps of a commit: called with the name of each step as it is reached
// ("written FILE" after each temporary file is flushed, "recorded" once the record is on the
// disk, "renamed FILE", "removed FILE", "done" once the record is gone), so that a test can end
// the process there or change a file. None by default.
using TStepHook = void (*)(const QString& step);
void SetStepHook(TStepHook hook);

}  // namespace SafeWrite
