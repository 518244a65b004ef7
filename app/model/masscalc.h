// The mass properties of the foundation computed from its mass components (unit MassCalc).
//
// Conventions of the main program: see dataentry/util/exceptions.h (C++20, Qt 6, QString text,
// long double for 80-bit reals, classes at global scope, free functions in a namespace named
// after their unit, exceptions derived from `Exception`).
//
// The components are the rows of the table `MassCal` (mass, x, y, z in local coordinates with z
// up, length in x, width in y, thickness in z), each a uniform rigid block. From them come the
// total mass, the centre of gravity (C.G.), the moments and products of inertia about it, and the
// centre of the base (C.B.) in global coordinates, measured from the C.G. with z pointing down.
// The two mass forms calculate them on their button; Apply puts the same values into the project
// data, as leaving a form after its calculation does (the save uses it when the components
// changed after the last calculation, see TProject::MassOutOfDate).
//
//     const TMassProperties p = MassCalc::Calculate(*tables.MassCal, d.MassCentreX, d.MassCentreY,
//                                                   d.MassCentreZ);
//     MassCalc::Apply(data);   // Mass, Ixx ... Iyz, the C.G., the global C.B. and Xc, Yc, Zc
#pragma once

#include <QList>

class TGridTable;
class TProgramData;

// Mass properties of a set of rigid boxes.
struct TMassProperties {
    long double Mass = 0;
    bool HasCentre = false;           // Mass > 0: the centre below is the table's
    long double CentreX = 0, CentreY = 0, CentreZ = 0;
    long double Ixx = 0, Iyy = 0, Izz = 0;
    long double Pxy = 0, Pxz = 0, Pyz = 0;  // Σ m dx dy, Σ m dx dz, Σ m dy dz
};

namespace MassCalc {

// From the rows of `MassCal`: the total mass, its centre (when the mass is above 0; else the
// centre given) and the moments and products about that centre.
TMassProperties Calculate(const TGridTable& massCal, long double oldX, long double oldY, long double oldZ);

// The values of the six inertia fields (Ixx, Iyy, Izz, Ixy, Ixz, Iyz): the products that involve z
// change sign, since the global z axis points the other way.
void InertiaFields(const TMassProperties& p, long double fields[6]);

// The global C.B. of the local C.B. (x, y, z) for the C.G. of `p`.
void GlobalBase(const TMassProperties& p, const long double local[3], long double global[3]);

// Calculates from the project's components and its local C.B. and stores the result: the centre
// of gravity of the mass (when the mass is above 0), Mass, Ixx ... Iyz, CGLocal, CBGlobal, and the
// foundation's Xc, Yc, Zc := CBGlobal.
void Apply(TProgramData& data);

// Whether the table holds mass components that a calculation takes (its first mass is not below
// 1e-8, the rule the project file writes them by).
bool HasComponents(const TGridTable& massCal);

// The components in SI units (mass in Mg, lengths in m), row after row, for comparing them across
// unit switches.
QList<long double> ComponentsInSi(const TGridTable& massCal);

// Whether two lists from ComponentsInSi hold the same components (each value equal to 1e-12 of
// its size: a unit switch there and back is no change).
bool SameComponents(const QList<long double>& a, const QList<long double>& b);

// Whether the project's mass, C.G. and inertia are those its components give (to 1e-6, so that
// the 8 digits of files written by earlier versions count too): the project as read was
// calculated from the components it holds.
bool AgreesWithComponents(const TProgramData& data);

}  // namespace MassCalc
