// What the user typed is what is stored and shown, through the real main window: numbers that
// come back after a save in the other unit system, an entry refused that never stays on the
// screen as if it were stored, keys after Add Row and a minus sign that reach their place, a
// cell left by a click into another window that a save, a run, New and Open take, computed
// fields that look read-only, and the rows of a soil column that carry their damping.
#include "mainform_fixture.h"
#include "projectbuild.h"

#include "engine_harness.h"
#include "forms/foundationsform.h"
#include "forms/harmonicform.h"
#include "forms/massform.h"
#include "forms/randomform.h"
#include "forms/tipsoilform.h"
#include "projecttables.h"
#include "registerwindows.h"
#include "table/columntypes.h"
#include "table/table.h"
#include "table/tableform.h"

#include <QDir>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <utility>
#include <vector>

namespace {

// Every number of a project: the fields of the data its files carry and every float cell of
// every table (the tables of values of loads and spectra included), with a name for messages.
using TNumbers = std::vector<std::pair<std::string, long double>>;

void AddCells(TNumbers& out, const TGridTable* table, const std::string& name)
{
    for (int c = 0; c < table->ColumnCount(); ++c)
        for (int r = 0; r < table->RowCount(); ++r) {
            const std::string cell = name + "[" + std::to_string(c) + "," + std::to_string(r) + "]";
            if (dynamic_cast<const TFloatColumn*>(table->GetColumn(c)))
                out.emplace_back(cell, table->Cell(c, r)->GetAsFloat());
            else if (dynamic_cast<const TTableColumn*>(table->GetColumn(c)))
                if (const TGridTable* sub = table->Cell(c, r)->GetAsTable()) AddCells(out, sub, cell);
        }
}

TNumbers Numbers(const TProject& project)
{
    TNumbers out;
    for (const build::Field& f : build::kFields) out.emplace_back(f.name, project.Data().*f.member);
    for (const TGridTable* table : project.Tables().All()) AddCells(out, table, table->Caption().toStdString());
    return out;
}

class MainFormValues : public MainFormTest {
protected:
    // The main window shown and active, with its forms, on a copy of the example.
    TMainForm& Start(const QString& example)
    {
        TMainForm& m = Make();
        RegisterWindows::RegisterForms(m);
        m.CreateDialogs();
        m.resize(1400, 900);
        m.show();
        m.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m));
        m.OpenFileName(CopyExample(example, example + QStringLiteral(".tmx")));
        return m;
    }

    // A Data menu command, as the menu gives it.
    static void Command(TMainForm& m, const char* action)
    {
        m.DataMenuClick();
        QAction* command = m.Action(QString::fromLatin1(action));
        ASSERT_TRUE(command->isEnabled()) << action;
        command->trigger();
        QApplication::processEvents();
    }

    static TTableForm* Editor(const TGridTable* table) { return dynamic_cast<TTableForm*>(table->Editor()); }

    // A click on a cell of the editor's grid, then the text typed into it (no Enter).
    static void TypeIntoCell(TTableForm* editor, int row, int column, const QString& text)
    {
        QTest::mouseClick(editor->Grid->viewport(), Qt::LeftButton, {},
                          editor->Grid->visualItemRect(editor->Grid->item(row, column)).center());
        QApplication::processEvents();
        ASSERT_EQ(editor->Grid->currentRow(), row);
        ASSERT_EQ(editor->Grid->currentColumn(), column);
        QWidget* cell = editor->Grid->CellEditor();
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->hasFocus());
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cell, text);
    }

    // A click into a field of another window (its sub-window becomes the active one).
    static void ClickInto(QLineEdit* field)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QApplication::processEvents();
    }

    static QString Text(const TTableForm* editor, int row, int column)
    {
        return editor->Grid->item(row, column)->text();
    }
};

// ---------------------------------------------------------------------------------------------
// Numbers after a save in the other unit system

// Every bundled example, switched to the other unit system, saved, read again and switched back,
// holds every number it held, to the last bit, and saves the very files it saved before the
// switch. The 6 m by 4 m compressor block came back as 5.9999999 by 4.0000001 m with a unit
// weight of 19.000001, written with 8 digits in English units.
TEST_F(MainFormValues, AUnitRoundTripThroughASavedFileGivesEveryNumberBack)
{
    const QStringList examples =
        QDir(QStringLiteral(TREMEX_SOURCE_DIR "/examples")).entryList({QStringLiteral("*.tmx")}, QDir::Files, QDir::Name);
    ASSERT_GE(examples.size(), 7);
    for (QString example : examples) {
        example.chop(4);
        SCOPED_TRACE(example.toStdString());
        TMainForm& m = Start(example);
        const QString path = m.Data().FileName;
        const QString mass = ProjectFile::ChangeFileExt(path, QStringLiteral(".tmm"));
        const TNumbers typed = Numbers(m.Project());
        const int units = m.Data().UnitSystem;
        const char* other = units == 2 ? "DataEnglish" : "DataSI";
        const char* own = units == 2 ? "DataSI" : "DataEnglish";
        ASSERT_TRUE(m.FileSaveClick());
        const QByteArray project = ReadBytes(path), massFile = ReadBytes(mass);

        m.Action(QString::fromLatin1(other))->trigger();
        ASSERT_NE(m.Data().UnitSystem, units);
        ASSERT_TRUE(m.FileSaveClick());
        m.FileNewClick();
        m.OpenFileName(path);
        ASSERT_NE(m.Data().UnitSystem, units);
        m.Action(QString::fromLatin1(own))->trigger();
        ASSERT_EQ(m.Data().UnitSystem, units);

        const TNumbers back = Numbers(m.Project());
        ASSERT_EQ(back.size(), typed.size());
        for (size_t i = 0; i < typed.size(); ++i)
            EXPECT_EQ(back[i].second, typed[i].second) << typed[i].first;
        ASSERT_TRUE(m.FileSaveClick());
        EXPECT_EQ(ReadBytes(path), project);
        EXPECT_EQ(ReadBytes(mass), massFile);
        EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// An entry refused

// A Poisson's ratio of 0.6 refused in the soil table: the user stays in the cell with what he
// typed; Escape gives up the entry, and the cell shows the ratio the project keeps, which a save
// then writes without a word.
TEST_F(MainFormValues, ACellRefusedShowsTheStoredValueOnceTheEntryIsGivenUp)
{
    TMainForm& m = Start(QStringLiteral("pile-group-random"));
    Command(m, "DataSoilLayer");
    TTableForm* editor = Editor(m.Tables().D);
    ASSERT_NE(editor, nullptr);
    const QString stored = m.Tables().D->Cell(2, 0)->GetText();
    ASSERT_EQ(stored, QStringLiteral("0.4"));

    TypeIntoCell(editor, 0, 2, QStringLiteral("0.6"));
    Press(Qt::Key_Tab);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.Messages().at(0).kind, MessageSink::Kind::Warning);
    EXPECT_EQ(editor->Grid->currentColumn(), 2) << "the user stays in the cell";
    ASSERT_NE(editor->Grid->CellEditor(), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor->Grid->CellEditor())->text(), QStringLiteral("0.6"));
    EXPECT_EQ(m.Tables().D->Cell(2, 0)->GetText(), stored);

    Press(Qt::Key_Escape);
    EXPECT_EQ(Text(editor, 0, 2), stored) << "the cell shows what is stored";
    EXPECT_EQ(m.Tables().D->Cell(2, 0)->GetText(), stored);
    ASSERT_TRUE(m.FileSaveClick());
    EXPECT_EQ(recorder.Count(), 1) << "no message again on the save";
    EXPECT_EQ(Text(editor, 0, 2), stored);
}

// The same ratio refused in the field of the soil below: the field keeps what was typed and
// the focus, and a save (which would write the ratio kept, not the one on the screen) waits
// until the entry is corrected.
TEST_F(MainFormValues, AFieldRefusedHoldsASaveUntilItIsCorrected)
{
    TMainForm& m = Start(QStringLiteral("halfspace-harmonic"));
    Command(m, "DataTipSoil");
    auto* form = m.findChild<TfrmTipsoil*>();
    ASSERT_NE(form, nullptr);
    const QString path = m.Data().FileName;
    const QByteArray before = ReadBytes(path);
    TDataEdit* poisson = form->DataEdit3;
    poisson->setFocus(Qt::TabFocusReason);
    poisson->selectAll();
    QTest::keyClicks(poisson, QStringLiteral("0.6"));
    Press(Qt::Key_Tab);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(poisson->hasFocus());
    EXPECT_EQ(poisson->text(), QStringLiteral("0.6"));

    EXPECT_FALSE(m.FileSaveClick()) << "no save while the field shows what the project does not hold";
    EXPECT_EQ(recorder.Count(), 2) << "the field says again why";
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(poisson->text(), QStringLiteral("0.6"));

    poisson->selectAll();
    QTest::keyClicks(poisson, QStringLiteral("0.3"));
    ASSERT_TRUE(m.FileSaveClick());
    EXPECT_EQ(m.Data().TipPoisson, 0.3L);
    EXPECT_TRUE(ReadBytes(path).contains("\r\nBELOW=250 19 0.3 0.05\r\n")) << ReadBytes(path).toStdString();
    EXPECT_EQ(recorder.Count(), 2);
}

// ---------------------------------------------------------------------------------------------
// Keys after Add Row and Insert Row; Delete Row from the grid

// The side layers of a footing from the keyboard: Tab from the last cell leaves the grid for the
// buttons; Alt+A adds a row and what is typed next goes into its first cell; Insert Row (a
// click) does the same for the row it inserts; Ctrl+Del deletes the current row from the grid,
// where Alt+D stays the Data menu's, and the button's tooltip tells the key.
TEST_F(MainFormValues, AddRowAndInsertRowPutTheCursorInTheNewRow)
{
    TMainForm& m = Start(QStringLiteral("halfspace-harmonic"));
    Command(m, "DataSideSoil");
    TGridTable* table = m.Tables().D1;
    TTableForm* editor = Editor(table);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(table->RowCount(), 1);

    editor->Grid->setCurrentCell(0, table->VisibleColumnCount() - 1);
    editor->Grid->EditCurrentCell();
    ASSERT_NE(editor->Grid->CellEditor(), nullptr);
    editor->Grid->CellEditor()->setFocus();
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor->BtnAdd) << "Tab from the last cell goes to the buttons";
    Press(Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(table->RowCount(), 2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1.5"));
    Press(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("180"));
    Press(Qt::Key_Return);
    EXPECT_EQ(table->Cell(0, 1)->GetText(), QStringLiteral("1.5")) << "typed into the new row's first cell";
    EXPECT_EQ(table->Cell(1, 1)->GetText(), QStringLiteral("180"));

    editor->Grid->setCurrentCell(1, 3);
    QTest::mouseClick(editor->BtnIns, Qt::LeftButton);
    ASSERT_EQ(table->RowCount(), 3);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0.75"));
    Press(Qt::Key_Return);
    EXPECT_EQ(table->Cell(0, 1)->GetText(), QStringLiteral("0.75")) << "typed into the inserted row";
    EXPECT_EQ(table->Cell(0, 2)->GetText(), QStringLiteral("1.5")) << "the row it was inserted before moved down";

    // Delete Row from the grid.
    editor->Grid->setCurrentCell(1, 1);
    editor->Grid->EditCurrentCell();
    ASSERT_NE(editor->Grid->CellEditor(), nullptr);
    editor->Grid->CellEditor()->setFocus();
    Press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->Cell(0, 1)->GetText(), QStringLiteral("1.5")) << "the current row went";
    EXPECT_TRUE(editor->Grid->OwnsWidget(QApplication::focusWidget())) << "the user stays in the grid";
    EXPECT_TRUE(editor->BtnDel->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_Delete).toString(QKeySequence::NativeText)))
        << editor->BtnDel->toolTip().toStdString();
    Press(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), static_cast<QWidget*>(m.Menu(QStringLiteral("DataMenu"))))
        << "Alt+D: the Data menu";
    Press(Qt::Key_Escape);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(recorder.Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// A minus sign typed over a number

// Harmonic Loading Data: a force of 10 with "-5" typed over it is -5 (it was 10-5, taken as 5),
// and a load point y of 0.04 with "-0.5" typed over it is -0.5 (it was -0.46).
TEST_F(MainFormValues, AMinusTypedOverASelectedNumberReplacesIt)
{
    TMainForm& m = Start(QStringLiteral("halfspace-harmonic"));
    m.DataMenuClick();
    m.HarmonicMenuClick();
    m.Action(QStringLiteral("DataNonQuadratic"))->trigger();
    QApplication::processEvents();
    auto* form = m.findChild<Tfrmharmonic*>();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ForceEdit[0]->text(), QStringLiteral("10"));
    struct Case {
        TDataEdit* field;
        const char* before;  // typed first, then Enter (which selects the whole text)
        const char* typed;
        long double TProgramData::*value;
        long double expected;
    } cases[] = {{form->ForceEdit[0], "10", "-5", &TProgramData::Fx, -5.0L},
                 {form->PointEdit[1], "0.04", "-0.5", &TProgramData::LoadPointY, -0.5L}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->setFocus(Qt::TabFocusReason);
        c.field->selectAll();
        QTest::keyClicks(c.field, QString::fromLatin1(c.before));
        Press(Qt::Key_Return);
        ASSERT_EQ(c.field->selectedText(), QString::fromLatin1(c.before));
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.typed));
        Press(Qt::Key_Tab);
        m.CommitActiveChild();
        EXPECT_EQ(m.Data().*c.value, c.expected);
    }
    EXPECT_EQ(recorder.Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// A cell left by a click into another window

// The side soil of a copy of the compressor block: 333 typed for the shear wave velocity (no
// Enter), then a click into the Foundation Data window beside it. The cell is stored at once,
// and Save writes it (the file kept 250); so does Run Analysis, whose report reads 333; New and
// Open ask about it instead of dropping it.
TEST_F(MainFormValues, ACellLeftByAClickIntoAnotherWindowIsSavedRunAndAskedAbout)
{
    TMainForm& m = Start(QStringLiteral("halfspace-harmonic"));
    const QString path = m.Data().FileName;
    Command(m, "DataFoundations");
    auto* foundation = m.findChild<TfrmFoundations*>();
    ASSERT_NE(foundation, nullptr);
    Command(m, "DataSideSoil");
    TGridTable* table = m.Tables().D1;
    TTableForm* editor = Editor(table);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(table->Cell(1, 0)->GetText(), QStringLiteral("250"));

    // Save (Ctrl+S in the other window).
    TypeIntoCell(editor, 0, 1, QStringLiteral("333"));
    ClickInto(foundation->DataEdit1);
    EXPECT_EQ(table->Cell(1, 0)->GetText(), QStringLiteral("333")) << "stored as the window was left";
    EXPECT_TRUE(m.IsModified());
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(ReadBytes(path).contains("\r\n1 0 250 19 0.33 0.05\r\n"));
    EXPECT_TRUE(ReadBytes(path).contains("\r\n1 0 333 19 0.33 0.05\r\n")) << ReadBytes(path).toStdString();

    // Run Analysis.
    TypeIntoCell(editor, 0, 1, QStringLiteral("345"));
    ClickInto(foundation->DataEdit2);
    recorder.Clear();
    m.CompRunClick();
    ASSERT_EQ(recorder.Texts().value(0), kCompleted);
    // The progress window took the activation for the run.
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    EXPECT_TRUE(ReadBytes(path).contains("\r\n1 0 345 19 0.33 0.05\r\n")) << ReadBytes(path).toStdString();
    const QString report = ReadBytes(ProjectFile::ChangeFileExt(path, QStringLiteral(".tmo")));
    EXPECT_TRUE(report.contains(QStringLiteral("345.000"))) << report.toStdString();
    recorder.Clear();

    // New and Open ask whether to save the value typed (Cancel keeps it).
    for (const char* command : {"New", "Open"}) {
        SCOPED_TRACE(command);
        TypeIntoCell(editor, 0, 1, QStringLiteral("444"));
        ClickInto(foundation->DataEdit1);
        recorder.QueueAnswer(MessageSink::Answer::Cancel);
        openAnswers << path;
        if (QString::fromLatin1(command) == QStringLiteral("New"))
            m.FileNewClick();
        else
            m.FileOpenClick();
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_EQ(recorder.LastText(), QStringLiteral("Do you want to save any changes?"));
        EXPECT_EQ(m.Tables().D1->Cell(1, 0)->GetText(), QStringLiteral("444")) << "the project stays, with the value";
        recorder.Clear();
        openAnswers.clear();
    }
}

// The same in the table of values of a random spectrum (a sub-table opened from a row of the
// random loading table): 456 typed over the first value, a click into the Random Loading Data
// window, Save.
TEST_F(MainFormValues, ASpectrumValueLeftByAClickIntoAnotherWindowIsSaved)
{
    TMainForm& m = Start(QStringLiteral("halfspace-random"));
    const QString path = m.Data().FileName;
    Command(m, "DataRandomData");
    auto* form = m.findChild<Tfrmrandom*>();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QApplication::processEvents();
    TGridTable* spectra = m.Tables().Trandom;
    TTableForm* rows = Editor(spectra);
    ASSERT_NE(rows, nullptr);
    auto* values = dynamic_cast<TTableColumn*>(spectra->VisibleColumn(1));
    ASSERT_NE(values, nullptr);
    ASSERT_GE(values->ButtonCount(), 2);
    QTest::mouseClick(values->Button(1), Qt::LeftButton);
    QApplication::processEvents();
    TGridTable* second = spectra->Cell(1, 1)->GetAsTable();
    ASSERT_NE(second, nullptr);
    TTableForm* editor = Editor(second);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(second->Cell(0, 0)->GetText(), QStringLiteral("90000"));

    TypeIntoCell(editor, 0, 0, QStringLiteral("456"));
    ClickInto(form->DataEdit1);
    ASSERT_TRUE(m.FileSaveClick());
    EXPECT_TRUE(ReadBytes(path).contains("\r\n5 5 \r\n456 \r\n90000 \r\n")) << ReadBytes(path).toStdString();
    EXPECT_EQ(recorder.Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Fields that take no typing

// The computed centre of gravity and centre of base of both mass forms look read-only: the
// colour of the window behind, not the white of the fields beside them, and no caret; what is
// typed there changes nothing.
TEST_F(MainFormValues, TheComputedFieldsOfTheMassFormsLookReadOnly)
{
    for (const auto& [example, command] : {std::pair{"halfspace-harmonic", "DataFootingMass"},
                                           std::pair{"pile-group-random", "DataPileCapMass"}}) {
        SCOPED_TRACE(command);
        TMainForm& m = Start(QString::fromLatin1(example));
        Command(m, command);
        auto* form = m.findChild<TMassForm*>();
        ASSERT_NE(form, nullptr);
        // The colour the form paints inside a field, away from its text and frame.
        const auto inside = [](QWidget* field) {
            const QImage image = field->grab().toImage();
            return image.pixelColor(image.width() - 6, image.height() / 2);
        };
        const QColor input = inside(form->MassEdit);
        for (TDataEdit* field : {form->CGEdit[0], form->CGEdit[1], form->CGEdit[2], form->CBGlobalEdit[0],
                                 form->CBGlobalEdit[1], form->CBGlobalEdit[2]}) {
            SCOPED_TRACE(field->FieldName().toStdString());
            EXPECT_TRUE(field->isReadOnly());
            EXPECT_NE(inside(field), input) << "not the white of an input field";
            EXPECT_EQ(inside(field), field->palette().color(QPalette::Window));
            const QString shown = field->text();
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClicks(field, QStringLiteral("1.2"));
            EXPECT_EQ(field->text(), shown);
        }
        for (TDataEdit* field : {form->MassEdit, form->CBLocalEdit[0]}) EXPECT_EQ(inside(field), input);
    }
}

// ---------------------------------------------------------------------------------------------
// A soil column made in the forms

// The shaft of the mill gets two more layers (Foundation Layer, Add Row): the soil column table
// makes its two new rows itself, and a row added there is a third; each carries a damping ratio
// (inside / outside) of 1, which the deck gives the engine (the report prints 1.000, as for the
// row of the example).
TEST_F(MainFormValues, TheRowsOfASoilColumnMadeInTheFormsCarryTheirDamping)
{
    TMainForm& m = Start(QStringLiteral("multilayer-harmonic"));
    TProjectTables& t = m.Tables();
    ASSERT_EQ(t.MultiElement->RowCount(), 3);
    ASSERT_EQ(t.D->RowCount(), 2);
    ASSERT_EQ(t.Multisoil->RowCount(), 1);
    Command(m, "DataFoundationLayer");
    TTableForm* layers = Editor(t.MultiElement);
    ASSERT_NE(layers, nullptr);
    QTest::mouseClick(layers->BtnAdd, Qt::LeftButton);
    QTest::mouseClick(layers->BtnAdd, Qt::LeftButton);
    ASSERT_EQ(t.MultiElement->RowCount(), 5);
    for (int r = 3; r < 5; ++r)
        for (int c = 0; c < t.MultiElement->ColumnCount(); ++c)
            t.MultiElement->Cell(c, r)->SetAsFloat(t.MultiElement->Cell(c, 0)->GetAsFloat());
    Command(m, "DataSoilColumn");
    ASSERT_EQ(t.Multisoil->RowCount(), 3) << "the table made the rows of the two new layers";
    for (int r = 1; r < 3; ++r) {
        EXPECT_EQ(t.Multisoil->Cell(5, r)->GetAsFloat(), 1.0L) << "row " << r + 1;
        for (int c = 0; c < 4; ++c) t.Multisoil->Cell(c, r)->SetAsFloat(t.Multisoil->Cell(c, 0)->GetAsFloat());
    }
    TTableForm* column = Editor(t.Multisoil);
    ASSERT_NE(column, nullptr);
    QTest::mouseClick(column->BtnAdd, Qt::LeftButton);
    ASSERT_EQ(t.Multisoil->RowCount(), 4);
    EXPECT_EQ(t.Multisoil->Cell(5, 3)->GetAsFloat(), 1.0L) << "a row added";
    QTest::mouseClick(column->BtnDel, Qt::LeftButton);
    ASSERT_EQ(t.Multisoil->RowCount(), 3);

    ASSERT_TRUE(m.FileSaveClick());
    const QString path = m.Data().FileName;
    const std::string deck = build::Text(ReadBytes(path));
    // The new rows: the example's values typed, the shear modulus ratio of a new row (1), and
    // the damping ratio.
    EXPECT_NE(deck.find("\r\n3 700 120 0.35 0.05 0.5 1\r\n4 700 120 0.35 0.05 1 1\r\n5 700 120 0.35 0.05 1 1\r\n"),
              std::string::npos)
        << deck;
    harness::RunOptions options;
    options.mass_file = build::Text(ReadBytes(ProjectFile::ChangeFileExt(path, QStringLiteral(".tmm"))));
    const harness::EngineRun run = harness::run_engine(deck, options);
    ASSERT_EQ(run.result, 0) << run.report;
    const std::vector<std::string> lines = run.report_lines();
    int rows = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("DAMPING RATIO") != std::string::npos)
            for (size_t k = i + 3; k < lines.size() && k < i + 6; ++k) {
                const QStringList words = QString::fromStdString(lines[k]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (words.size() != 7) continue;
                EXPECT_EQ(words.last(), QStringLiteral("1.000")) << lines[k];
                ++rows;
            }
    EXPECT_EQ(rows, 3) << run.report;
    EXPECT_EQ(recorder.Count(), 0);
}

}  // namespace
