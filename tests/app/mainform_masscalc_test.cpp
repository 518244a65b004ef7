// The mass properties of a project follow its mass components: a component changed after the
// last calculation is asked about before the project is saved or run (Calculate, Keep or
// Cancel), and once the user chose Calculate the save calculates without asking; totals read
// from a file that were calculated from its components count as a calculation.
#include "mainform_fixture.h"

#include "forms/massform.h"
#include "projecttables.h"
#include "registerwindows.h"
#include "table/table.h"

#include <QPushButton>
#include <QRegularExpression>

namespace {

class MassCalculation : public MainFormTest {
protected:
    // The harmonic half-space example with three components of 50, 20 and 30 Mg, their masses
    // calculated in the mass form, the form closed.
    TMainForm& StartCalculated()
    {
        project = CopyExample(QStringLiteral("halfspace-harmonic"), QStringLiteral("block.tmx"));
        TMainForm& m = Make();
        RegisterWindows::RegisterForms(m);
        m.show();
        m.OpenFileName(project);
        TGridTable* massCal = m.Tables().MassCal;
        massCal->SetRowCount(3);
        const long double rows[3][7] = {{50, 0, 0, 0.5L, 6, 4, 1}, {20, 1, 0, 1.5L, 2, 2, 1}, {30, -1, 0, 1.5L, 2, 2, 1}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 7; ++c) massCal->Cell(c, r)->SetAsFloat(rows[r][c]);
        auto* form = dynamic_cast<TMassForm*>(m.ShowChild(TChildKind::Massdata));
        EXPECT_NE(form, nullptr);
        if (form) {
            form->CalculateButton->click();
            EXPECT_EQ(form->MassEdit->Number(), 100);
            form->close();
        }
        QApplication::processEvents();
        EXPECT_EQ(m.Data().Mass, 100);
        return m;
    }

    // The first value of the MASS line of the project file.
    long double SavedMass() const
    {
        const QString text = QString::fromUtf8(ReadBytes(project));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("MASS \\r?\\n([^ ]+) ")).match(text);
        return match.hasMatch() ? match.captured(1).toDouble() : -1;
    }

    static void SetComponentMass(TMainForm& m, int row, long double mass)
    {
        m.Tables().MassCal->Cell(0, row)->SetAsFloat(mass);
        m.SetModified(true);
    }

    int Questions() const
    {
        int n = 0;
        for (const auto& message : recorder.Messages())
            if (message.text.startsWith(QStringLiteral("The mass components were changed"))) ++n;
        return n;
    }

    QString project;
};

TEST_F(MassCalculation, AComponentChangedAfterTheCalculationIsAskedAboutBeforeTheSave)
{
    TMainForm& m = StartCalculated();
    // Saved as calculated: nothing to ask.
    ASSERT_TRUE(m.FileSaveClick());
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(SavedMass(), 100);

    // Component 2 from 20 to 30 Mg: the save asks; Cancel saves nothing.
    SetComponentMass(m, 1, 30);
    const QByteArray before = ReadBytes(project);
    recorder.QueueAnswer(MessageSink::Answer::Cancel);
    m.Action(QStringLiteral("FileSave"))->trigger();
    ASSERT_EQ(Questions(), 1);
    EXPECT_EQ(recorder.LastText(),
              QStringLiteral("The mass components were changed after the mass properties were last calculated from "
                             "them: the project holds a total mass of 100 Mg, its components add up to 110 Mg.\r"
                             "Calculate calculates the mass, the moments of inertia, the centre of gravity and the "
                             "centre of the base from the components, now and before every later save of this "
                             "project; Keep saves the values as they are; Cancel saves nothing."));
    EXPECT_EQ(ReadBytes(project), before) << "Cancel saves nothing";
    EXPECT_TRUE(m.IsModified());

    // Keep: saved as they are, and not asked again for these components.
    recorder.QueueAnswer(MessageSink::Answer::No);
    m.Action(QStringLiteral("FileSave"))->trigger();
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(SavedMass(), 100);
    m.SetModified(true);
    ASSERT_TRUE(m.FileSaveClick());
    EXPECT_EQ(Questions(), 2);

    // Changed again: Calculate, with the result the form's button gives.
    SetComponentMass(m, 1, 35);
    recorder.QueueAnswer(MessageSink::Answer::Yes);
    m.Action(QStringLiteral("FileSave"))->trigger();
    EXPECT_EQ(Questions(), 3);
    EXPECT_EQ(m.Data().Mass, 115);
    EXPECT_EQ(SavedMass(), 115);
    const TMassProperties p = MassCalc::Calculate(*m.Tables().MassCal, 0, 0, 0);
    EXPECT_EQ(m.Data().Izz, p.Izz);
    EXPECT_EQ(m.Data().CGLocalZ, p.CentreZ);
    EXPECT_EQ(m.Data().Zc, -(m.Data().CBLocalZ - p.CentreZ)) << "the base's global coordinates, as the form gives";
    EXPECT_FALSE(m.IsModified());

    // From then on the save calculates without asking; an open mass form shows the new values.
    auto* form = dynamic_cast<TMassForm*>(m.ShowChild(TChildKind::Massdata));
    ASSERT_NE(form, nullptr);
    SetComponentMass(m, 2, 40);
    m.Action(QStringLiteral("FileSave"))->trigger();
    EXPECT_EQ(Questions(), 3);
    EXPECT_EQ(SavedMass(), 125);
    EXPECT_EQ(form->MassEdit->Number(), 125);
    m.CommitActiveChild();
    EXPECT_EQ(m.Data().Mass, 125) << "leaving the form keeps the calculated mass";
}

// A project saved with the totals of its components, opened again: a component changed then is
// asked about before the run, whose save comes first; Cancel runs nothing. Totals typed over
// the calculated ones are not those of the components: opened again, nothing is asked.
TEST_F(MassCalculation, TheRunOfAReopenedProjectAsksWhenItsComponentsChanged)
{
    {
        TMainForm& m = StartCalculated();
        ASSERT_TRUE(m.FileSaveClick());
        main.reset();
    }
    TMainForm& m = Make();
    m.show();
    m.OpenFileName(project);
    ASSERT_EQ(m.Tables().MassCal->RowCount(), 3);
    SetComponentMass(m, 1, 30);
    const QString report = project.chopped(4) + QStringLiteral(".tmo");
    QFile::remove(report);
    recorder.QueueAnswer(MessageSink::Answer::Cancel);
    m.CompRunClick();
    for (int i = 0; i < 200 && m.Running(); ++i) QTest::qWait(10);
    EXPECT_EQ(Questions(), 1);
    EXPECT_FALSE(QFileInfo::exists(report)) << "nothing ran";
    EXPECT_EQ(SavedMass(), 100);

    recorder.QueueAnswer(MessageSink::Answer::Yes);
    m.CompRunClick();
    for (int i = 0; i < 3000 && m.Running(); ++i) QTest::qWait(10);
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(SavedMass(), 110);
    EXPECT_TRUE(QFileInfo::exists(report)) << "the run saved and ran";

    // A mass typed over the calculated one: the totals saved are not those of the components,
    // so after the file is opened again a change of a component is not asked about.
    m.Data().Mass = 480;
    m.SetModified(true);
    ASSERT_TRUE(m.FileSaveClick());
    main.reset();
    TMainForm& again = Make();
    again.show();
    again.OpenFileName(project);
    SetComponentMass(again, 1, 20);
    ASSERT_TRUE(again.FileSaveClick());
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(SavedMass(), 480);
}

}  // namespace
