#include "projectnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>

namespace ProjectNames {

namespace {

// The files the program keeps beside a project under its name.
struct TCompanion {
    const char* Ext;
    const char* What;
};
constexpr TCompanion kCompanions[] = {
    {".tmm", "mass file"},         {".tmt", "drawing-data file"},        {".tmo", "report"},
    {".tmq", "plot data file"},    {".tmsave", "commit record of a save"}, {".tmlock", "lock of a run"},
};

}  // namespace

QString CompanionRefusal(const QString& projectFile)
{
    for (const TCompanion& c : kCompanions) {
        const QString ext = QString::fromLatin1(c.Ext);
        // The extension of the name: from its last dot, when the dot does not begin the name.
        const QString name = QFileInfo(projectFile).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0 || name.mid(dot).compare(ext, Qt::CaseInsensitive) != 0) continue;
        return QStringLiteral("The file %1 cannot be opened or run as a project: %2 is the extension of the %3 that "
                              "the program keeps beside a project under the project's own name, so the project "
                              "would be its own %3 and the program would write over it or delete it. Give the "
                              "project file another extension (.tmx).")
            .arg(QDir::toNativeSeparators(projectFile), projectFile.right(ext.size()), QLatin1String(c.What));
    }
    return {};
}

std::filesystem::path RealPath(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return path;
    const std::filesystem::path real = std::filesystem::canonical(absolute, ec);
    return ec ? absolute : real;
}

QString RealPath(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray real = QByteArray::fromStdString(RealPath(std::filesystem::path(QFile::encodeName(absolute).toStdString())).string());
    // A real path whose bytes are no text the program can hold stays as it was given (the
    // program then refuses it as a name that is not UTF-8).
    const QString text = QFile::decodeName(real);
    return QFile::encodeName(text) == real ? text : absolute;
}

}  // namespace ProjectNames
