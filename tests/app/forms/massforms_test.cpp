// Tests of the mass forms and the pile properties form: the mass properties from the
// mass-component table against moments of inertia of boxes worked by hand, the C.G. and C.B.
// fields, the foundation position taken from a calculation, and the pile options.
#include "entry/misc.h"
#include "forms/massdataform.h"
#include "forms/massform.h"
#include "forms/multimatform.h"
#include "forms/pilecapform.h"
#include "forms/pilepropertiesform.h"
#include "forms/randomform.h"
#include "forms/transientform.h"
#include "forms_fixture.h"
#include "poissonratios.h"
#include "projecttables.h"
#include "table/table.h"
#include "table/tableform.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Fixture for the mass forms; Components fills the shared mass-component table row by row, so a
// test can lay out its boxes before opening a form.
class MassForms : public FormTest {
protected:
    // Rows of the mass-component table: mass, x, y, z, length, width, thickness.
    void Components(std::initializer_list<std::initializer_list<long double>> rows)
    {
        // The row count is set first, from the number of lists given; each list then goes to the
        // next row in turn, in the column order named above.
        Tables().MassCal->SetRowCount(int(rows.size()));
        int r = 0;
        for (const auto& row : rows) build::Row(Tables().MassCal, r++, row);
    }
};

// Tests use this as a scale: kTol * 100 gives a bound of 1e-13 on each mass property.
constexpr long double kTol = 1e-15L;

}  // namespace

TEST_F(MassForms, MassPropertiesOfBoxesByTheParallelAxisTheorem)
{
    // One table layout and the ten results worked for it: mass, C.G. (cx, cy, cz), the three
    // moments and the three products.
    struct Case {
        const char* name;
        std::vector<std::vector<long double>> rows;
        long double mass, cx, cy, cz, ixx, iyy, izz, pxy, pxz, pyz;
    };
    // Worked by hand: each box's own moments m(b² + c²)/12 plus m d² about the common C.G.
    // Two boxes: 12 at the origin (1 x 2 x 3) and 6 at (3, 1, 1.5) (2 x 2 x 1): C.G. (1, 1/3,
    // 1/2); Ixx = 13 + 12(1/9 + 1/4) + 2.5 + 6(4/9 + 1) = 28.5, Iyy = 10 + 12(1 + 1/4) + 2.5 +
    // 6(4 + 1) = 57.5, Izz = 5 + 12(1 + 1/9) + 4 + 6(4 + 4/9) = 49, Pxy = 12(-1)(-1/3) +
    // 6(2)(2/3) = 12, Pxz = 12(-1)(-1/2) + 6(2)(1) = 18, Pyz = 12(-1/3)(-1/2) + 6(2/3)(1) = 6.
    const Case cases[] = {
        {"point mass", {{10, 1, 2, 3, 0, 0, 0}}, 10, 1, 2, 3, 0, 0, 0, 0, 0, 0},
        {"two points on x", {{1, -1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}}, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0},
        {"one box", {{12, 0, 0, 0, 1, 2, 3}}, 12, 0, 0, 0, 13, 10, 5, 0, 0, 0},
        {"x-z product", {{1, 1, 0, 1, 0, 0, 0}, {1, -1, 0, -1, 0, 0, 0}}, 2, 0, 0, 0, 2, 4, 2, 0, 2, 0},
        {"two boxes", {{12, 0, 0, 0, 1, 2, 3}, {6, 3, 1, 1.5L, 2, 2, 1}}, 18, 1, 1.0L / 3, 0.5L, 28.5L, 57.5L, 49, 12,
         18, 6},
    };
    // Each case refills the same table, so the row count is reset to that case's rows before the
    // cells are written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGridTable& t = *Tables().MassCal;
        t.SetRowCount(int(c.rows.size()));
        for (int r = 0; r < int(c.rows.size()); ++r)
            for (int k = 0; k < 7; ++k) t.Cell(k, r)->SetAsFloat(c.rows[r][k]);
        // The last three arguments are an old centre of (9, 9, 9); every case has mass, so
        // HasCentre is true and the expected centre comes from the masses alone, never from that
        // 9.
        const TMassProperties p = MassCalc::Calculate(t, 9, 9, 9);
        EXPECT_TRUE(p.HasCentre);
        // Both sides are listed in the same order, so the index in a failure message names the
        // property, e.g. 4 is Ixx.
        const long double got[10] = {p.Mass, p.CentreX, p.CentreY, p.CentreZ, p.Ixx, p.Iyy, p.Izz, p.Pxy, p.Pxz, p.Pyz};
        const long double want[10] = {c.mass, c.cx, c.cy, c.cz, c.ixx, c.iyy, c.izz, c.pxy, c.pxz, c.pyz};
        for (int i = 0; i < 10; ++i) EXPECT_NEAR(double(got[i]), double(want[i]), double(kTol * 100)) << i;
    }
    // No mass: the old centre stays and the moments are taken about it.
    Tables().MassCal->SetRowCount(0);
    // With no rows there is no centre to compute: the old centre (1, 2, 3) is kept, as CentreZ = 3
    // shows, and with no mass every moment about it is 0.
    const TMassProperties none = MassCalc::Calculate(*Tables().MassCal, 1, 2, 3);
    EXPECT_FALSE(none.HasCentre);
    EXPECT_EQ(none.Mass, 0);
    EXPECT_EQ(none.CentreZ, 3);
    EXPECT_EQ(none.Ixx, 0);
}

TEST_F(MassForms, CalculationButtonFillsTheFieldsAndLeavingMovesTheFoundation)
{
    // The two-box layout from the test above: mass 18, C.G. (1, 1/3, 1/2), Ixx 28.5, Iyy 57.5, Izz
    // 49, Pxy 12, Pxz 18, Pyz 6.
    Components({{12, 0, 0, 0, 1, 2, 3}, {6, 3, 1, 1.5L, 2, 2, 1}});
    // A foundation position far from the computed C.B., so the move made on leaving the form is
    // plain to see.
    Data().Xc = 7;
    Data().Yc = 8;
    Data().Zc = 9;
    // Pass 0 opens the mass data form and pass 1 the pile cap properties form; both are driven
    // through the TMassForm fields.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        TMassForm* form = kind == 0 ? static_cast<TMassForm*>(new TfrmMassdata(*project))
                                    : static_cast<TMassForm*>(new TfrmNCPileProperties(*project));
        Open(form);
        EXPECT_EQ(form->windowTitle(), kind == 0 ? QStringLiteral("Mass Data") : QStringLiteral("Pile Cap Properties"));
        // The local C.B. typed by the user: (2, 1, 2).
        Enter(form->CBLocalEdit[0], QStringLiteral("2"), form->CBLocalEdit[1]);
        Enter(form->CBLocalEdit[1], QStringLiteral("1"), form->CBLocalEdit[2]);
        Enter(form->CBLocalEdit[2], QStringLiteral("2"), form->MassEdit);
        // Counted from zero so that the click is seen to report exactly one change to the project.
        modifiedCalls = 0;
        QTest::mouseClick(form->CalculateButton, Qt::LeftButton);
        EXPECT_TRUE(form->Calculated());
        EXPECT_EQ(modifiedCalls, 1);
        EXPECT_EQ(form->MassEdit->Number(), 18);
        // Pxy is shown as calculated (12), but Pxz and Pyz are shown with the opposite sign (18
        // becomes -18, 6 becomes -6); Data().Ixz after closing is -18 in the same way.
        const long double shown[6] = {28.5L, 57.5L, 49, 12, -18, -6};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(double(form->InertiaEdit[i]->Number()), double(shown[i]), 1e-12) << i;
        EXPECT_NEAR(double(form->CGEdit[1]->Number()), 1.0 / 3, 1e-15);
        // Global C.B.: (2 - 1, 1 - 1/3, -(2 - 0.5)).
        EXPECT_NEAR(double(form->CBGlobalEdit[0]->Number()), 1, 1e-15);
        EXPECT_NEAR(double(form->CBGlobalEdit[1]->Number()), 2.0 / 3, 1e-15);
        EXPECT_NEAR(double(form->CBGlobalEdit[2]->Number()), -1.5, 1e-15);
        EXPECT_NEAR(double(Data().MassCentreY), 1.0 / 3, 1e-15) << "the centre goes into the project at once";
        EXPECT_EQ(Data().Mass, 0) << "the mass waits for the form to be left";
        // Closing the form stores the mass and moves the foundation: Xc takes the global C.B. x
        // (1) and Zc the global C.B. z (-1.5).
        EXPECT_TRUE(form->close());
        EXPECT_EQ(Data().Mass, 18);
        EXPECT_NEAR(double(Data().Ixz), -18, 1e-12);
        EXPECT_EQ(Data().CBLocalZ, 2);
        EXPECT_NEAR(double(Data().Xc), 1, 1e-15);
        EXPECT_NEAR(double(Data().Zc), -1.5, 1e-15);
        EXPECT_EQ(Data().Zc, Data().CBGlobalZ);
        // Flushed, then Xc, Zc and Mass are put back, so the second form starts from the same
        // state as the first and its own stores can be checked.
        Flush();
        Data().Xc = 7;
        Data().Zc = 9;
        Data().Mass = 0;
    }
    // Neither form may raise a message during the calculation, the entries or the close.
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(MassForms, LeavingWithoutCalculationKeepsTheFoundationPosition)
{
    // Xc differs from the global C.B. x, so a foundation wrongly moved on leaving would show as Xc
    // = 3 instead of 7.
    Data().Xc = 7;
    Data().CBGlobalX = 3;
    auto* form = Open(new TfrmMassdata(*project));
    EXPECT_EQ(LabelText(form->MassEdit), QStringLiteral("Total mass (self weight only) of the foundation (Mg)"));
    EXPECT_EQ(LabelText(form->InertiaEdit[0]), QStringLiteral("Mass moment of inertia about X-axis (Mg-m^2)"));
    EXPECT_TRUE(form->CGEdit[0]->isReadOnly());
    Enter(form->InertiaEdit[0], QStringLiteral("600"), form->MassEdit);
    // Leaving without a calculation still stores what was typed (Ixx 600) but leaves the
    // foundation position alone.
    EXPECT_TRUE(form->Deactivate());
    EXPECT_EQ(Data().Ixx, 600);
    EXPECT_EQ(Data().Xc, 7);
    // Units 1 switch the labels on the next activation: Mg becomes slug and a length in m becomes
    // ft.
    project->SetUnits(1);
    form->FormActivate();
    EXPECT_EQ(LabelText(form->MassEdit), QStringLiteral("Total mass (self weight only) of the foundation (slug)"));
    EXPECT_EQ(LabelText(form->CBGlobalEdit[2]), QStringLiteral("Z-coord. of C.B. (ft)"));
}

TEST_F(MassForms, PileOptionsFollowTheCombosAndRoundTripThroughTheFlags)
{
    // Flags chosen so that each combo opens away from its first item where it can: FixedHead 1
    // shows FIXED, EndBearing 0 Floating Piles, Interaction 1 Yes.
    Data().FixedHead = 1;
    Data().EndBearing = 0;
    Data().Interaction = 1;
    QPointer<TfrmCPileProperties> form = Open(new TfrmCPileProperties(*project));
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("FIXED"));
    EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("Floating Piles"));
    EXPECT_EQ(form->ComboBox3->currentText(), QStringLiteral("Yes"));
    EXPECT_EQ(LabelText(form->DataEdit[3]), QStringLiteral("Unit weight of pile (kN/m^3)"));
    EXPECT_EQ(LabelText(form->DataEdit[8]),
              QStringLiteral("Cross-sectional coefficient of rigidity for the effect of shear"));

    // In Qt, setCurrentIndex does not emit activated, which is sent only for a user's choice, so
    // the test emits it itself to act as the user.
    form->ComboBox1->setCurrentIndex(1);
    emit form->ComboBox1->activated(1);
    EXPECT_EQ(Data().FixedHead, 0) << "PINNED takes effect at once";
    EXPECT_EQ(Data().HeadConnectionText, QStringLiteral("PINNED"));
    form->ComboBox2->setCurrentIndex(1);
    emit form->ComboBox2->activated(1);
    form->ComboBox3->setCurrentIndex(1);
    emit form->ComboBox3->activated(1);
    // By the checks below, DataEdit[7] holds the pile length and DataEdit[0] the foundation's Xc.
    Enter(form->DataEdit[7], QStringLiteral("12.5"), form->DataEdit[0]);
    Enter(form->DataEdit[0], QStringLiteral("-0.5"), form->DataEdit[1]);
    EXPECT_TRUE(form->close());
    Flush();
    EXPECT_EQ(Data().EndBearing, 1);
    EXPECT_EQ(Data().Interaction, 0);
    EXPECT_EQ(Data().PileLength, 12.5L);
    EXPECT_EQ(Data().Xc, -0.5L);
    EXPECT_GT(modifiedCalls, 0);

    // Reopening shows each combo rebuilt from the stored flags: PINNED, End-Bearing Piles and No.
    form = Open(new TfrmCPileProperties(*project));
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("PINNED"));
    EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("End-Bearing Piles"));
    EXPECT_EQ(form->ComboBox3->currentText(), QStringLiteral("No"));
    // 3e12 is above the field's upper limit, so the entry is refused with a message naming that
    // limit.
    Enter(form->DataEdit[9], QStringLiteral("3e12"), form->DataEdit[0]);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("Entry must be less than or equal to 2147483647000"));
}

// No pile or shaft material has a Poisson's ratio above 0.5 or at or below -1 (0.6 once ran):
// the field of the pile properties form and that of the foundation properties form refuse
// such a ratio as the soils' fields do, keeping the text for correction and storing nothing;
// 0.5 and negative ratios above -1 are taken.
TEST_F(MassForms, ThePilesOwnPoissonsRatioRefusesOneNoMaterialHas)
{
    // The same field checks run on the pile properties form and on the foundation properties form,
    // where the pile's ratio is field 4 in both.
    for (const bool shaft : {false, true}) {
        SCOPED_TRACE(shaft ? "foundation properties (shaft)" : "pile properties");
        Data().PilePoisson = 0.2L;
        TDataForm* form = shaft ? static_cast<TDataForm*>(Open(new TfrmMultimat(*project)))
                                : static_cast<TDataForm*>(Open(new TfrmCPileProperties(*project)));
        // The edits are reached through each form's own type, since the DataEdit arrays belong to
        // the derived forms.
        TDataEdit* const* edits = shaft ? static_cast<TfrmMultimat*>(form)->DataEdit
                                        : static_cast<TfrmCPileProperties*>(form)->DataEdit;
        TDataEdit* ratio = edits[4];
        TDataEdit* next = edits[5];
        EXPECT_EQ(LabelText(ratio), QStringLiteral("Poisson's ratio of the pile"));
        // Each text lies outside (-1, 0.5]; "0.5+1e-15" is parsed as an expression and lands just
        // above 0.5, and -1 itself is refused.
        for (const char* text : {"0.6", "0.75", "1", "0.5+1e-15", "-1", "-3"}) {
            SCOPED_TRACE(text);
            recorder.Clear();
            Enter(ratio, QString::fromLatin1(text), next);
            ASSERT_EQ(recorder.Count(), 1);
            const MessageRecorder::Message message = recorder.Messages().at(0);
            EXPECT_EQ(message.kind, MessageSink::Kind::Warning);
            EXPECT_EQ(message.text, PoissonRatios::MaterialRefusalText());
            EXPECT_EQ(message.place, QStringLiteral("Poisson's ratio of the pile"));
            EXPECT_EQ(ratio->text(), QString::fromLatin1(text)) << "the text stays as typed";
            // While the refused text stays in the field, the form cannot be left.
            EXPECT_FALSE(form->Deactivate());
            EXPECT_EQ(Data().PilePoisson, 0.2L) << "nothing stored";
        }
        // The upper bound 0.5 is taken, as are negative ratios above -1.
        for (const char* text : {"0.5", "-0.5", "0.3"}) {
            SCOPED_TRACE(text);
            recorder.Clear();
            Enter(ratio, QString::fromLatin1(text), next);
            EXPECT_EQ(recorder.Count(), 0);
            EXPECT_TRUE(form->Deactivate());
            // Compared with the same text parsed the same way, so the stored value must match that
            // parse exactly.
            EXPECT_EQ(Data().PilePoisson, Misc::EvaluateExpression(QString::fromLatin1(text)));
        }
        EXPECT_TRUE(form->close());
        Flush();
    }
    EXPECT_TRUE(PoissonRatios::MaterialRefusalText().contains(
        QStringLiteral("greater than -1 and less than or equal to 0.5")));
}

TEST_F(MassForms, ButtonsOpenTheTableEditors)
{
    // Installed first, so that each button has a table editor to open.
    TableForm::InstallEditor();
    auto* mass = Open(new TfrmNCPileProperties(*project));
    QTest::mouseClick(mass->InputButton, Qt::LeftButton);
    EXPECT_TRUE(Tables().MassCal->Editor()) << "the mass components";
    auto* transient = Open(new Tfrmtransient(*project));
    QTest::mouseClick(transient->Button1, Qt::LeftButton);
    EXPECT_TRUE(Tables().TLoadtype->Editor()) << "the transient loads";
    auto* random = Open(new Tfrmrandom(*project));
    QTest::mouseClick(random->Button1, Qt::LeftButton);
    EXPECT_TRUE(Tables().Trandom->Editor()) << "the random spectra";
    EXPECT_EQ(recorder.Count(), 0);
    // Every table's editors are closed, so no editor window is left open after the test.
    for (TGridTable* t : Tables().All()) t->CloseEditors();
}
