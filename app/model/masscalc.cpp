/*
 * Turns the rows of the mass-component table into a total mass, a centre of gravity and moments of
 * inertia, then stores them in the project data or checks them against it. Calculate is the core:
 * Apply stores its result, with InertiaFields flipping the z products and GlobalBase moving the
 * local C.B. to axes from the C.G. with z down, and AgreesWithComponents recomputes it to test the
 * stored totals. ComponentsInSi and SameComponents make a unit-free snapshot of the table, so a
 * unit switch does not count as a change.
 */
#include "masscalc.h"

#include "dataunit.h"
#include "projecttables.h"
#include "table/columntypes.h"
#include "table/table.h"
#include "table/unittemplates.h"

#include <algorithm>
#include <cmath>

namespace MassCalc {

TMassProperties Calculate(const TGridTable& massCal, long double oldX, long double oldY, long double oldZ)
{
    // Columns 0 to 6 are mass, x, y, z, length, width, thickness; a table with fewer columns
    // leaves the rest at 0.
    struct Row {
        long double m, x, y, z, l, w, t;
    };
    QList<Row> rows;
    for (int r = 0; r < massCal.RowCount(); ++r) {
        Row row{};
        long double* v[7] = {&row.m, &row.x, &row.y, &row.z, &row.l, &row.w, &row.t};
        for (int c = 0; c < 7 && c < massCal.ColumnCount(); ++c) *v[c] = massCal.Cell(c, r)->GetAsFloat();
        rows.append(row);
    }
    TMassProperties p;
    long double sx = 0, sy = 0, sz = 0;
    for (const Row& row : rows) {
        p.Mass += row.m;
        sx += row.m * row.x;
        sy += row.m * row.y;
        sz += row.m * row.z;
    }
    // A total of 0 or below has no centre, so the old centre is kept; an empty table gives Mass 0
    // and centre (oldX, oldY, oldZ).
    p.HasCentre = p.Mass > 0;
    if (p.HasCentre) {
        p.CentreX = sx / p.Mass;
        p.CentreY = sy / p.Mass;
        p.CentreZ = sz / p.Mass;
    } else {
        p.CentreX = oldX;
        p.CentreY = oldY;
        p.CentreZ = oldZ;
    }
    for (const Row& row : rows) {
        const long double dx = row.x - p.CentreX, dy = row.y - p.CentreY, dz = row.z - p.CentreZ;
        // Each box adds its point-mass term about the centre plus m(a²+b²)/12 about its own
        // middle; m = 2 at the centre with length 3 and no width or thickness adds 0 to Ixx and
        // 2·9/12 = 1.5 to Iyy and Izz.
        p.Ixx += row.m * (dy * dy + dz * dz) + row.m * (row.w * row.w + row.t * row.t) / 12;
        p.Iyy += row.m * (dx * dx + dz * dz) + row.m * (row.t * row.t + row.l * row.l) / 12;
        p.Izz += row.m * (dx * dx + dy * dy) + row.m * (row.w * row.w + row.l * row.l) / 12;
        p.Pxy += row.m * dx * dy;
        p.Pxz += row.m * dx * dz;
        p.Pyz += row.m * dy * dz;
    }
    return p;
}

void InertiaFields(const TMassProperties& p, long double fields[6])
{
    const long double values[6] = {p.Ixx, p.Iyy, p.Izz, p.Pxy, -p.Pxz, -p.Pyz};
    std::copy(values, values + 6, fields);
}

void GlobalBase(const TMassProperties& p, const long double local[3], long double global[3])
{
    global[0] = local[0] - p.CentreX;
    global[1] = local[1] - p.CentreY;
    // A local C.B. of (0, 0, 0) with the C.G. at (1, 2, 3) gives (-1, -2, 3).
    global[2] = -(local[2] - p.CentreZ);
}

void Apply(TProgramData& d)
{
    const TMassProperties p = Calculate(*d.Tables().MassCal, d.MassCentreX, d.MassCentreY, d.MassCentreZ);
    if (p.HasCentre) {
        d.MassCentreX = p.CentreX;
        d.MassCentreY = p.CentreY;
        d.MassCentreZ = p.CentreZ;
    }
    d.Mass = p.Mass;
    long double inertia[6];
    InertiaFields(p, inertia);
    long double* fields[6] = {&d.Ixx, &d.Iyy, &d.Izz, &d.Ixy, &d.Ixz, &d.Iyz};
    for (int i = 0; i < 6; ++i) *fields[i] = inertia[i];
    d.CGLocalX = p.CentreX;
    d.CGLocalY = p.CentreY;
    d.CGLocalZ = p.CentreZ;
    const long double local[3] = {d.CBLocalX, d.CBLocalY, d.CBLocalZ};
    long double global[3];
    GlobalBase(p, local, global);
    d.CBGlobalX = d.Xc = global[0];
    d.CBGlobalY = d.Yc = global[1];
    d.CBGlobalZ = d.Zc = global[2];
}

bool HasComponents(const TGridTable& massCal)
{
    return massCal.RowCount() > 0 && massCal.ColumnCount() > 0 && massCal.Cell(0, 0)->GetAsFloat() >= 1e-8L;
}

QList<long double> ComponentsInSi(const TGridTable& massCal)
{
    QList<long double> values;
    for (int c = 0; c < massCal.ColumnCount(); ++c) {
        const auto* column = dynamic_cast<const TFloatColumn*>(massCal.GetColumn(c));
        // Float columns are scaled from the table's units to system 2 (SI), and any other column
        // is taken as is. Values go column after column, and the row count leads the list.
        const long double factor =
            column ? ColumnTypes::UnitConversionFactor(massCal.UnitSystem(), 2, column->UnitTemplate()) : 1;
        for (int r = 0; r < massCal.RowCount(); ++r) values << massCal.Cell(c, r)->GetAsFloat() * factor;
    }
    values.prepend(massCal.RowCount());
    return values;
}

bool SameComponents(const QList<long double>& a, const QList<long double>& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-12L * std::max(std::fabs(a[i]), std::fabs(b[i]))) return false;
    return true;
}

bool AgreesWithComponents(const TProgramData& d)
{
    const TGridTable& massCal = *d.Tables().MassCal;
    if (!HasComponents(massCal)) return false;
    const TMassProperties p = Calculate(massCal, d.MassCentreX, d.MassCentreY, d.MassCentreZ);
    // Lengths are compared on the scale of the components' extent.
    long double extent = 0;
    // With extent 10, a centre of 0 against a stored 5e-6 still agrees, since 5e-6 ≤ 1e-6·10.
    for (int r = 0; r < massCal.RowCount(); ++r)
        for (int c = 1; c < 7 && c < massCal.ColumnCount(); ++c)
            extent = std::max(extent, std::fabs(massCal.Cell(c, r)->GetAsFloat()));
    const auto agree = [](long double a, long double b, long double scale) {
        return std::fabs(a - b) <= 1e-6L * std::max({std::fabs(a), std::fabs(b), scale});
    };
    long double inertia[6];
    InertiaFields(p, inertia);
    const long double stored[6] = {d.Ixx, d.Iyy, d.Izz, d.Ixy, d.Ixz, d.Iyz};
    // Products are judged against the largest moment, so a product that should be 0 may carry
    // rounding of that size; the mass below takes scale 0 and is judged purely relatively.
    const long double inertiaScale = std::max({std::fabs(p.Ixx), std::fabs(p.Iyy), std::fabs(p.Izz)});
    for (int i = 0; i < 6; ++i)
        if (!agree(inertia[i], stored[i], inertiaScale)) return false;
    return agree(p.Mass, d.Mass, 0) && agree(p.CentreX, d.CGLocalX, extent) && agree(p.CentreY, d.CGLocalY, extent) &&
           agree(p.CentreZ, d.CGLocalZ, extent);
}

}  // namespace MassCalc
