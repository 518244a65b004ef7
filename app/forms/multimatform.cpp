/*
 * Builds the "Foundation Properties" form: ten number fields in a single grid column, each made
 * from one row of a table that gives its caption, unit template, project field and limits.
 * Loading, storing and marking the project modified are all left to the TDataForm bindings.
 */
#include "forms/multimatform.h"

#include "dataunit.h"
#include "poissonratios.h"

#include <QGridLayout>

TfrmMultimat::TfrmMultimat(TProject& project, QWidget* parent) : TDataForm(project, parent)
{
    using namespace DataForm;
    setWindowTitle(QStringLiteral("Foundation Properties"));
    auto* g = new QGridLayout(this);
    struct Field {
        const char* caption;
        const char* units;
        long double TProgramData::*field;
        long double min, max;
    };
    // The pile length and the shear coefficient are held to the 32-bit range. The static load has
    // no lower limit and an upper limit of 2147483647000. Every other field is unlimited.
    const Field fields[10] = {
        {"Distance from center of foundation base to center of gravity (Xc) ", "L2", &TProgramData::Xc, kNoMin, kNoMax},
        {"Distance from center of foundation base to center of gravity (Yc)", "L2", &TProgramData::Yc, kNoMin, kNoMax},
        {"Height of center of gravity of foundation from the base (Zc)", "L2", &TProgramData::Zc, kNoMin, kNoMax},
        {"Unit weight of pile", "F/L2^3", &TProgramData::PileUnitWeight, kNoMin, kNoMax},
        {"Poisson's ratio of the pile", "", &TProgramData::PilePoisson, kNoMin, kNoMax},
        {"Material damping of the pile", "", &TProgramData::PileDamping, kNoMin, kNoMax},
        {"&Elastic modulus of the pile ", "F/L2\u00b2", &TProgramData::PileModulus, kNoMin, kNoMax},
        {"Total length of pile", "L2", &TProgramData::PileLength, kIntMin, kIntMax},
        // A ratio of the section (1.334 for a solid circle), without units as on the pile form.
        {"Cross-sectional coefficient of rigidity", "", &TProgramData::ShearCoefficient, kIntMin, kIntMax},
        {"Static load on foundation", "F", &TProgramData::StaticLoad, kNoMin, 2147483647000.0L},
    };
    for (int i = 0; i < 10; ++i)
        DataEdit[i] = AddNumber(g, i, 0, QString::fromUtf8(fields[i].caption), QString::fromUtf8(fields[i].units),
                                fields[i].field, fields[i].min, fields[i].max);
    // The check is attached after the fields are made, so index 4 must stay the Poisson's ratio
    // row of `fields`.
    DataEdit[4]->EntryCheck = PoissonRatios::CheckMaterialEntry;  // the pile's Poisson's ratio
    g->setColumnStretch(0, 1);
    // An empty stretching row under the last field (row 9) keeps the fields at the top.
    g->setRowStretch(10, 1);
    SetClientSize(560, 380);
}
