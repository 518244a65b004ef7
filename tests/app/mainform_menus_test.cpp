// The main window's menus: captions, enabling by project state, child windows made once,
// the 3-D view's tool bar and menu, the Window menu, the external editor and the Help items.
#include "mainform_fixture.h"

#include "projecttables.h"
#include "table/table.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <cmath>
#include <vector>

namespace {

// Collects the captions of a menu's actions in menu order. It skips separators and the FileRecent
// and WindowChild slots, so the comparisons check only the fixed items, however many numbered
// slots exist or are visible. A submenu appears through its menu action, so its title is listed
// like any item.
QStringList Captions(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->objectName().startsWith(QLatin1String("FileRecent")) &&
            !a->objectName().startsWith(QLatin1String("WindowChild")))
            texts << a->text();
    return texts;
}

// A data form that counts its activations and deactivations.
class FakeForm : public QWidget, public TChildWindow {
public:
    // Counting these hooks lets a test see when the main window deactivates the active child
    // before a menu opens, and when it activates it again after a unit switch.
    void FormActivate() override { ++activations; }
    void FormDeactivate() override { ++deactivations; }
    int activations = 0, deactivations = 0;
};

// A 3-D view that records what the main window asks of it.
class FakeBlock : public QWidget, public TBlockViewControl {
public:
    // Keeps the main window so closeEvent can tell it the view is closing. The main window must
    // outlive this widget.
    explicit FakeBlock(TMainForm& main) : m_main(main) {}
    // Each command is logged as a short word, so the 3-D view test can compare the whole sequence
    // of calls that the tools and menu items produced with one list.
    void SetView(int preset) override { log << QStringLiteral("view %1").arg(preset); }
    void ReverseView() override { log << QStringLiteral("reverse"); }
    // Each call logs "zoom" and also stores its factor apart from the log, so the exact factor of
    // zoom in and zoom out can be checked.
    void Zooming(long double f) override
    {
        log << QStringLiteral("zoom");
        zooms.push_back(f);
    }
    void RestartViewButtonClick() override { log << QStringLiteral("restart"); }
    void SetMouseMode(int mode) override { log << QStringLiteral("mode %1").arg(mode); }
    void SetZoomWindowArmed(bool armed) override { log << QStringLiteral("armed %1").arg(armed); }
    void SaveBitmapButtonClick() override { log << QStringLiteral("bitmap"); }
    void PageSetupButtonClick() override { log << QStringLiteral("page"); }
    void PrintButtonClick() override { log << QStringLiteral("print"); }
    // These fixed answers are what the Show 3D menu's check marks must mirror: depth labels
    // checked, pile cap (the Foundation item) unchecked, piles checked.
    bool SoilLayerDepthLabelsVisible() const override { return true; }
    bool SoilLayerLabelsVisible() const override { return false; }
    bool SoilLayersVisible() const override { return true; }
    bool PileCapVisible() const override { return false; }
    bool PilesVisible() const override { return true; }
    bool PileNumbersVisible() const override { return false; }
    void ShowSoilLayerDepthLabelsOption() override { log << QStringLiteral("depth"); }
    void ShowSoilLayerLabelsOption() override { log << QStringLiteral("labels"); }
    void ShowSoilLayersOption() override { log << QStringLiteral("layers"); }
    void ShowPileCapOption() override { log << QStringLiteral("cap"); }
    void ShowAllPilesOption() override { log << QStringLiteral("piles"); }
    void ShowPileNumbersOption() override { log << QStringLiteral("numbers"); }
    // Telling the main window on close is what hides the block tool bar and the Show 3D menu
    // again. The 3-D view test checks both after closing the subwindow.
    void closeEvent(QCloseEvent* e) override
    {
        m_main.Close3DView();
        QWidget::closeEvent(e);
    }
    QStringList log;
    std::vector<long double> zooms;

private:
    TMainForm& m_main;
};

// Checks the top-level captions in order, then each menu's fixed items. The action counts include
// the entries that Captions leaves out.
TEST_F(MainFormTest, MenuCaptions)
{
    TMainForm& m = Make();
    QStringList bar;
    for (QAction* a : m.menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Data", "&Computation", "&Graphics", "View Geometry", "&Window",
                                "Show 3D View", "&Help"}));
    EXPECT_EQ(Captions(m.Menu("FileMenu")),
              (QStringList{"&New", "&Open...", "&Save", "Save &As...", "Save Bitmap", "Page Setup", "Print Page", "E&xit"}));
    // The total of 21 counts the eight captions above plus the 13 entries Captions drops. The sum
    // groups them as ten recent-file slots set off by single entries.
    EXPECT_EQ(m.Menu("FileMenu")->actions().size(), 4 + 1 + 10 + 1 + 3 + 1 + 1);
    EXPECT_EQ(Captions(m.Menu("DataMenu")),
              (QStringList{"&Title", "&Units", "Option of Foundation System", "Option of Loading",
                           "Option of Foundation Shape", "Footing Mass Parameters", "Foundation Dimension and Constants",
                           "Foundation Layer", "Pile Cap Shape/Dimension", "Pile Cap Mass Properties",
                           "Pile Coordinates", "&Pile Properties", "Pile Elements", "Soil &Layer Data",
                           "Soil Data Below Footing/PileTip", "Side Soil of Fondation", "Soil Column Layer",
                           "Harmonic Loading Data", "Transient Loading Data", "Random Loading Data",
                           "Control &Options..."}));
    EXPECT_EQ(Captions(m.Menu("DataUnits")), (QStringList{"&English Units (lbs, slug, ft)", "&SI Units (kN, Mg, m)"}));
    EXPECT_EQ(Captions(m.Menu("DataLoading")), (QStringList{"Harmonic Loading", "Transient Loading", "Random Loading"}));
    EXPECT_EQ(Captions(m.Menu("DataHarmonicData")), (QStringList{"Quadratic", "NonQuadratic"}));
    EXPECT_EQ(Captions(m.Menu("CompMenu")),
              (QStringList{"&Run Analysis", "Edit I&nput Text", "Edit &Processor-Run Notes", "Edit &Output Text"}));
    EXPECT_EQ(Captions(m.Menu("GraphicsMenu")),
              (QStringList{"&Translational Stiffness (Kxx, Kyy, Kww)", "Rotational Stiffness (Kppx, Kppy, Kzt)",
                           "Translational Damping (Cxx, Cyy, Cww)", "Rotational Damping (Cppx, Cppy, Czt)",
                           "Footing Response Amplitude (Displacement)", "Footing Response Amplitude (Rotation)",
                           "Interactive Footing Response Amplitude "}));
    EXPECT_EQ(Captions(m.Menu("ViewMenu")),
              (QStringList{"Top View", "Side View (XZ-Plane)", "Side View (YZ-Plane)", "3D View"}));
    EXPECT_EQ(Captions(m.Menu("WindowMenu")), (QStringList{"&Cascade", "&Arrange Icons", "C&lose"}));
    // 54 entries: the three commands, one more entry that Captions drops, and fifty WindowChild
    // slots. The slots already exist while no child window is open.
    EXPECT_EQ(m.Menu("WindowMenu")->actions().size(), 4 + 50);
    EXPECT_EQ(Captions(m.Menu("Show3DMenu")), (QStringList{"Foundation", "Piles", "Pile Numbers", "Soil Layers",
                                                           "Soil Layer Labels", "Soil Layer Depth Labels"}));
    EXPECT_EQ(Captions(m.Menu("HelpMenu")),
              (QStringList{"&Contents", "&User's Manual", "&About...", "Check for &Updates"}));
    // Hidden until the 3-D view opens.
    EXPECT_FALSE(m.Menu("Show3DMenu")->menuAction()->isVisible());
    EXPECT_FALSE(m.Action("FileSaveBitmap")->isVisible());
    EXPECT_FALSE(m.Action("FilePageSetup")->isVisible());
    EXPECT_TRUE(m.BlockToolBar()->isHidden());
    EXPECT_TRUE(m.Tables().D->Comments().startsWith(QStringLiteral("Weak Zone Shear Moduli Ratio is suggested to be:\r")));
    // New and Open replace the tables: the soil table keeps its advice.
    const QString comments = m.Tables().D->Comments();
    m.FileNewClick();
    EXPECT_EQ(m.Tables().D->Comments(), comments);
    // The foundation word from the example proves the file was really read, so the comment check
    // after it is made on tables that Open replaced.
    m.OpenFileName(CopyExample(QStringLiteral("multilayer-harmonic"), QStringLiteral("multi.tmx")));
    EXPECT_EQ(m.Data().FoundationWord, QStringLiteral("MULTILAYER"));
    EXPECT_EQ(m.Tables().D->Comments(), comments);
}

// For each foundation word, checks which of the thirteen foundation-dependent Data items are
// enabled and which caption the side soil item shows.
TEST_F(MainFormTest, DataMenuFollowsTheFoundation)
{
    TMainForm& m = Make();
    m.FormShow();
    const char* items[] = {"DataPileProperties", "DataPileElements", "DataPileCoord", "DataPileCapMass",
                           "DataPileCapShape", "DataFoundations", "DataFootingMass", "DataShape",
                           "DataFoundationLayer", "DataSoilLayer", "DataTipSoil", "DataSideSoil", "DataSoilColumn"};
    const struct {
        const char* word;
        const char* enabled;  // one digit per item above
        const char* side;
    } cases[] = {
        {"HALF-SPACE", "0000011100110", "Side Soil of Fondation"},
        {"PILE", "1111100001110", "Side Soil of Pile Cap"},
        {"STRATUM", "0000011100100", "Side Soil"},
        {"MULTILAYER", "0000011110111", "Side Soil of Fondation"},
    };
    // DataMenuClick recomputes the enabling from FoundationWord. For example, PILE's pattern
    // 1111100001110 enables the five pile items, Soil Layer, Tip Soil and Side Soil, and leaves
    // the four footing and foundation items and Soil Column disabled.
    for (const auto& c : cases) {
        m.Data().FoundationWord = QString::fromLatin1(c.word);
        m.DataMenuClick();
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(m.Action(items[i])->isEnabled(), c.enabled[i] == '1') << c.word << " " << items[i];
        EXPECT_EQ(m.Action("DataSideSoil")->text(), QString::fromLatin1(c.side));
    }
    // Soil Column Layer follows the foundation layers.
    m.Tables().MultiElement->SetRowCount(5);
    m.Tables().D->SetRowCount(2);
    m.DataMenuClick();
    EXPECT_EQ(m.Tables().Multisoil->RowCount(), 3);
    // After the foundation options form: only the pile items.
    m.Data().FoundationWord = QStringLiteral("PILE");
    // UpdateFoundationMenus enables Pile Coordinates at once. The FormActivate that follows
    // disables it again, although the word is still PILE.
    m.UpdateFoundationMenus();
    EXPECT_TRUE(m.Action("DataPileCoord")->isEnabled());
    m.FormActivate();
    EXPECT_FALSE(m.Action("DataPileCoord")->isEnabled());
}

// The radio items read the project each time their menu opens. A choice writes the project back
// and marks it modified.
TEST_F(MainFormTest, UnitsAndLoadingChoices)
{
    TMainForm& m = Make();
    m.FormShow();
    // A new project starts in SI, which is UnitSystem 2; the English item sets 1.
    m.UnitsMenuClick();
    EXPECT_TRUE(m.Action("DataSI")->isChecked());
    m.Action("DataEnglish")->trigger();
    EXPECT_EQ(m.Data().UnitSystem, 1);
    m.UnitsMenuClick();
    EXPECT_TRUE(m.Action("DataEnglish")->isChecked());
    EXPECT_FALSE(m.Action("DataSI")->isChecked());

    // A project read from a file, then switched: the stored word does not force it back.
    const QString path = CopyExample(QStringLiteral("halfspace-harmonic"), QStringLiteral("load.tmx"));
    // Cleared first, so the modified flag checked after the transient choice comes from that
    // choice alone.
    m.SetModified(false);
    m.OpenFileName(path);
    EXPECT_TRUE(m.Action("DataHarmonic")->isChecked());
    EXPECT_TRUE(m.Menu("DataHarmonicData")->menuAction()->isEnabled());
    m.Action("DataTransient")->trigger();
    EXPECT_EQ(m.Data().LoadCode, 2);
    EXPECT_TRUE(m.IsModified());
    // Both refreshes run after the change. LoadCode still being 2 afterwards shows that neither
    // sets the code back from the loading type read from the file.
    m.UpdateLoadingMenus();
    m.FormActivate();
    EXPECT_EQ(m.Data().LoadCode, 2);
    EXPECT_TRUE(m.Action("DataTransient")->isChecked());
    EXPECT_FALSE(m.Action("DataHarmonic")->isChecked());
    // Only the chosen loading type's data item is enabled; the harmonic submenu and the random
    // data item are disabled.
    EXPECT_TRUE(m.Action("DataTransientData")->isEnabled());
    EXPECT_FALSE(m.Menu("DataHarmonicData")->menuAction()->isEnabled());
    EXPECT_FALSE(m.Action("DataRandomData")->isEnabled());

    // The harmonic data items: the check mark follows the quadratic flag; an open form of another
    // loading type closes when the chosen type's form is open.
    FakeForm* transient = nullptr;
    // Fake makers for the two loading forms. The lambda writes through a captured reference, so
    // the test sees the transient form it built.
    m.RegisterChild(TChildKind::Transient, [&](TChildHost&) { return transient = new FakeForm; });
    m.RegisterChild(TChildKind::Quad, [&](TChildHost&) { return new FakeForm; });
    m.Action("DataTransientData")->trigger();
    ASSERT_NE(m.Child(TChildKind::Transient), nullptr);
    // Quadratic sets QuadraticFlag to 1, and the two harmonic items act as a pair with one
    // checked.
    m.Action("DataQuadratic")->trigger();
    EXPECT_EQ(m.Data().QuadraticFlag, 1);
    EXPECT_TRUE(m.Action("DataQuadratic")->isChecked());
    EXPECT_FALSE(m.Action("DataNonQuadratic")->isChecked());
    // The Quad form was opened by the Quadratic item, so choosing Harmonic closes the open
    // transient form and keeps the Quad form.
    m.Action("DataHarmonic")->trigger();
    EXPECT_EQ(m.Child(TChildKind::Transient), nullptr) << "the transient form closed";
    EXPECT_NE(m.Child(TChildKind::Quad), nullptr);
}

// A unit switch that would make a value infinite (a force of 1e4931 kN is beyond the largest
// number in pounds) is refused with a message, and no table, cell or project value changes.
TEST_F(MainFormTest, AUnitSwitchThatWouldOverflowChangesNothing)
{
    TMainForm& m = Make();
    m.FormShow();
    TProjectTables& t = m.Tables();
    t.PileData->SetRowCount(1);
    t.PileData->Cell(0, 0)->SetAsFloat(2.5L);  // converted before the load table, were it done
    t.Dtransient->SetRowCount(2);
    t.Dtransient->Cell(0, 0)->SetAsFloat(1e4931L);
    t.Dtransient->Cell(0, 1)->SetAsFloat(5);
    m.Data().Fx = 3;

    // The overflowing value sits once in a table cell and once in the project value Fx. Both must
    // be refused in the same way.
    struct Case {
        const char* what;
        long double load;
        long double fx;
    };
    for (const Case& c : {Case{"cell", 1e4931L, 3}, Case{"project value", 5, 1e4931L}}) {
        SCOPED_TRACE(c.what);
        t.Dtransient->Cell(0, 1)->SetAsFloat(c.load);
        m.Data().Fx = c.fx;
        // Cleared so that Count sees only the message of this one switch.
        recorder.Clear();
        m.Action("DataEnglish")->trigger();
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("too large for the new units"))) << recorder.LastText().toStdString();
        // The project and every table stay in SI. The pile value, which is converted before the
        // loads, is unchanged too, so no partial conversion is left behind.
        EXPECT_EQ(m.Data().UnitSystem, 2);
        EXPECT_EQ(t.Dtransient->UnitSystem(), 2);
        EXPECT_EQ(t.PileData->UnitSystem(), 2);
        EXPECT_EQ(t.PileData->Cell(0, 0)->GetAsFloat(), 2.5L);
        EXPECT_EQ(t.Dtransient->Cell(0, 0)->GetAsFloat(), 1e4931L);
        EXPECT_EQ(t.Dtransient->Cell(0, 1)->GetAsFloat(), c.load);
        EXPECT_EQ(m.Data().Fx, c.fx);
        // Reopening the Units menu still shows SI checked, because the radio items follow
        // UnitSystem.
        m.UnitsMenuClick();
        EXPECT_TRUE(m.Action("DataSI")->isChecked());
    }
    // Once the value fits, the switch is made.
    t.Dtransient->Cell(0, 0)->SetAsFloat(1e4000L);
    t.Dtransient->Cell(0, 1)->SetAsFloat(5);
    m.Data().Fx = 3;
    recorder.Clear();
    m.Action("DataEnglish")->trigger();
    EXPECT_EQ(recorder.Count(), 0);
    EXPECT_EQ(m.Data().UnitSystem, 1);
    // The changed pile value shows that the accepted switch converts the other tables, not only
    // the loads.
    EXPECT_NE(t.PileData->Cell(0, 0)->GetAsFloat(), 2.5L);
    EXPECT_TRUE(std::isfinite(t.Dtransient->Cell(0, 0)->GetAsFloat()));
}

TEST_F(MainFormTest, GraphicsMenuNeedsPlotDataOfTheRightKind)
{
    // With no plot data read, every graphics item starts disabled.
    const QString path = CopyExample(QStringLiteral("stratum-transient"), QStringLiteral("t.tmx"));
    TMainForm& m = Make();
    m.FormShow();
    const char* all[] = {"GraphKxx", "GraphKppx", "GraphCxx", "GraphCppx", "GraphDisplacement", "GraphRotation",
                         "GraphInteractive"};
    m.GraphicsMenuClick();
    for (const char* a : all) EXPECT_FALSE(m.Action(a)->isEnabled()) << a;

    // Transient with plot data read: the matrix items only while the project has the matrix.
    // (The plot data of a run with the matrix fit only a project with the matrix.)
    QByteArray project = ReadBytes(path);
    // Adding a MATRIX line before GRAVITY= makes the opened project carry MatrixFlag 1. The t.tmq
    // file written beside the project is the plot data that PlotDataRead then reports as read.
    project.replace("GRAVITY=", "MATRIX\r\nGRAVITY=");
    WriteBytes(path, project);
    WriteBytes(work.filePath(QStringLiteral("t.tmq")), "2\n 6.2832 1 2 3 4 5 6 7 8\n 6.2832 1 2 3 4 5 6 7 8\n"
                                                       " 12.5664 1 2 3 4 5 6 7 8\n 12.5664 1 2 3 4 5 6 7 8\n");
    m.OpenFileName(path);
    ASSERT_EQ(m.Data().MatrixFlag, 1);
    ASSERT_TRUE(m.PlotDataRead());
    // Set again so that only the toggles below decide the result. Kxx is enabled while
    // Displacement stays disabled, so the matrix items and the response items are gated
    // separately.
    m.Data().MatrixFlag = 1;
    m.GraphicsMenuClick();
    EXPECT_TRUE(m.Action("GraphKxx")->isEnabled());
    EXPECT_FALSE(m.Action("GraphDisplacement")->isEnabled());
    // With MatrixFlag 0, matrix plot data enable nothing.
    m.Data().MatrixFlag = 0;
    m.GraphicsMenuClick();
    for (const char* a : all) EXPECT_FALSE(m.Action(a)->isEnabled()) << a;
    // The plot-data file gone: nothing.
    m.Data().MatrixFlag = 1;
    // The menu checks the plot-data file on disk each time it opens: with t.tmq removed, Kxx is
    // disabled even though the data were read earlier.
    QFile::remove(work.filePath(QStringLiteral("t.tmq")));
    m.GraphicsMenuClick();
    EXPECT_FALSE(m.Action("GraphKxx")->isEnabled());
}

// A registered maker builds each child form at most once while it is open. The form keeps its
// values across menu use and is dropped when closed or when New runs.
TEST_F(MainFormTest, ChildWindowsExistOnceAndFollowTheProject)
{
    TMainForm& m = Make();
    m.FormShow();
    // No maker: the user is told.
    m.Action("DataTitle")->trigger();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("This window is not available in this build."));

    int made = 0;
    // QPointer becomes null when the form is destroyed, which the check after closing relies on.
    QPointer<FakeForm> form;
    m.RegisterChild(TChildKind::Title, [&](TChildHost&) {
        ++made;
        form = new FakeForm;
        form->setWindowTitle(QStringLiteral("Project Title"));
        return form.data();
    });
    // The second trigger finds the open child and does not build a new one, so the maker runs once
    // and there is one subwindow.
    m.Action("DataTitle")->trigger();
    m.Action("DataTitle")->trigger();
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(form);
    EXPECT_EQ(m.MdiArea()->subWindowList().size(), 1);

    // The active form stores its values before a menu opens; a unit switch reloads it.
    m.MdiArea()->setActiveSubWindow(m.MdiArea()->subWindowList().first());
    // Opening a menu deactivates the active child so its values reach the project. The unit switch
    // then activates it exactly once, so it shows the converted values.
    m.FileMenuClick();
    EXPECT_GE(form->deactivations, 1);
    const int before = form->activations;
    m.Action("DataEnglish")->trigger();
    EXPECT_EQ(form->activations, before + 1);

    // Closed by the user: the next command makes a new one.
    m.MdiArea()->subWindowList().first()->close();
    // Posted deletions run at once, so the form is really destroyed before the QPointer and Child
    // checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_EQ(m.Child(TChildKind::Title), nullptr);
    m.Action("DataTitle")->trigger();
    EXPECT_EQ(made, 2);

    // A table command opens the table's editor in the frame; New closes every child window.
    m.Data().FoundationWord = QStringLiteral("MULTILAYER");
    m.Data().FoundationCode = 4;
    m.Action("DataSoilColumn")->trigger();
    EXPECT_NE(m.Tables().Multisoil->Editor(), nullptr);
    EXPECT_EQ(m.MdiArea()->subWindowList().size(), 2);
    m.Action("DataSideSoil")->trigger();
    EXPECT_NE(m.Tables().D->Editor(), nullptr);
    // Cleared so that New runs with no pending changes. It then closes every subwindow, the table
    // editors included.
    m.SetModified(false);
    m.FileNewClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m.MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(m.Child(TChildKind::Title), nullptr);
}

// The Window menu fills at most fifty child slots in subwindow order, so with 51 children open the
// last one gets no slot.
TEST_F(MainFormTest, WindowMenuListsTheFirstFifty)
{
    TMainForm& m = Make();
    m.WindowMenuClick();
    // With no child open, the slots are hidden.
    EXPECT_FALSE(m.Action("WindowChild1")->isVisible());
    for (int i = 0; i < 51; ++i) {
        auto* w = new QWidget;
        w->setWindowTitle(QStringLiteral("Child %1").arg(i));
        m.MdiArea()->addSubWindow(w)->show();
    }
    m.WindowMenuClick();
    EXPECT_EQ(m.Action("WindowChild1")->text(), QStringLiteral("Child 0"));
    EXPECT_EQ(m.Action("WindowChild50")->text(), QStringLiteral("Child 49"));
    EXPECT_TRUE(m.Action("WindowChild50")->isVisible());
    // Slot 3 activates "Child 2", the third subwindow: the slots count from 1.
    m.Action("WindowChild3")->trigger();
    EXPECT_EQ(m.MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("Child 2"));
}

// The 3-D view is made once. While it is open, the block tool bar, the Show 3D menu and the bitmap
// and print items show, and each tool forwards to the view.
TEST_F(MainFormTest, ThreeDViewToolBarAndMenu)
{
    TMainForm& m = Make();
    m.FormShow();
    int made = 0;
    QPointer<FakeBlock> block;
    m.RegisterChild(TChildKind::Block, [&](TChildHost&) {
        ++made;
        block = new FakeBlock(m);
        return block.data();
    });
    m.Action("View3D")->trigger();
    m.Action("View3D")->trigger();
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(block);
    EXPECT_FALSE(m.BlockToolBar()->isHidden());
    EXPECT_TRUE(m.Menu("Show3DMenu")->menuAction()->isVisible());
    EXPECT_TRUE(m.Action("FileSaveBitmap")->isVisible());
    EXPECT_TRUE(m.Action("FilePrintPage")->isVisible());

    // ToolView2 gives view 2. ToolZoomWindow sets mouse mode 4 and arms the zoom window;
    // ToolRotate sets mode 3 and disarms it. Zoom in and zoom out each zoom once. ShowFoundation
    // calls the pile cap option and ShowDepthLabels the depth-label option.
    for (const char* a : {"ToolView2", "ToolReverse", "ToolZoomWindow", "ToolRotate", "ToolZoomIn", "ToolZoomOut",
                          "ToolRestart", "FileSaveBitmap", "FilePrintPage", "ShowFoundation", "ShowDepthLabels"})
        m.Action(a)->trigger();
    EXPECT_EQ(block->log, (QStringList{"view 2", "reverse", "mode 4", "armed 1", "mode 3", "armed 0", "zoom",
                                       "zoom", "restart", "bitmap", "print", "cap", "depth"}));
    ASSERT_EQ(block->zooms.size(), 2u);
    // Zoom in uses exactly 1.4142, and zoom out uses its reciprocal, so their product is 1 within
    // 1e-15.
    EXPECT_EQ(block->zooms[0], 1.4142L);
    EXPECT_EQ(block->zooms[1], 0.7071135624381275633L);
    EXPECT_NEAR(double(block->zooms[0] * block->zooms[1]), 1.0, 1e-15) << "zoom out undoes zoom in";
    EXPECT_EQ(m.Action("ToolZoomWindow")->toolTip(), QStringLiteral("Zoom Window"));
    // Opening the menu copies the view's visibility answers into the check marks.
    m.Show3DMenuClick();
    EXPECT_TRUE(m.Action("ShowDepthLabels")->isChecked());
    EXPECT_FALSE(m.Action("ShowFoundation")->isChecked());
    EXPECT_TRUE(m.Action("ShowPiles")->isChecked());

    // Closed: the tool bar and the menu go; the next choice makes a new view.
    m.MdiArea()->subWindowList().first()->close();
    // Posted deletions run so that the closed view is gone before the next View3D builds a second
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m.BlockToolBar()->isHidden());
    EXPECT_FALSE(m.Menu("Show3DMenu")->menuAction()->isVisible());
    m.Action("View3D")->trigger();
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(m.BlockToolBar()->isHidden());
}

// The fixture records each process start in watched as one argument list. The editor commands pass
// the project's files to the configured editor, and the help items go to the desktop opener.
TEST_F(MainFormTest, ExternalEditorAndHelp)
{
    const QString path = CopyExample(QStringLiteral("halfspace-harmonic"), QStringLiteral("my pump.tmx"));
    TMainForm& m = Make();
    m.FormShow();
    m.OpenFileName(path);
    // Right after opening, only the input text can be edited: the output item needs the .tmo
    // report beside the project, and CompKernel also stays disabled.
    m.CompMenuClick();
    EXPECT_TRUE(m.Action("CompInput")->isEnabled());
    EXPECT_FALSE(m.Action("CompOutput")->isEnabled());
    EXPECT_FALSE(m.Action("CompKernel")->isEnabled());

    // An editor path with blanks that names a file is taken whole; the project path goes as one
    // argument.
    const QString editor = work.filePath(QStringLiteral("My Editor"));
    // The file must exist for the path with blanks to be taken as one program rather than split
    // into words.
    WriteBytes(editor, "#!/bin/sh\n");
    m.SetWordProcessorPath(editor);
    m.Action("CompInput")->trigger();
    ASSERT_EQ(watched.size(), 1);
    EXPECT_EQ(watched.last(), (QStringList{editor, path}));
    // A command with options.
    m.SetWordProcessorPath(QStringLiteral("gedit --new-window"));
    // The report written beside the project enables the output item at the next CompMenuClick.
    WriteBytes(work.filePath(QStringLiteral("my pump.tmo")), "report\n");
    m.CompMenuClick();
    m.Action("CompOutput")->trigger();
    EXPECT_EQ(watched.last(), (QStringList{"gedit", "--new-window", work.filePath(QStringLiteral("my pump.tmo"))}));
    // It cannot start.
    startResult = false;
    m.Action("CompInput")->trigger();
    EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("An error occurred in running the Word Processor")));
    EXPECT_TRUE(recorder.LastText().contains(path)) << "the message names the file";

    // The manual: opened by the desktop's opener when the build made it (tests/doc), else the
    // user is told; the update check opens its address.
    recorder.Clear();
    startResult = true;
    watched.clear();
    // Which branch runs depends on whether the build placed the manual next to the test
    // executable.
    m.Action("HelpManual")->trigger();
    if (QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Tremx v3 Manual.pdf"))) {
        ASSERT_EQ(watched.size(), 1);
        EXPECT_EQ(watched.first().first(), QStringLiteral("xdg-open"));
        EXPECT_TRUE(watched.first().last().endsWith(QStringLiteral("/Tremx v3 Manual.pdf")));
    } else {
        EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("Tremx v3 Manual.pdf")));
        EXPECT_TRUE(watched.isEmpty());
    }
    watched.clear();
    // Exactly two arguments: the opener and the update address, which ends in a fixed query path.
    m.Action("HelpUpdates")->trigger();
    ASSERT_EQ(watched.size(), 1);
    EXPECT_EQ(watched.first().size(), 2);
    EXPECT_EQ(watched.first().first(), QStringLiteral("xdg-open"));
    EXPECT_TRUE(watched.first().last().endsWith(QStringLiteral("/checkupdates/check/check.php?TREMEX;3.0.11;12/10/26")))
        << watched.first().last().toStdString();
}

// Covers how the default editor is chosen and what is reported when the opener cannot start an
// editor.
TEST_F(MainFormTest, EditorDefaultsToTheDesktopOpenerWhichTellsTheFileWhenNoEditorStarts)
{
    // A terminal editor of the environment would run without a terminal, unseen: the default is
    // the desktop's opener.
    qputenv("VISUAL", "");
    qputenv("EDITOR", "nano");
    TMainForm& m = Make();
    m.FormShow();
    EXPECT_EQ(m.WordProcessorPath(), QStringLiteral("xdg-open"));
    qunsetenv("EDITOR");
    qunsetenv("VISUAL");
    // After UpdateRegistry writes the settings, the editor key under this version reads back
    // empty, so only an editor the user chose is stored.
    m.UpdateRegistry();
    {
        QSettings s(QStringLiteral("Halvane"), QStringLiteral("TREMEX"));
        EXPECT_EQ(s.value(QStringLiteral("3.0.11/Word Processor")).toString(), QString())
            << "the default editor is not written";
    }

    const QString report = work.filePath(QStringLiteral("pump.tmo"));
    WriteBytes(report, "report\n");
    // With the default, the whole command is the opener followed by the file as one argument.
    m.OpenInEditor(report);
    ASSERT_EQ(watched.size(), 1);
    EXPECT_EQ(watched.last(), (QStringList{QStringLiteral("xdg-open"), report}));
    EXPECT_EQ(recorder.Count(), 0) << "the opener started an editor";

    // The opener finds no editor for the file, or is not installed: the message names the file.
    for (const bool installed : {true, false}) {
        recorder.Clear();
        openerFails = installed;
        startResult = installed;
        m.OpenInEditor(report);
        ASSERT_EQ(recorder.Count(), 1) << installed;
        EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("An error occurred in running the Word Processor")));
        EXPECT_TRUE(recorder.LastText().contains(report)) << recorder.LastText().toStdString();
    }
}

}  // namespace
