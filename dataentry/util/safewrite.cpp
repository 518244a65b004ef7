#include "safewrite.h"

#include "util/plainfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace SafeWrite {

namespace {

// The letters of the random part of a temporary name.
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kRandomLetters = 6;
const QByteArray kTempMark = ".save-";

TStepHook g_stepHook = nullptr;

void Step(const QString& step)
{
    if (g_stepHook) g_stepHook(step);
}

QString Shown(const QByteArray& path) { return QDir::toNativeSeparators(QFile::decodeName(path)); }

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray Join(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The folder entries of renames and removals reach the disk (where the file system can say).
void SyncFolder(const QByteArray& path)
{
    const int fd = ::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Why what stands under `path` cannot be replaced by a new file, or may not be removed; empty
// when it can (also when there is nothing). `group`: a file of a TFileGroup, whose name a
// symbolic link may not stand in for (the save would replace the link, not the file it points
// to, which the user takes for the file).
QString ReplaceRefusal(const QByteArray& path, bool group)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT ? QString() : SystemText(errno);
    if (S_ISDIR(st.st_mode)) return SystemText(EISDIR);
    if (S_ISLNK(st.st_mode)) {
        if (!group) return {};
        return QStringLiteral("it is a symbolic link to %1, and a save replaces the file of that name, never a file "
                              "that a link points to (remove the link, or put the file it points to in its place, and "
                              "save again)")
            .arg(PlainFile::LinkTarget(QFile::decodeName(path)));
    }
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it %1, not a plain file").arg(PlainFile::KindRefusal(st));
    // The attributes that forbid a rename over the file, whoever the user is.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        int flags = 0;
        const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (known && (flags & FS_IMMUTABLE_FL))
            return QStringLiteral("its immutable attribute is set, so it cannot be replaced");
        if (known && (flags & FS_APPEND_FL))
            return QStringLiteral("its append-only attribute is set, so it cannot be replaced");
    }
    // An old file that its user may not write is not replaced (renaming over it would).
    if (::access(path.constData(), W_OK) != 0) return SystemText(errno);
    return {};
}

// The identity of a file's bytes for the commit record: their SHA-256 hash, empty when there is
// no file of that name, "?" when what is there is no plain file or cannot be read (it then
// equals no hash).
QByteArray Identity(const QByteArray& path, PlainFile::TLinks links)
{
    const PlainFile::THash hash = PlainFile::Sha256(QFile::decodeName(path), std::numeric_limits<qint64>::max(), links);
    if (hash.Missing) return {};
    return hash.Ok() ? hash.Hash : QByteArrayLiteral("?");
}

// Gives the file `from` the new name `to`, never replacing anything under it: empty, or why not.
QString MoveNew(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return SystemText(errno);
    // A file system without it: a second name, which fails where there is one, then the first goes.
    if (::link(from.constData(), to.constData()) != 0) return SystemText(errno);
    ::unlink(from.constData());
    return {};
}

// Puts the temporary file `temp` in the place of `path`: an exchange of the two names when
// there is a file under `path` (so that the old file stays under `temp` until the save is
// complete, and can be put back), else a rename that never replaces anything. `exchanged` says
// which was done. Empty, or why it failed.
QString Replace(const QByteArray& temp, const QByteArray& path, bool& exchanged)
{
    exchanged = false;
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return SystemText(EISDIR);
        if (!S_ISREG(st.st_mode)) return QStringLiteral("it %1, not a plain file").arg(PlainFile::KindRefusal(st));
        if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE) == 0) {
            exchanged = true;
            return {};
        }
        if (errno != EINVAL && errno != ENOSYS) return SystemText(errno);
        // A file system without exchanges: a plain rename, which cannot be undone.
        return ::rename(temp.constData(), path.constData()) == 0 ? QString() : SystemText(errno);
    }
    if (errno != ENOENT) return SystemText(errno);
    return MoveNew(temp, path);
}

// Undoes a Replace: the old file back under its name, the new one under the temporary name.
bool PutBack(const QByteArray& temp, const QByteArray& path, bool exchanged)
{
    if (exchanged) return ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE) == 0;
    return ::rename(path.constData(), temp.constData()) == 0;
}

// Whether `name` is a temporary name of the file `base` ("BASE.save-XXXXXX").
bool IsTemporaryOf(const QByteArray& name, const QByteArray& base)
{
    const QByteArray lead = base + kTempMark;
    if (name.size() != lead.size() + kRandomLetters || !name.startsWith(lead)) return false;
    for (qsizetype i = lead.size(); i < name.size(); ++i)
        if (!std::strchr(kLetters, name[i]) || name[i] == '\0') return false;
    return true;
}

// The names of a group: its folder, the record and the files by their names in that folder.
struct TNames {
    QByteArray Journal;          // the record's path
    QByteArray Folder;           // the folder of the record and of every file
    QList<QByteArray> Files;     // names of the files replaced
    QList<QByteArray> Removable; // names of the files a save may remove
    QString Group;               // the group as the messages name it (its last file)

    QByteArray Path(const QByteArray& name) const { return Join(Folder, name); }
};

TNames NamesOf(const QString& journal, const QStringList& files, const QStringList& removable)
{
    TNames n;
    n.Journal = QFile::encodeName(journal);
    n.Folder = FolderOf(n.Journal);
    n.Group = files.isEmpty() ? journal : files.constLast();
    const auto take = [&n](const QString& file, QList<QByteArray>& into) {
        const QByteArray path = QFile::encodeName(file);
        // The record reaches no other folder: its files are all beside it.
        if (FolderOf(path) != n.Folder)
            throw EInOutError(FailureText(file, QStringLiteral("it is not in the folder of its save record %1")
                                                    .arg(Shown(n.Journal))));
        into << NameOf(path);
    };
    for (const QString& file : files) take(file, n.Files);
    for (const QString& file : removable) take(file, n.Removable);
    return n;
}

// The temporary files of the group's files left in the folder.
QList<QByteArray> Temporaries(const TNames& n)
{
    QList<QByteArray> found;
    DIR* dir = ::opendir(n.Folder.constData());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        for (const QByteArray& base : n.Files)
            if (IsTemporaryOf(name, base)) found << n.Path(name);
    }
    ::closedir(dir);
    return found;
}

// ---------------------------------------------------------------------------------------------
// The commit record: a first line, one line per rename ("rename TEMP NAME OLD NEW": the names in
// the record's folder, percent-encoded so that any byte of a name stays as it is, and the hashes
// of the file's bytes before and after the save, "-" for no file) and per removal ("remove NAME
// HASH"), and a last line; a record without its last line was cut short before its save began
// to rename, and so changed nothing.

const QByteArray kRecordHead = "TREMEX save record 2\n";
const QByteArray kRecordEnd = "end\n";
constexpr qint64 kMaxRecord = 1 << 20;

QByteArray Encoded(const QByteArray& name) { return name.toPercentEncoding(); }
QByteArray HashText(const QByteArray& hash) { return hash.isEmpty() ? QByteArrayLiteral("-") : hash.toHex(); }

struct TEntry {
    QByteArray Temp, Name;  // names in the record's folder
    QByteArray Old, New;    // Identity of the file before and after the save
};

struct TRemoval {
    QByteArray Name;
    QByteArray Hash;
};

struct TRecord {
    enum class TKind { Empty, CutShort, Whole, Foreign } Kind = TKind::Empty;
    QList<TEntry> Renames;
    QList<TRemoval> Removals;
    QString Why;  // Foreign: why it is no record of a save of the group
};

bool HashOf(const QByteArray& text, QByteArray& hash)
{
    if (text == "-") {
        hash.clear();
        return true;
    }
    if (text.size() != 64) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    hash = QByteArray::fromHex(text);
    return true;
}

TRecord ParseRecord(const QByteArray& text, const TNames& n)
{
    TRecord record;
    const auto foreign = [&record](const QString& why) {
        record.Kind = TRecord::TKind::Foreign;
        record.Why = why;
        return record;
    };
    if (text.isEmpty()) return record;
    if (!text.startsWith(kRecordHead)) return foreign(QStringLiteral("it is not a save record of this program"));
    const bool whole = text.endsWith(kRecordEnd);
    const qsizetype end = whole ? text.size() - kRecordEnd.size() : text.size();
    QList<QByteArray> lines = text.mid(kRecordHead.size(), end - kRecordHead.size()).split('\n');
    // The line the save was writing when it ended.
    if (!whole) lines.removeLast();
    // A name the record may carry out: one of the group's own in the record's folder.
    const auto notOwn = [&n](const QByteArray& name) {
        return QStringLiteral("it names %1, which is not one of the files of %2")
            .arg(name.contains('/') ? QFile::decodeName(name) : Shown(n.Path(name)), QDir::toNativeSeparators(n.Group));
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) continue;
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 5 && words[0] == "rename") {
            TEntry entry;
            entry.Temp = QByteArray::fromPercentEncoding(words[1]);
            entry.Name = QByteArray::fromPercentEncoding(words[2]);
            if (!n.Files.contains(entry.Name)) return foreign(notOwn(entry.Name));
            if (!IsTemporaryOf(entry.Temp, entry.Name)) return foreign(notOwn(entry.Temp));
            if (!HashOf(words[3], entry.Old) || !HashOf(words[4], entry.New) || entry.New.isEmpty())
                return foreign(QStringLiteral("it is not a save record of this program"));
            record.Renames << entry;
        } else if (words.size() == 3 && words[0] == "remove") {
            TRemoval removal;
            removal.Name = QByteArray::fromPercentEncoding(words[1]);
            if (!n.Removable.contains(removal.Name)) return foreign(notOwn(removal.Name));
            if (!HashOf(words[2], removal.Hash)) return foreign(QStringLiteral("it is not a save record of this program"));
            record.Removals << removal;
        } else {
            return foreign(QStringLiteral("it is not a save record of this program"));
        }
    }
    record.Kind = whole ? TRecord::TKind::Whole : TRecord::TKind::CutShort;
    return record;
}

QByteArray RecordText(const QList<TEntry>& renames, const QList<TRemoval>& removals)
{
    QByteArray text = kRecordHead;
    for (const TEntry& e : renames)
        text += "rename " + Encoded(e.Temp) + ' ' + Encoded(e.Name) + ' ' + HashText(e.Old) + ' ' + HashText(e.New) + '\n';
    for (const TRemoval& r : removals) text += "remove " + Encoded(r.Name) + ' ' + HashText(r.Hash) + '\n';
    return text + kRecordEnd;
}

QString ListText(const QStringList& items)
{
    if (items.size() <= 1) return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.constLast();
}

// The group's own files as the messages list them.
QString FilesText(const TNames& n)
{
    QStringList shown;
    for (const QByteArray& name : n.Files) shown << Shown(n.Path(name));
    return ListText(shown);
}

// The name beside `name` under which a save's text is kept: "pump-recovered.tmx", then
// "pump-recovered-2.tmx", ...; the extension (from the last "." on) stays last.
QByteArray RecoveredName(const QByteArray& name, int n)
{
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype cut = dot > 0 ? dot : name.size();
    return name.left(cut) + "-recovered" + (n > 1 ? '-' + QByteArray::number(n) : QByteArray()) + name.mid(cut);
}

// A copy of the file `from` made new under `to`; empty, or why not.
QString CopyNew(const QByteArray& from, const QByteArray& to)
{
    const PlainFile::TRead read = PlainFile::Read(QFile::decodeName(from), std::numeric_limits<int>::max() / 2);
    if (!read.Ok()) return read.Why;
    QString why;
    int error = 0;
    const int fd = PlainFile::CreateNew(QFile::decodeName(to), 0644, why, false, &error);
    if (fd < 0) return why;
    error = WriteAll(fd, read.Bytes);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
    ::close(fd);
    if (error == 0) return {};
    ::unlink(to.constData());
    return SystemText(error);
}

// A whole record whose files were changed after it was written: nothing is overwritten. The
// files stay as they are (a file that already holds the save's text while its old text is
// still at hand gets the old text back, so that no file is of a save that was not completed),
// and the text the save was writing goes under new names beside them. False when a text could
// not be kept: the record then stays, with the temporary files.
bool KeepBoth(const TNames& n, const QList<TEntry>& renames, QList<QByteArray> f, QList<QByteArray> t,
              QStringList& notices)
{
    QStringList changed;
    for (qsizetype i = 0; i < renames.size(); ++i) {
        const TEntry& e = renames[i];
        if (f[i] != e.Old && f[i] != e.New) changed << Shown(n.Path(e.Name));
        if (f[i] == e.New && t[i] == e.Old && e.Old != e.New) {
            if (PutBack(n.Path(e.Temp), n.Path(e.Name), !e.Old.isEmpty())) std::swap(f[i], t[i]);
        }
    }
    int number = 1;
    for (; number < 1000; ++number) {
        bool free = true;
        for (const TEntry& e : renames) {
            struct stat st {};
            free = free && ::lstat(n.Path(RecoveredName(e.Name, number)).constData(), &st) != 0 && errno == ENOENT;
        }
        if (free) break;
    }
    QStringList kept, failed;
    for (qsizetype i = 0; i < renames.size(); ++i) {
        const TEntry& e = renames[i];
        const QByteArray to = n.Path(RecoveredName(e.Name, number));
        QString why;
        if (t[i] == e.New) {
            why = MoveNew(n.Path(e.Temp), to);
        } else if (f[i] == e.New) {
            why = CopyNew(n.Path(e.Name), to);
        } else {
            continue;  // the save's text of this file is no longer at hand
        }
        if (why.isEmpty()) kept << Shown(to);
        else failed << QStringLiteral("%1 (%2)").arg(Shown(to), why);
    }
    SyncFolder(n.Journal);
    QString text = QStringLiteral("A save of %1 was cut short (its save record %2 was left behind), and since then ")
                       .arg(QDir::toNativeSeparators(n.Group), Shown(n.Journal));
    text += changed.isEmpty() ? QStringLiteral("its temporary files were changed or removed")
                              : QStringLiteral("%1 %2 changed (by hand or by another program)")
                                    .arg(ListText(changed), changed.size() == 1 ? QStringLiteral("was")
                                                                                : QStringLiteral("were"));
    text += QStringLiteral(". So that the later change is not lost, that save was not completed: %1 are kept as they "
                           "are now")
                .arg(FilesText(n));
    if (!kept.isEmpty())
        text += QStringLiteral(", and the text that save was writing is kept beside them as %1").arg(ListText(kept));
    else if (failed.isEmpty())
        text += QStringLiteral("; nothing of the text that save was writing was left to keep");
    text += QLatin1Char('.');
    if (!failed.isEmpty())
        text += QStringLiteral(" That text could not be kept as %1; it stays in the temporary files beside the project "
                               "until it can.")
                    .arg(ListText(failed));
    notices << text;
    return failed.isEmpty();
}

// Carries out a whole record (under its lock). True when the record may go: the save is
// complete, or its text is kept beside the files; false when it could not be completed now
// (a file that cannot be replaced), unless `superseded` (a new save of every file follows).
bool Complete(const TNames& n, const TRecord& record, bool superseded, QStringList& notices)
{
    QList<QByteArray> f, t;
    bool conflict = false;
    for (const TEntry& e : record.Renames) {
        f << Identity(n.Path(e.Name), PlainFile::TLinks::Any);
        t << Identity(n.Path(e.Temp), PlainFile::TLinks::Single);
        const bool pending = t.back() == e.New && f.back() == e.Old;
        const bool done = f.back() == e.New && (t.back() == e.Old || t.back().isEmpty());
        conflict = conflict || (!pending && !done);
    }
    if (conflict) return KeepBoth(n, record.Renames, f, t, notices);

    // Every file is as the record says: the renames not done yet are done.
    QString failure;
    for (qsizetype i = 0; i < record.Renames.size(); ++i) {
        const TEntry& e = record.Renames[i];
        if (!(t[i] == e.New && f[i] == e.Old)) continue;
        bool exchanged = false;
        const QString why = Replace(n.Path(e.Temp), n.Path(e.Name), exchanged);
        if (!why.isEmpty()) {
            failure = FailureText(QFile::decodeName(n.Path(e.Name)), why);
            break;
        }
    }
    if (!failure.isEmpty()) {
        // All or nothing: what holds the save's text gets its old text back.
        QStringList stuck;
        for (qsizetype i = 0; i < record.Renames.size(); ++i) {
            const TEntry& e = record.Renames[i];
            if (Identity(n.Path(e.Name), PlainFile::TLinks::Any) != e.New || e.Old == e.New) continue;
            if (!PutBack(n.Path(e.Temp), n.Path(e.Name), !e.Old.isEmpty())) stuck << Shown(n.Path(e.Name));
        }
        SyncFolder(n.Journal);
        if (superseded && stuck.isEmpty()) return true;
        QString text = QStringLiteral("A save of %1 was cut short (its save record %2 was left behind), and it could "
                                      "not be completed now: ")
                           .arg(QDir::toNativeSeparators(n.Group), Shown(n.Journal)) +
                       failure + QStringLiteral(". ");
        if (stuck.isEmpty())
            text += QStringLiteral("%1 are as they were before that save, whole; it is completed when the project is "
                                   "next opened, saved or run, once that file can be replaced.")
                        .arg(FilesText(n));
        else
            text += QStringLiteral("%1 already %2 the text of that save and could not be given back the old one: the "
                                   "save is completed when the project is next opened, saved or run, once that file "
                                   "can be replaced.")
                        .arg(ListText(stuck), stuck.size() == 1 ? QStringLiteral("holds") : QStringLiteral("hold"));
        notices << text;
        return false;
    }
    SyncFolder(n.Journal);
    for (const TRemoval& r : record.Removals)
        if (Identity(n.Path(r.Name), PlainFile::TLinks::Any) == r.Hash && !r.Hash.isEmpty()) ::unlink(n.Path(r.Name).constData());
    for (const TEntry& e : record.Renames) ::unlink(n.Path(e.Temp).constData());
    return true;
}

QString RecordNotice(const TNames& n, const QString& why)
{
    return QStringLiteral("The save record %1 of %2 was ignored and removed, and no file it names was changed: %3.")
        .arg(Shown(n.Journal), QDir::toNativeSeparators(n.Group), why);
}

// Takes up the record held open by `fd` (its lock held, or not to be had where the record may
// only be read). True when the record may go; the temporary files then go too.
bool TakeUp(const TNames& n, int fd, bool superseded, QStringList& notices)
{
    QByteArray text;
    QString why;
    if (!PlainFile::ReadAll(fd, kMaxRecord, text, why)) {
        notices << RecordNotice(n, QStringLiteral("it %1").arg(why));
        return true;
    }
    const TRecord record = ParseRecord(text, n);
    switch (record.Kind) {
    case TRecord::TKind::Empty:
    case TRecord::TKind::CutShort: return true;  // its save changed nothing but its temporary files
    case TRecord::TKind::Foreign: notices << RecordNotice(n, record.Why); return true;
    case TRecord::TKind::Whole: break;
    }
    return Complete(n, record, superseded, notices);
}

// Locks the record open as `fd`, still under its name (the holder before may have removed it
// while it held it: the lock would then be on a file that has no name any more).
bool LockHeld(int fd, const QString& path) { return PlainFile::Lock(fd) == 0 && PlainFile::IsNamed(fd, path); }

// Makes the group's record new (O_EXCL) and locks it; what stands under its name first is
// taken up: a record of a killed save (TakeUp), anything else (a link, a FIFO, a file with other
// names) removed unread, each with its notice. Waits up to `waitMs` for another copy's save.
// Returns the descriptor, or -1 with `error` (EAGAIN: another save goes on; `kept` when a record
// that could not be completed now stays).
int HoldRecord(const TNames& n, int waitMs, bool superseded, QStringList& notices, int& error, bool& kept)
{
    kept = false;
    const QString journal = QFile::decodeName(n.Journal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    const auto wait = [&deadline] {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    };
    for (int attempt = 0; attempt < 100000; ++attempt) {
        QString why;
        int fd = PlainFile::CreateNew(journal, 0644, why, true, &error);
        if (fd >= 0) {
            if (LockHeld(fd, journal)) return fd;
            // Another copy took up the new record before it was locked: it goes, and is made again.
            ::close(fd);
            if (!wait()) break;
            continue;
        }
        if (error != EEXIST) return -1;
        struct stat st {};
        if (::lstat(n.Journal.constData(), &st) != 0) continue;  // gone meanwhile
        const QString kind = PlainFile::KindRefusal(st, PlainFile::TLinks::Single);
        if (!kind.isEmpty()) {
            if (S_ISDIR(st.st_mode)) {
                error = EISDIR;
                return -1;
            }
            // Not a record a save made: only its name goes, whatever it points to or shares.
            const QString shown = PlainFile::RefusalShowingLink(journal, PlainFile::TLinks::Single);
            if (::unlink(n.Journal.constData()) != 0) {
                error = errno;
                return -1;
            }
            notices << RecordNotice(n, QStringLiteral("it %1, not a file a save makes; it was removed unread")
                                           .arg(shown.isEmpty() ? kind : shown));
            continue;
        }
        bool locking = true;
        fd = PlainFile::OpenUpdate(journal, why, PlainFile::TLinks::Single);
        if (fd < 0 && ::access(n.Journal.constData(), W_OK) != 0) {
            // A record this user may only read (another user's, a read-only folder): taken up
            // without its lock.
            fd = PlainFile::OpenRead(journal, why, PlainFile::TLinks::Single);
            locking = false;
        }
        if (fd < 0) {
            if (!wait()) {
                error = EACCES;
                return -1;
            }
            continue;
        }
        if (locking && !LockHeld(fd, journal)) {
            ::close(fd);
            if (!wait()) break;
            continue;
        }
        if (!TakeUp(n, fd, superseded, notices)) {
            ::close(fd);
            kept = true;
            error = EAGAIN;
            return -1;
        }
        ::unlink(n.Journal.constData());
        SyncFolder(n.Journal);
        ::close(fd);
    }
    error = EAGAIN;
    return -1;
}

}  // namespace

void SetStepHook(TStepHook hook) { g_stepHook = hook; }

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString FailureText(const QString& path, int error) { return FailureText(path, SystemText(error)); }

QString FailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("The file ") + QDir::toNativeSeparators(path) + QStringLiteral(" could not be written: ") +
           reason;
}

int WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        left -= n;
    }
    return 0;
}

TFileWrite::TFileWrite(const QString& path) : TFileWrite(path, QString()) {}

TFileWrite::TFileWrite(const QString& path, const QString& note)
    : m_path(path), m_note(note), m_name(QFile::encodeName(path))
{
    if (const QString why = ReplaceRefusal(m_name, !note.isEmpty()); !why.isEmpty()) Fail(why);
    struct stat old {};
    const bool plain = ::lstat(m_name.constData(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        QByteArray temp = m_name + kTempMark;
        for (int i = 0; i < kRandomLetters; ++i)
            temp += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        QString why;
        int error = 0;
        m_fd = PlainFile::CreateNew(QFile::decodeName(temp), 0666, why, false, &error);
        if (m_fd >= 0) m_temp = temp;
        else if (error != EEXIST) Fail(error);
    }
    if (m_fd < 0) Fail(EEXIST);
    if (plain && ::fchmod(m_fd, old.st_mode & 07777) != 0) Fail(errno);
}

TFileWrite::~TFileWrite()
{
    if (m_fd >= 0) ::close(m_fd);
    if (!m_committed && !m_temp.isEmpty()) ::unlink(m_temp.constData());
}

void TFileWrite::Fail(int error) { Fail(SystemText(error)); }

void TFileWrite::Fail(const QString& reason)
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
    throw EInOutError(FailureText(m_path, reason) + m_note);
}

void TFileWrite::Write(const QByteArray& bytes)
{
    if (const int error = WriteAll(m_fd, bytes)) Fail(error);
    m_hash.addData(bytes);
}

void TFileWrite::Finish()
{
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) Fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(m_temp.constData());
        m_temp.clear();
        throw EInOutError(FailureText(m_path, error) + m_note);
    }
}

void TFileWrite::Commit()
{
    if (m_fd >= 0) Finish();
    // The name is replaced, a symbolic link under it too; what else may stand there was refused
    // when the file was begun, and is again now.
    if (const QString why = ReplaceRefusal(m_name, false); !why.isEmpty()) Fail(why);
    if (::rename(m_temp.constData(), m_name.constData()) != 0) Fail(errno);
    m_committed = true;
}

void WriteWhole(const QString& path, const QByteArray& bytes)
{
    TFileWrite file(path);
    file.Write(bytes);
    file.Finish();
    file.Commit();
}

TFileGroup::TFileGroup(const QString& journal, const QStringList& files, const QStringList& removable)
    : m_journal(journal), m_files(files), m_removable(removable)
{
    const TNames n = NamesOf(journal, files, removable);
    m_nothingSaved = QChar(13) + QStringLiteral("Nothing was saved: %1 %2 as they were before the save, whole.")
                                     .arg(FilesText(n), files.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    int error = 0;
    bool kept = false;
    // Another copy's save of the same files takes a moment: it is waited for.
    m_fd = HoldRecord(n, 5000, true, m_notices, error, kept);
    if (m_fd < 0 && kept) throw EInOutError(m_notices.join(QChar(13)));
    if (m_fd < 0 && error == EAGAIN)
        throw EInOutError(QStringLiteral("The file ") + QDir::toNativeSeparators(files.isEmpty() ? journal : files.constLast()) +
                          QStringLiteral(" could not be written: another running copy of the program is saving it at "
                                         "this moment. Save it again in a moment."));
    if (m_fd < 0 && error == EISDIR)
        throw EInOutError(FailureText(journal, QStringLiteral("a folder stands under the name of the save record; remove it "
                                                              "and save again")));
    // The record is named: it is the file that could not be made.
    if (m_fd < 0) throw EInOutError(FailureText(journal, error));
    // The temporary files of a save killed before its record was whole, or after it was gone.
    for (const QByteArray& temp : Temporaries(n)) ::unlink(temp.constData());
}

TFileGroup::~TFileGroup()
{
    // A save whose record stays on the disk is taken up by the next RecoverGroup: its
    // temporary files stay.
    if (!m_done && m_recorded)
        for (auto& write : m_writes) write->m_committed = true;
    m_writes.clear();
    if (m_fd >= 0) {
        if (!m_recorded) ::unlink(QFile::encodeName(m_journal).constData());
        ::close(m_fd);
    }
}

TFileWrite& TFileGroup::Add(const QString& path)
{
    if (!m_files.contains(path)) throw EInOutError(FailureText(path, QStringLiteral("it is not a file of its save")));
    m_writes.push_back(std::unique_ptr<TFileWrite>(new TFileWrite(path, m_nothingSaved)));
    return *m_writes.back();
}

void TFileGroup::Remove(const QString& path)
{
    if (!m_removable.contains(path)) throw EInOutError(FailureText(path, QStringLiteral("it is not a file of its save")));
    m_remove << path;
}

void TFileGroup::Commit()
{
    const TNames n = NamesOf(m_journal, m_files, m_removable);
    for (auto& write : m_writes) {
        if (write->m_fd >= 0) write->Finish();
        Step(QStringLiteral("written ") + write->Path());
    }
    const QString& nothingSaved = m_nothingSaved;
    // Every file can be replaced (or removed) before the first is: a save is whole or not at all.
    QList<TEntry> renames;
    for (auto& write : m_writes) {
        if (const QString why = ReplaceRefusal(write->m_name, true); !why.isEmpty())
            throw EInOutError(FailureText(write->m_path, why) + nothingSaved);
        TEntry entry{NameOf(write->m_temp), NameOf(write->m_name), Identity(write->m_name, PlainFile::TLinks::Any),
                     write->m_hash.result()};
        if (entry.Old == "?")
            throw EInOutError(FailureText(write->m_path, QStringLiteral("it cannot be read")) + nothingSaved);
        renames << entry;
    }
    QList<TRemoval> removals;
    for (const QString& path : m_remove) {
        const QByteArray name = QFile::encodeName(path);
        if (const QString why = ReplaceRefusal(name, false); !why.isEmpty())
            throw EInOutError(QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
                              QStringLiteral(" could not be deleted: ") + why + nothingSaved);
        const QByteArray hash = Identity(name, PlainFile::TLinks::Any);
        if (!hash.isEmpty()) removals << TRemoval{NameOf(name), hash == "?" ? QByteArray() : hash};
    }

    int error = ::lseek(m_fd, 0, SEEK_SET) < 0 ? errno : 0;
    if (error == 0) error = WriteAll(m_fd, RecordText(renames, removals));
    if (error == 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
    if (error != 0) {
        // The record is this save's own new file: emptied, it changes nothing (and it goes with
        // the group).
        [[maybe_unused]] const int emptied = ::ftruncate(m_fd, 0);
        throw EInOutError(FailureText(m_journal, error) + nothingSaved);
    }
    SyncFolder(n.Journal);
    m_recorded = true;
    Step(QStringLiteral("recorded"));

    std::vector<bool> exchanged(m_writes.size(), false);
    for (size_t i = 0; i < m_writes.size(); ++i) {
        TFileWrite& write = *m_writes[i];
        bool swapped = false;
        const QString why = Replace(write.m_temp, write.m_name, swapped);
        if (why.isEmpty()) {
            exchanged[i] = swapped;
            Step(QStringLiteral("renamed ") + write.Path());
            continue;
        }
        // Put back what was renamed: the old files under their names again.
        QStringList stuck;
        for (size_t k = i; k-- > 0;) {
            const bool existed = !renames[qsizetype(k)].Old.isEmpty();
            if ((existed && !exchanged[k]) || !PutBack(m_writes[k]->m_temp, m_writes[k]->m_name, exchanged[k]))
                stuck << QDir::toNativeSeparators(m_writes[k]->Path());
        }
        SyncFolder(n.Journal);
        if (stuck.isEmpty()) {
            m_recorded = false;  // the record goes, and the temporary files with the new text
            throw EInOutError(FailureText(write.m_path, why) + nothingSaved);
        }
        throw EInOutError(FailureText(write.m_path, why) + QChar(13) +
                          QStringLiteral("%1 already %2 the new text and could not be given back the old one; the save "
                                         "record %3 stays, so that the save is completed when the project is next "
                                         "opened, saved or run.")
                              .arg(ListText(stuck), stuck.size() == 1 ? QStringLiteral("holds") : QStringLiteral("hold"),
                                   QDir::toNativeSeparators(m_journal)));
    }
    SyncFolder(n.Journal);
    for (const QString& path : m_remove) {
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
            const int e = errno;
            m_done = true;  // the files are saved; the record goes with the old texts
            for (auto& write : m_writes) ::unlink(write->m_temp.constData());
            ::unlink(n.Journal.constData());
            throw EInOutError(QStringLiteral("%1 were saved, but the file %2 could not be deleted: %3")
                                  .arg(FilesText(n), QDir::toNativeSeparators(path), SystemText(e)));
        }
        Step(QStringLiteral("removed ") + path);
    }
    // The old texts under the temporary names go, then the record.
    for (auto& write : m_writes) {
        ::unlink(write->m_temp.constData());
        write->m_committed = true;
    }
    ::unlink(n.Journal.constData());
    SyncFolder(n.Journal);
    m_done = true;
    ::close(m_fd);
    m_fd = -1;
    Step(QStringLiteral("done"));
}

QStringList RecoverGroup(const QString& journal, const QStringList& files, const QStringList& removable)
{
    const TNames n = NamesOf(journal, files, removable);
    struct stat st {};
    const bool recorded = ::lstat(n.Journal.constData(), &st) == 0;
    if (!recorded && Temporaries(n).isEmpty()) return {};
    QStringList notices;
    int error = 0;
    bool kept = false;
    const int fd = HoldRecord(n, 0, false, notices, error, kept);
    if (fd < 0) {
        if (error == EISDIR)
            notices << QStringLiteral("A folder stands under the name of the save record %1 of %2: the project cannot be "
                                      "saved until it is removed.")
                           .arg(Shown(n.Journal), QDir::toNativeSeparators(n.Group));
        return notices;  // a save goes on, the folder may not be written, or a record waits
    }
    for (const QByteArray& temp : Temporaries(n)) ::unlink(temp.constData());
    ::unlink(n.Journal.constData());
    SyncFolder(n.Journal);
    ::close(fd);
    return notices;
}

}  // namespace SafeWrite
