#include "project.h"

#include "masscalc.h"
#include "poissonratios.h"
#include "projectfile.h"
#include "projectnames.h"
#include "projectrun.h"
#include "weakzones.h"

#include <QDir>
#include <QFileInfo>

TProject::TProject(QObject* parent) : QObject(parent)
{
    m_tables = std::make_unique<TProjectTables>();
    m_data = std::make_unique<TProgramData>(*m_tables);
    WeakZones::InstallEntryChecks(*m_data);
    PoissonRatios::InstallEntryChecks(*m_data);
}

TProject::~TProject()
{
    m_data.reset();
    m_tables.reset();
}

void TProject::TakeOver(std::unique_ptr<TProjectTables> tables, std::unique_ptr<TProgramData> data)
{
    emit AboutToReplace();
    m_data = std::move(data);
    m_tables = std::move(tables);
    m_tables->ClaimIdentifiers();
    WeakZones::InstallEntryChecks(*m_data);
    PoissonRatios::InstallEntryChecks(*m_data);
    m_massBasis.reset();
    m_massKept.reset();
    m_massFollows = false;
    SetModified(false);
}

void TProject::New()
{
    auto tables = std::make_unique<TProjectTables>();
    auto data = std::make_unique<TProgramData>(*tables);
    TakeOver(std::move(tables), std::move(data));
    m_files = {};
}

void TProject::Open(const QString& path)
{
    // The project is the file a link leads to, in its own folder (ProjectNames); a file that
    // cannot be a project is refused before anything beside it is touched.
    const QString absolute = ProjectNames::RealPath(path);
    if (const QString refusal = ProjectFile::OpenRefusal(absolute); !refusal.isEmpty()) throw EInOutError(refusal);
    try {
        for (const QString& notice : ProjectFile::RecoverSave(absolute)) emit FilesNotice(notice);
        // Taken before the file is read: a change made while it is read then shows as a change
        // at the next save, never the other way round.
        const ProjectFile::TFilesState state = ProjectFile::FilesState(absolute);
        auto tables = std::make_unique<TProjectTables>();
        auto data = std::make_unique<TProgramData>(*tables);
        ProjectFile::ReadProject(*data, absolute);
        TakeOver(std::move(tables), std::move(data));
        m_files = state;
        // Totals saved as calculated from the components the file holds: a later change of the
        // components leaves them behind as one made after a calculation here would.
        if (MassCalc::AgreesWithComponents(*m_data)) NoteMassCalculated();
    } catch (...) {
        // The project being read took the table identifiers over while it lived.
        m_tables->ClaimIdentifiers();
        throw;
    }
}

void TProject::Write(const TSaveOptions& options)
{
    const QString file = m_data->FileName;
    ProjectFile::TWriteOptions write;
    write.Remove = options.Remove;
    // Told once the save is over: the record's lock is not held while the user reads them.
    QStringList notices;
    write.Notice = [&notices](const QString& notice) { notices << notice; };
    const auto tell = [this, &notices] {
        for (const QString& notice : notices) emit FilesNotice(notice);
    };
    write.BeforeWrite = [&options, &file] {
        if (!options.OwnRun) {
            const QString holder = TProjectRun::Holder(file);
            if (!holder.isEmpty())
                throw ERunRefused(QStringLiteral("Another running copy of Tremex3 or tremrun is running an analysis of "
                                                 "%1 (%2). The project was not saved, so that the report of that run "
                                                 "stays the report of the project file it ran; your changes are kept "
                                                 "here: save them when that run has ended.")
                                      .arg(QDir::toNativeSeparators(file), holder));
        }
        if (options.Expect && ProjectFile::FilesState(file) != *options.Expect)
            throw EFilesChanged(QStringLiteral("The project file %1 was changed on the disk while it was being saved.")
                                    .arg(QDir::toNativeSeparators(file)));
    };
    try {
        m_files = ProjectFile::WriteFiles(*m_data, write);
    } catch (...) {
        tell();
        throw;
    }
    tell();
}

void TProject::Save(const TSaveOptions& options)
{
    // A project without a name of its own goes through Save As.
    if (QFileInfo(m_data->FileName).fileName() == DataUnit::kNewFileName)
        throw EProjectError(QStringLiteral("The project has no name yet: save it with Save As."));
    Write(options);
    SetModified(false);
}

void TProject::SaveAs(const QString& path, const TSaveOptions& options)
{
    const QString old[3] = {m_data->FileName, m_data->MassFileName, m_data->DrawingFileName};
    m_data->FileName = QFileInfo(path).absoluteFilePath();
    try {
        Write(options);
    } catch (...) {
        m_data->FileName = old[0];
        m_data->MassFileName = old[1];
        m_data->DrawingFileName = old[2];
        throw;
    }
    SetModified(false);
}

void TProject::SetUnits(int32_t system)
{
    m_data->SetUnits(system);
    emit UnitsChanged();
}

void TProject::NoteMassCalculated()
{
    m_massBasis = MassCalc::ComponentsInSi(*m_tables->MassCal);
    m_massKept.reset();
}

bool TProject::MassOutOfDate() const
{
    if (!m_massBasis || !MassCalc::HasComponents(*m_tables->MassCal)) return false;
    const QList<long double> now = MassCalc::ComponentsInSi(*m_tables->MassCal);
    return !MassCalc::SameComponents(now, *m_massBasis) && !(m_massKept && MassCalc::SameComponents(now, *m_massKept));
}

void TProject::CalculateMass()
{
    MassCalc::Apply(*m_data);
    NoteMassCalculated();
    SetModified(true);
}

void TProject::KeepMass() { m_massKept = MassCalc::ComponentsInSi(*m_tables->MassCal); }

bool TProject::IsModified() const { return m_modified || m_tables->IsModified(); }

void TProject::SetModified(bool modified)
{
    m_data->SetModified(modified);
    m_modified = modified;
    emit ModifiedSet(modified);
}
