// Mass forms of a footing and of a pile cap (unit MassForm): the common part `TMassForm`; the
// computation of mass properties from the mass-component table is app/model/masscalc.h.
//
// Conventions of the main program: see dataentry/util/exceptions.h.
//
// The sixteen number fields: the mass, three moments and three products of inertia, the
// computed centre of gravity (C.G.) in local coordinates, the local centre of the base (C.B.)
// and the computed C.B. in global coordinates (measured from the C.G., z axis reversed). The
// calculation button fills the mass, inertia, C.G. and global C.B. fields from the table
// `MassCal`; leaving the form after a calculation also makes the global C.B. the foundation's
// Xc, Yc, Zc.
#pragma once

#include "forms/dataform.h"
#include "masscalc.h"

class QPushButton;
class TGridTable;

class TMassForm : public TDataForm {
    Q_OBJECT

public:
    // True once the calculation button has run in this form.
    bool Calculated() const { return m_calculated; }

    TDataEdit* MassEdit = nullptr;
    TDataEdit* InertiaEdit[6] = {};   // Ixx, Iyy, Izz, Ixy, Ixz, Iyz
    TDataEdit* CGEdit[3] = {};        // computed C.G. (local)
    TDataEdit* CBLocalEdit[3] = {};   // C.B. (local)
    TDataEdit* CBGlobalEdit[3] = {};  // computed C.B. (global)
    QPushButton* CalculateButton = nullptr;  // "Calculate mass moment of inertia"
    QPushButton* InputButton = nullptr;      // "Input all the mass components"

    // The calculation button's action.
    void CalculateMassProperties();

protected:
    TMassForm(TProject& project, QWidget* parent, const QString& caption, const QString& massCaption,
              const QString& massGroupCaption);
    void Stored() override;

private:
    bool m_calculated = false;
};
