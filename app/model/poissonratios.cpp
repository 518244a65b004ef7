/*
 * Keeps Poisson's ratios within Allowed's range in two ways. InstallEntryChecks hooks CheckEntry
 * into the ratio column of all four soil tables, and FirstRefused scans what the foundation type
 * uses before a run. RatioColumn serves both, and Place and RefusalText turn a found TPlace into
 * its message.
 */
#include "poissonratios.h"

#include "dataunit.h"
#include "entry/misc.h"
#include "projecttables.h"
#include "weakzones.h"

namespace PoissonRatios {

namespace {

// This is an exact match of FoundationWord, case included.
bool Is(const TProgramData& d, const char* word) { return d.FoundationWord == QLatin1String(word); }

// The soil tables whose ratios the project file gives the analysis for the foundation type.
QList<TGridTable*> TablesInUse(const TProgramData& d)
{
    // Any other foundation word has no table here, so only the field checks in FirstRefused apply.
    const TProjectTables& t = d.Tables();
    if (Is(d, "PILE")) return {t.D, t.pilecapsoil};
    if (Is(d, "MULTILAYER")) return {t.D, t.Multisoil};
    if (Is(d, "HALF-SPACE")) return {t.D1};
    return {};
}

}  // namespace

// -1 is refused and 0.5 is allowed; a NaN fails both comparisons and is refused.
bool Allowed(long double ratio) { return ratio > -1.0L && ratio <= 0.5L; }

QString RefusalText()
{
    return QStringLiteral("Entry must be greater than -1 and less than or equal to 0.5: no soil has a Poisson's "
                          "ratio outside these limits. 0.5 is a soil that keeps its volume (saturated, undrained).");
}

QString MaterialRefusalText()
{
    return QStringLiteral("Entry must be greater than -1 and less than or equal to 0.5: no pile or shaft material "
                          "has a Poisson's ratio outside these limits.");
}

void CheckEntry(long double ratio)
{
    if (!Allowed(ratio)) throw EAssignError(RefusalText());
}

void CheckMaterialEntry(long double ratio)
{
    if (!Allowed(ratio)) throw EAssignError(MaterialRefusalText());
}

int RatioColumn(const TProgramData& data, const TGridTable* table)
{
    const TProjectTables& t = data.Tables();
    if (table == t.D || table == t.Multisoil) return 2;
    if (table == t.D1 || table == t.pilecapsoil) return 3;
    return -1;
}

std::optional<TPlace> FirstRefused(const TProgramData& data)
{
    for (TGridTable* table : TablesInUse(data)) {
        const int column = RatioColumn(data, table);
        for (int r = 0; r < table->RowCount(); ++r)
            if (!Allowed(table->Cell(column, r)->GetAsFloat())) return TPlace{table, column, r};
    }
    // The pile's or the shaft's own material, which the project file gives both foundations.
    if (!Allowed(data.PilePoisson)) {
        // PilePoisson is checked only for PILE and MULTILAYER; for any other type a bad value
        // falls through to the TipPoisson check.
        if (Is(data, "PILE")) return TPlace{nullptr, 0, 0, TField::PileMaterial};
        if (Is(data, "MULTILAYER")) return TPlace{nullptr, 0, 0, TField::ShaftMaterial};
    }
    // TipPoisson is checked for every foundation type; a default TPlace has no table and the field
    // SoilBelow.
    if (!Allowed(data.TipPoisson)) return TPlace{};
    return std::nullopt;
}

QString Place(const TPlace& place)
{
    if (place.table) return WeakZones::Place(WeakZones::TCell{place.table, place.column, place.row});
    switch (place.field) {
        case TField::PileMaterial: return QStringLiteral("Pile Properties: Poisson's ratio of the pile");
        case TField::ShaftMaterial: return QStringLiteral("Foundation Properties: Poisson's ratio of the pile");
        case TField::SoilBelow: break;
    }
    return QStringLiteral("Soil Below The Footing: Poisson's ratio");
}

QString RefusalText(const TPlace& place)
{
    // Only a field place other than SoilBelow is a material ratio; table cells and the soil-below
    // field get the soil text.
    return !place.table && place.field != TField::SoilBelow ? MaterialRefusalText() : RefusalText();
}

void InstallEntryChecks(TProgramData& data)
{
    const TProjectTables& t = data.Tables();
    // All four tables get the check whatever the foundation type; a ratio column that is not a
    // TFloatColumn gets none.
    for (TGridTable* table : {t.D, t.D1, t.pilecapsoil, t.Multisoil})
        if (auto* column = dynamic_cast<TFloatColumn*>(table->GetColumn(RatioColumn(data, table))))
            column->EntryCheck = [](int, long double value) { CheckEntry(value); };
}

}  // namespace PoissonRatios
