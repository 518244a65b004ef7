// The names of a project's files (unit ProjectNames): the project's real path, and the names
// of the files the program keeps beside it.
//
// Conventions of the main program: see dataentry/util/exceptions.h.
//
// Beside the project file NAME.tmx the program keeps, under the project's own name with other
// extensions (ProjectFile::ChangeFileExt), the mass file (.tmm), the drawing-data file (.tmt),
// the report (.tmo), the plot data (.tmq), the commit record of a save (.tmsave) and the lock of
// a run (.tmlock). A project file whose own extension is one of these would be its own
// companion: a run would take it for a save's stale record and delete it, write its lock text
// over it, or read it as its own mass file. Such a name is refused before anything of the
// project is read or written, by tremrun and by the main window alike:
//
//     if (const QString why = ProjectNames::CompanionRefusal(path); !why.isEmpty()) ... refuse
//
// A project is known by its real path (RealPath): a project opened through a symbolic link is
// the file the link leads to, in the folder that file is in, as editors do, so that its lock,
// its companions and its results are that project's whatever name it was opened by.
#pragma once

#include <QString>

#include <filesystem>

namespace ProjectNames {

// Empty when `projectFile` may be a project; else the message that it cannot be opened or run
// as one, naming the companion whose name it has. Extensions are compared without regard to
// case (on a file system that ignores case the two are one file).
QString CompanionRefusal(const QString& projectFile);

// The real path of an existing file: absolute, with every symbolic link on it resolved; the
// absolute path as it is when there is no such file (or the path cannot be resolved).
QString RealPath(const QString& path);
std::filesystem::path RealPath(const std::filesystem::path& path);

}  // namespace ProjectNames
