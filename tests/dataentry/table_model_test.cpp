// Grid tables without widgets: cell handles and typed access, the column classes' conversion
// and messages, top-depth pairing, row groups, unit switches, sub-tables, identifiers, the
// registry and the editor hook.
#include "table/columntypes.h"
#include "table/table.h"
#include "table/unittemplates.h"
#include "util/numtext.h"
#include "qt_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using TestSupport::MessageOf;

// Errors raised by the expression evaluator begin with this text and a carriage return, followed
// by a detail that varies; the tests compare with rfind(prefix, 0) == 0, which checks that a
// message starts with the prefix.
const std::string kEvaluatorPrefix = std::string("Entry could not be evaluated:") + '\r';

// An editor window that only records what the table asks of it.
class FakeEditor : public TTableEditor {
public:
    // The shared counter is incremented before it is read, so serials start at 1 and are never
    // reused. Each new editor adds its serial to Live and its destructor removes it, so IsLive
    // shows whether the table has destroyed an editor.
    FakeEditor() : serial(++Serials()) { Live().insert(serial); }
    ~FakeEditor() override { Live().erase(serial); }
    // Editors are told apart by serial number: a new one may reuse a freed one's address.
    static std::set<int>& Live()
    {
        // Function-local statics make one set and one counter shared by every test in the binary.
        // They are never reset, so a serial from an earlier test cannot match an editor made
        // later.
        static std::set<int> live;
        return live;
    }
    static int& Serials()
    {
        static int serials = 0;
        return serials;
    }
    const int serial;
    // Counts calls, so a test can see that a second ShowEditor reuses the same editor instead of
    // asking the factory again.
    void Show() override { ++shows; }
    // Sets modal so IsShowingModal reports true after the table's modal path has run.
    void ShowModal() override
    {
        ++modalShows;
        modal = true;
    }
    bool IsShowingModal() const override { return modal; }
    void SetCaption(const QString& text) override { caption = text; }
    // Stores the pair exactly as the table passes it; the focus test checks these are grid
    // coordinates, not column and row indices.
    void SetCurrentCell(int column, int row) override { current = {column, row}; }
    void ColumnAdded(TColumn* column) override { added.push_back(column); }

    int shows = 0;
    int modalShows = 0;
    bool modal = false;
    QString caption;
    // {-1, -1} stays until SetCurrentCell is first called, so it marks "never moved".
    std::pair<int, int> current{-1, -1};
    std::vector<TColumn*> added;
};

// Installs a factory of fake editors for the test and removes it afterwards.
class GridTableTest : public ::testing::Test {
protected:
    // The lambda captures this, so each editor the table asks for is logged in this test's made as
    // (table, modal) before a new FakeEditor is returned. The tests then expect the table to
    // destroy that editor itself.
    void SetUp() override
    {
        TGridTable::SetEditorFactory([this](TGridTable* table, bool modal) -> TTableEditor* {
            made.push_back({table, modal});
            return new FakeEditor;
        });
    }
    // Clearing the factory stops a later test from calling a lambda that holds a pointer to this
    // finished fixture.
    void TearDown() override { TGridTable::SetEditorFactory(nullptr); }

    // The cast is valid only because every editor in these tests comes from the factory above. It
    // yields null when the table has no editor.
    static FakeEditor* EditorOf(const TGridTable& table) { return static_cast<FakeEditor*>(table.Editor()); }
    // Checks by serial rather than by pointer, so a freed editor is not taken for one that was
    // later made at the same address.
    static bool IsLive(int serial) { return FakeEditor::Live().count(serial) > 0; }

    // Records every announced cell (column index, row).
    static std::vector<std::pair<int, int>>& Record(TGridTable& table, std::vector<std::pair<int, int>>& log)
    {
        // The hook holds log by reference, so log must live as long as the table can announce.
        // Each call replaces any hook set before.
        table.EditorCellChanged = [&log](int column, int row) { log.push_back({column, row}); };
        return log;
    }

    // One entry per factory call, in call order; the bool is true when the editor came from
    // ShowEditorModal.
    std::vector<std::pair<TGridTable*, bool>> made;
};

using Cells = std::vector<std::pair<int, int>>;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Cell handles and typed access

TEST_F(GridTableTest, AskingForAnotherKindOfValueRaisesDataOfWrongType)
{
    // Five columns, one of each class, in the order float, integer, enumeration, string,
    // sub-table. Only the first two get values.
    TGridTable table;
    table.AddFloatColumn({QStringLiteral("F")});
    table.AddIntColumn({QStringLiteral("I")}, 0, 10);
    table.AddEnumColumn({QStringLiteral("E")}, {QStringLiteral("a"), QStringLiteral("b")});
    table.AddStringColumn({QStringLiteral("S")});
    // Template identifier -1 names no table, so this column's cells hold no sub-table.
    table.AddTableColumn({QStringLiteral("T")}, -1);
    table.SetRowCount(1);
    table.Cell(0, 0)->SetAsFloat(1.5L);
    table.Cell(1, 0)->SetAsInteger(4);

    // Each lambda uses an accessor that does not fit its column. The enumeration column is refused
    // only floats and tables, because it stores an integer. GetObject on a float column is refused
    // too.
    const std::vector<std::function<void()>> wrong = {
        [&] { table.Cell(0, 0)->GetAsInteger(); },
        [&] { table.Cell(0, 0)->SetAsInteger(3); },
        [&] { table.Cell(0, 0)->GetAsTable(); },
        [&] { table.Cell(1, 0)->GetAsFloat(); },
        [&] { table.Cell(1, 0)->SetAsFloat(2.0L); },
        [&] { table.Cell(2, 0)->GetAsFloat(); },
        [&] { table.Cell(2, 0)->GetAsTable(); },
        [&] { table.Cell(3, 0)->SetAsFloat(1.0L); },
        [&] { table.Cell(3, 0)->GetAsInteger(); },
        [&] { table.Cell(4, 0)->GetAsFloat(); },
        [&] { table.Cell(4, 0)->SetAsInteger(1); },
        [&] { table.GetColumn(0)->GetObject(0); },
    };
    // Each case runs twice: once to check the exception type and once through MessageOf to check
    // the text. Streaming i names the case that failed.
    for (size_t i = 0; i < wrong.size(); ++i) {
        EXPECT_THROW(wrong[i](), EInvalidCast) << i;
        EXPECT_EQ(MessageOf(wrong[i]), "Data of wrong type") << i;
    }
    // Every store in the list was refused, so the values set before are still there.
    EXPECT_EQ(table.Cell(0, 0)->GetAsFloat(), 1.5L);
    EXPECT_EQ(table.Cell(1, 0)->GetAsInteger(), 4);
    // A string column added without a default gives new rows empty text.
    EXPECT_EQ(table.Cell(3, 0)->GetText(), QString());
    EXPECT_EQ(table.Cell(4, 0)->GetText(), QString());  // sub-table cells have no text
}

TEST_F(GridTableTest, CellHandleFollowsItsRowAndIsRefusedOnceTheRowIsGone)
{
    TGridTable table;
    table.AddFloatColumn({QStringLiteral("F")});
    table.SetRowCount(3);
    // The handle points at row 1, and the next steps move that row.
    TDataPtr cell = table.Cell(0, 1);
    cell->SetAsFloat(7.0L);
    // With the default row group of one row, this inserts one row at index 0, so the handle's row
    // becomes 2. The handle tracks the row, not a fixed index.
    table.InsertRowGroup(0);
    EXPECT_EQ(cell->Row(), 2);
    EXPECT_EQ(cell->GetAsFloat(), 7.0L);
    EXPECT_EQ(table.Cell(0, 2)->GetAsFloat(), 7.0L);

    // Deletes exactly the handle's row. From then on the handle reports invalid and Row() -1, and
    // reads and writes raise EListError.
    table.DeleteRowGroup(2);
    EXPECT_FALSE(cell->IsValid());
    EXPECT_EQ(cell->Row(), -1);
    EXPECT_EQ(MessageOf([&] { cell->GetAsFloat(); }), "Cell of a deleted row");
    EXPECT_THROW(cell->SetAsFloat(1.0L), EListError);

    // survivor is reassigned to a cell of a table that is destroyed at the end of the block.
    // Afterwards, using the handle raises EListError.
    TDataPtr survivor = table.Cell(0, 0);
    {
        TGridTable doomed;
        doomed.AddFloatColumn({});
        doomed.SetRowCount(1);
        survivor = doomed.Cell(0, 0);
    }
    EXPECT_THROW(survivor->GetText(), EListError);
    // Three rows remain after one insert and one delete (3 + 1 - 1), so row 3 is out of range. The
    // table has only one column, so column 1 is too.
    EXPECT_THROW(table.Cell(0, 3), EListError);
    EXPECT_THROW(table.Cell(1, 0), EListError);
}

// ---------------------------------------------------------------------------------------------
// Float columns

TEST_F(GridTableTest, FloatCellsEvaluateExpressionsAndShowEightDigits)
{
    TGridTable table;
    table.AddFloatColumn({QStringLiteral("Depth")}, QStringLiteral("L2"));
    table.SetRowCount(1);
    TColumn* column = table.GetColumn(0);
    struct Case {
        const char* text;
        long double value;
        const char* shown;
    };
    // Text is shown with eight significant digits. Large or small values use a capital E with no
    // plus sign or zero padding, for example 123456789 becomes 1.2345679E8.
    const Case cases[] = {
        {"2*3", 6.0L, "6"},
        {"1/3", 1.0L / 3.0L, "0.33333333"},
        {"1.5e-5", 1.5e-5L, "1.5E-5"},
        {"123456789", 123456789.0L, "1.2345679E8"},
        {"-(2+0.5)", -2.5L, "-2.5"},
    };
    for (const Case& c : cases) {
        column->SetText(0, QString::fromLatin1(c.text));
        // The tolerance is relative: for 1/3 it is about 3.3e-18, so the stored value must be the
        // long double result, not a double.
        EXPECT_NEAR(static_cast<double>(column->GetAsFloat(0) - c.value), 0.0, 1e-17 * std::fabs(static_cast<double>(c.value))) << c.text;
        EXPECT_EQ(column->GetText(0).toStdString(), c.shown) << c.text;
    }
    // The evaluator's messages pass unchanged and nothing is stored.
    for (const char* bad : {"", "abc", "3+", "1/0"}) {
        // Only the prefix is compared, because the detail after it differs from one entry to
        // another.
        const std::string message = MessageOf([&] { column->SetText(0, QString::fromLatin1(bad)); });
        EXPECT_EQ(message.rfind(kEvaluatorPrefix, 0), 0u) << bad << ": " << message;
        EXPECT_THROW(column->SetText(0, QString::fromLatin1(bad)), EAssignError);
        EXPECT_EQ(column->GetAsFloat(0), -2.5L);
    }
    EXPECT_EQ(MessageOf([&] { column->SetText(0, QString()); }), kEvaluatorPrefix + "entry cannot be blank");
}

TEST_F(GridTableTest, CellEntryConversionErrorsBecomeTheUsersMessage)
{
    // What the evaluator raises itself passes through.
    EXPECT_EQ(MessageOf([] { ColumnTypes::EvaluateEntry(QStringLiteral("x")); }).rfind(kEvaluatorPrefix, 0), 0u);
    // ^ is evaluated as a power, so 2^10 is 1024.
    EXPECT_EQ(ColumnTypes::EvaluateEntry(QStringLiteral("2^10")), 1024.0L);
}

TEST_F(GridTableTest, FloatCaptionCarriesTheUnitsOfTheTablesSystem)
{
    TGridTable table;
    // Two caption lines with an empty second line: the unit text goes on the last line, with one
    // leading space and two trailing spaces.
    TFloatColumn* weight = table.AddFloatColumn({QStringLiteral("Unit weight"), QString()}, QStringLiteral("F/L2^3"));
    // A single caption line gets the unit text appended to it, as in "Mass (slug)  ".
    TFloatColumn* mass = table.AddFloatColumn({QStringLiteral("Mass")}, QStringLiteral("F6"));
    // A column without a unit template shows its captions unchanged.
    TFloatColumn* ratio = table.AddFloatColumn({QStringLiteral("Poisson's"), QStringLiteral("ratio")});
    EXPECT_EQ(weight->GetCaptionLine(0), QStringLiteral("Unit weight"));
    EXPECT_EQ(weight->GetCaptionLine(1), QStringLiteral(" (lbs/ft^3)  "));
    EXPECT_EQ(mass->GetCaptionLine(0), QStringLiteral("Mass (slug)  "));
    EXPECT_EQ(ratio->GetCaptionLine(1), QStringLiteral("ratio"));
    // The shown unit text follows the table's unit system, so the same columns report their units
    // for system 2.
    table.SetUnits(2);
    EXPECT_EQ(mass->GetCaptionLine(0), QStringLiteral("Mass (Mg)  "));
    EXPECT_EQ(weight->GetCaptionLine(1), QStringLiteral(" (kN/m^3)  "));
    EXPECT_EQ(mass->Captions(), QStringList{QStringLiteral("Mass")});  // stored captions unchanged
}

// ---------------------------------------------------------------------------------------------
// Integer and enumeration columns

TEST_F(GridTableTest, IntegerEntriesAreTestedWhileTheEditorIsOpen)
{
    TGridTable table;
    // Allowed range 0 to 2. Without an editor this range is not enforced, which the next loop
    // relies on when it stores 7.
    TIntColumn* column = table.AddIntColumn({QStringLiteral("N")}, 0, 2);
    table.SetRowCount(1);

    // Without an editor: rounded (ties to even) and stored, range not tested.
    struct Rounding {
        const char* text;
        int32_t value;
    };
    // Ties round to even: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2. The value 7 is stored
    // although it lies above the maximum of 2.
    for (const Rounding& c : {Rounding{"2.5", 2}, Rounding{"3.5", 4}, Rounding{"-2.5", -2}, Rounding{"7", 7}}) {
        column->SetText(0, QString::fromLatin1(c.text));
        EXPECT_EQ(column->GetAsInteger(0), c.value) << c.text;
    }
    // A rounded value beyond 32 bits is refused, not wrapped.
    EXPECT_EQ(MessageOf([&] { column->SetText(0, QStringLiteral("1e12")); }),
              "Entry must be between -2147483648 and 2147483647.");
    // 2147483647.5 rounds to even, giving 2147483648, one past the int32 maximum, so it is refused
    // with the 32-bit range message.
    EXPECT_EQ(MessageOf([&] { column->SetText(0, QStringLiteral("2147483647.5")); }),
              "Entry must be between -2147483648 and 2147483647.");
    // Both refusals stored nothing, so the 7 from the loop remains.
    EXPECT_EQ(column->GetAsInteger(0), 7);

    // Once an editor exists, entries are checked: fractions are refused as not integers and whole
    // numbers outside 0 to 2 are refused by range. Each refusal leaves 7.
    table.ShowEditor();
    ASSERT_NE(table.Editor(), nullptr);
    struct Refusal {
        const char* text;
        const char* message;
    };
    for (const Refusal& c : {Refusal{"2.5", "Entry must be an integer."}, Refusal{"-2.5", "Entry must be an integer."},
                             Refusal{"3", "Entry must be between 0 and 2."},
                             Refusal{"-1", "Entry must be between 0 and 2."}}) {
        EXPECT_EQ(MessageOf([&] { column->SetText(0, QString::fromLatin1(c.text)); }), c.message) << c.text;
        EXPECT_EQ(column->GetAsInteger(0), 7);
    }
    column->SetText(0, QStringLiteral("1.00000000001"));  // within 1e-10 of a whole number
    EXPECT_EQ(column->GetAsInteger(0), 1);
    column->SetAsInteger(0, 99);  // values stored by the program are never tested
    EXPECT_EQ(column->GetText(0), QStringLiteral("99"));
}

TEST_F(GridTableTest, EnumerationTakesOnlyItemsOfItsList)
{
    TGridTable table;
    // Values are 1-based positions in the list, so this column accepts 1 and 2.
    TEnumColumn* column = table.AddEnumColumn({QStringLiteral("Plane")}, {QStringLiteral("XZ-Plane"), QStringLiteral("YZ-Plane")});
    table.SetRowCount(2);
    EXPECT_EQ(column->GetAsInteger(0), 1);  // a new row holds the first item
    // The hook is set after SetRowCount, so only the stores below are logged.
    Cells log;
    Record(table, log);

    // The entry is evaluated like a number, and the text shown afterwards is the number, not the
    // item's text.
    column->SetText(1, QStringLiteral("1+1"));
    EXPECT_EQ(column->GetText(1), QStringLiteral("2"));
    struct Refusal {
        const char* text;
        const char* message;
    };
    // The messages differ: a fraction, or a whole number too large for 32 bits such as 3e9, gets
    // the "Value" wording. A whole number outside the list gets the range wording.
    for (const Refusal& c : {Refusal{"1.5", "Value must be an integer."}, Refusal{"3e9", "Value must be an integer."},
                             Refusal{"0", "Entry must be between 1 and 2."},
                             Refusal{"9", "Entry must be between 1 and 2."}}) {
        EXPECT_EQ(MessageOf([&] { column->SetText(1, QString::fromLatin1(c.text)); }), c.message) << c.text;
    }
    // Unlike the integer column, the enumeration column refuses an out-of-list value with
    // EAssignError even when no editor is open, including through a cell handle.
    EXPECT_THROW(table.Cell(0, 0)->SetAsInteger(3), EAssignError);
    EXPECT_EQ(column->GetAsInteger(1), 2);
    column->SetAsInteger(1, 2);  // unchanged: neither stored nor announced
    // Only the 1+1 store at column 0, row 1 is announced. The refusals and the same-value store
    // add nothing.
    EXPECT_EQ(log, (Cells{{0, 1}}));
}

TEST_F(GridTableTest, StringColumnStoresTextAsTyped)
{
    TGridTable table;
    // The default text fills every new row.
    TStringColumn* column = table.AddStringColumn({QStringLiteral("Note")}, QStringLiteral("-"));
    table.SetRowCount(2);
    EXPECT_EQ(column->GetText(1), QStringLiteral("-"));
    // The text is neither evaluated nor trimmed; spaces and operators are kept.
    column->SetText(0, QStringLiteral(" 2*3 "));
    EXPECT_EQ(table.Cell(0, 0)->GetText(), QStringLiteral(" 2*3 "));
}

TEST_F(GridTableTest, GroupValueSetsTheWholeRowGroup)
{
    TGridTable table;
    // Set before any columns or rows exist, so rows come in groups of three.
    table.SetRowGroup(3);
    TFloatColumn* f = table.AddFloatColumn({QStringLiteral("F")});
    TIntColumn* i = table.AddIntColumn({QStringLiteral("I")}, -100, 100);
    TStringColumn* s = table.AddStringColumn({QStringLiteral("S")});
    TEnumColumn* e = table.AddEnumColumn({QStringLiteral("E")}, {QStringLiteral("a"), QStringLiteral("b")});
    // Six rows make two groups: rows 0 to 2 and rows 3 to 5.
    table.SetRowCount(6);
    // Each column is written at row 4, through a cell handle or SetText, to cover both paths.
    const std::vector<std::pair<TColumn*, std::function<void()>>> stores = {
        {f, [&] { table.Cell(0, 4)->SetAsFloat(2.5L); }},
        {i, [&] { table.Cell(1, 4)->SetAsInteger(9); }},
        {s, [&] { s->SetText(4, QStringLiteral("x")); }},
        {e, [&] { table.Cell(3, 4)->SetAsInteger(2); }},
    };
    // For each column in turn, group value is turned on. A store at row 4 must then write rows 3,
    // 4 and 5 and announce them in row order, while rows 0 to 2 keep their earlier text.
    for (const auto& [column, store] : stores) {
        const QString before = column->GetText(0);
        column->SetGroupValue(true);
        // A fresh log per column, because Record replaces the hook each time.
        Cells log;
        Record(table, log);
        store();
        const int index = table.ColumnIndexOf(column);
        EXPECT_EQ(log, (Cells{{index, 3}, {index, 4}, {index, 5}})) << index;
        for (int row = 0; row < 3; ++row) EXPECT_EQ(column->GetText(row), before) << index;
        for (int row = 3; row < 6; ++row) EXPECT_EQ(column->GetText(row), column->GetText(4)) << index;
        EXPECT_NE(column->GetText(4), before);
    }
}

// ---------------------------------------------------------------------------------------------
// Top-depth pairing

namespace {

// Three layers [0, 2], [2, 5], [5, 9]: column 0 the tops, column 1 the bottoms.
struct Layers {
    // The top column is marked top-depth and the bottom column follows it. The third column has a
    // unit template but no role in the pairing.
    Layers()
    {
        top = table.AddFloatColumn({QStringLiteral("Top")}, QStringLiteral("L2"));
        top->SetTopDepth(true);
        bottom = table.AddFloatColumn({QStringLiteral("Bottom")}, QStringLiteral("L2"));
        table.AddFloatColumn({QStringLiteral("Vs")}, QStringLiteral("L2/SEC"));
        table.SetRowCount(3);
        // Only bottoms are set. Each store also writes the next row's top, which gives tops 0, 2
        // and 5; row 0's top keeps its default of 0.
        bottom->SetAsFloat(0, 2.0L);
        bottom->SetAsFloat(1, 5.0L);
        bottom->SetAsFloat(2, 9.0L);
    }
    // Reads (top, bottom) for each row, in row order.
    std::vector<std::pair<long double, long double>> Pairs() const
    {
        std::vector<std::pair<long double, long double>> pairs;
        for (int r = 0; r < table.RowCount(); ++r) pairs.push_back({top->GetAsFloat(r), bottom->GetAsFloat(r)});
        return pairs;
    }
    TGridTable table;
    TFloatColumn* top;
    TFloatColumn* bottom;
};

using Pairs = std::vector<std::pair<long double, long double>>;

}  // namespace

TEST_F(GridTableTest, TopDepthStoresKeepLayersContiguous)
{
    Layers layers;
    EXPECT_EQ(layers.Pairs(), (Pairs{{0, 2}, {2, 5}, {5, 9}}));

    Cells log;
    Record(layers.table, log);
    // Setting row 1's bottom to 6 also sets row 2's top to 6. The log shows the linked cell
    // announced before the stored one.
    layers.bottom->SetAsFloat(1, 6.0L);  // bottom of layer 1 is the top of layer 2
    EXPECT_EQ(log, (Cells{{0, 2}, {1, 1}}));  // the linked cell first
    log.clear();
    // Setting row 1's top to 2.5 also moves row 0's bottom to 2.5, again announced first.
    layers.top->SetAsFloat(1, 2.5L);  // top of layer 1 is the bottom of layer 0
    EXPECT_EQ(log, (Cells{{1, 0}, {0, 1}}));
    EXPECT_EQ(layers.Pairs(), (Pairs{{0, 2.5}, {2.5, 6}, {6, 9}}));
    layers.top->SetAsFloat(0, -1.0L);  // nothing above the first layer
    layers.bottom->SetAsFloat(2, 12.0L);  // nothing below the last
    EXPECT_EQ(layers.Pairs(), (Pairs{{-1, 2.5}, {2.5, 6}, {6, 12}}));
}

TEST_F(GridTableTest, TopDepthInsertAndDeleteKeepLayersContiguous)
{
    Layers inserted;
    // The new layer at index 1 starts and ends at 2, the bottom of the layer above, so no gap
    // opens.
    inserted.table.InsertRowGroup(1);  // an empty layer at the bottom of layer 0
    EXPECT_EQ(inserted.Pairs(), (Pairs{{0, 2}, {2, 2}, {2, 5}, {5, 9}}));

    Layers deleted;
    // Deleting [2, 5] gives the next layer a top of 2, making [2, 9].
    deleted.table.DeleteRowGroup(1);  // the layer below starts where the layer above ends
    EXPECT_EQ(deleted.Pairs(), (Pairs{{0, 2}, {2, 9}}));

    Layers appended;
    appended.table.AddRowGroup();  // a row at the end takes the defaults
    // The appended row is not joined to the layer above: it has 0 and 0, not a top of 9.
    EXPECT_EQ(appended.Pairs().back(), (std::pair<long double, long double>{0, 0}));
}

TEST_F(GridTableTest, TopDepthNeedsAFloatColumnAfterIt)
{
    TGridTable table;
    // The top-depth column has no column after it yet, so adding a row is allowed.
    TFloatColumn* top = table.AddFloatColumn({QStringLiteral("Top")});
    top->SetTopDepth(true);
    table.SetRowCount(1);  // the last column needs no partner
    // The top-depth column's neighbour is now an enumeration, so every way of adding rows fails.
    table.AddEnumColumn({QStringLiteral("Kind")}, {QStringLiteral("a")});
    const char* message = "If column if a topdepth then the next column must be a float column";
    EXPECT_EQ(MessageOf([&] { table.AddRowGroup(); }), message);
    EXPECT_EQ(MessageOf([&] { table.InsertRowGroup(0); }), message);
    EXPECT_EQ(MessageOf([&] { table.SetRowCount(4); }), message);
    // Calling the column's own InsertRows is checked too, not only the table's methods.
    EXPECT_EQ(MessageOf([&] { top->InsertRows(&table, 0, 1); }), message);
    // Refused before any column changed.
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.GetColumn(0)->RowCount(), 1);
    EXPECT_EQ(table.GetColumn(1)->RowCount(), 1);
    // Deleting rows is not checked, so the table can still shrink to zero rows.
    table.DeleteRowGroup(0);
    EXPECT_EQ(table.RowCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Unit switches

TEST_F(GridTableTest, UnitSwitchEnglishSiEnglishConvertsByTemplate)
{
    TGridTable table;
    // A new table starts in system 1, the system the English values below assume.
    ASSERT_EQ(table.UnitSystem(), 1);
    struct Column {
        const char* unitTemplate;
        long double english;
        long double si;  // worked out by hand
    };
    const Column columns[] = {
        {"L2", 10.0L, 3.048L},                    // ft -> m
        {"F/L2^3", 120.0L, 18.8504973L},          // lbs/ft^3 -> kN/m^3
        {"L2/SEC", 500.0L, 152.4L},               // ft/s -> m/s
        {"F6", 68.364249L, 1.0L},                 // slug -> Mg
        {"L2^4", 2.0L, 0.01726194968L},           // ft^4 -> m^4
        {"F", 224.8089237L, 1.0L},                // lbs -> kN
        {"", 0.35L, 0.35L},                       // Poisson's ratio
        {"DEGREES", 12.5L, 12.5L},                // batter angle
    };
    // Columns are added in the same order as columns[], so column index c uses the template
    // columns[c].
    for (const Column& c : columns) table.AddFloatColumn({QStringLiteral("x")}, QString::fromLatin1(c.unitTemplate));
    table.SetRowCount(2);
    for (int c = 0; c < 8; ++c) {
        table.Cell(c, 0)->SetAsFloat(columns[c].english);
        // Row 1 holds -3 times the row 0 value, to show that signs survive and that each row is
        // converted by the same factor.
        table.Cell(c, 1)->SetAsFloat(-3.0L * columns[c].english);
    }
    int refreshed = 0;
    // Counts refreshes; a change of system must cause exactly one.
    table.EditorRowsChanged = [&] { ++refreshed; };

    table.SetUnits(2);
    EXPECT_EQ(table.UnitSystem(), 2);
    EXPECT_EQ(refreshed, 1);
    for (int c = 0; c < 8; ++c) {
        const long double si = table.Cell(c, 0)->GetAsFloat();
        // Within one part in a billion of the value worked out by hand for each template.
        EXPECT_NEAR(static_cast<double>(si / columns[c].si), 1.0, 1e-9) << columns[c].unitTemplate;
        // Every row by the same factor, but for the round-off that the conversion takes away.
        EXPECT_NEAR(static_cast<double>(table.Cell(c, 1)->GetAsFloat() / si), -3.0, 3 * ColumnTypes::kConversionRoundOff);
    }

    table.SetUnits(2);  // the same system: nothing at all
    EXPECT_EQ(refreshed, 1);

    // Back to system 1: every row must return within 1e-15 relative, and row 0 must return
    // exactly.
    table.SetUnits(1);
    for (int c = 0; c < 8; ++c) {
        for (int row = 0; row < 2; ++row) {
            const long double expected = (row == 0 ? 1.0L : -3.0L) * columns[c].english;
            EXPECT_NEAR(static_cast<double>(table.Cell(c, row)->GetAsFloat() / expected), 1.0, 1e-15) << columns[c].unitTemplate;
        }
        // A value typed (a decimal) is back as typed, to the last bit.
        EXPECT_EQ(table.Cell(c, 0)->GetAsFloat(), columns[c].english) << columns[c].unitTemplate;
        // Shown with 8 significant digits, the value is back as typed.
        EXPECT_EQ(table.Cell(c, 0)->GetText(), NumText::FloatToStrGeneral(columns[c].english, 8)) << columns[c].unitTemplate;
    }
}

TEST_F(GridTableTest, UnitWeightFromSiToEnglishUsesBothFactors)
{
    TGridTable table;
    table.SetUnits(2);
    // The column is added while the table is in system 2, so 18.0 is an SI value.
    table.AddFloatColumn({QStringLiteral("Unit weight")}, QStringLiteral("F/L2^3"));
    table.SetRowCount(1);
    table.Cell(0, 0)->SetAsFloat(18.0L);
    table.SetUnits(1);
    // The expected value multiplies by the force factor and divides by the cube of the length
    // factor, so both parts of the template must be applied.
    const long double expected = 18.0L * 224.8089237L / (3.280839895L * 3.280839895L * 3.280839895L);
    EXPECT_NEAR(static_cast<double>(table.Cell(0, 0)->GetAsFloat() / expected), 1.0, 1e-15);
}

TEST_F(GridTableTest, TemplateWithoutFactorStopsTheSwitchBeforeAnyChange)
{
    TGridTable table;
    table.AddFloatColumn({QStringLiteral("Depth")}, QStringLiteral("L2"));
    // This template has no conversion factor.
    table.AddFloatColumn({QStringLiteral("Odd")}, QStringLiteral("F^x"));
    table.SetRowCount(1);
    table.Cell(0, 0)->SetAsFloat(10.0L);
    table.Cell(1, 0)->SetAsFloat(3.0L);
    // The switch fails with EConvertError. The depth column, which comes first and does have a
    // factor, is unchanged, so the check runs before any column is converted.
    EXPECT_THROW(table.SetUnits(2), EConvertError);
    EXPECT_EQ(table.UnitSystem(), 1);
    EXPECT_EQ(table.Cell(0, 0)->GetAsFloat(), 10.0L);
    EXPECT_EQ(table.Cell(1, 0)->GetAsFloat(), 3.0L);
}

// ---------------------------------------------------------------------------------------------
// Row groups, limits, visible columns

TEST_F(GridTableTest, RowGroupsAreInsertedAndDeletedWhole)
{
    TGridTable table;
    // A group size of 0 is stored as 1.
    table.SetRowGroup(0);
    EXPECT_EQ(table.RowGroup(), 1);
    table.SetRowGroup(2);
    TFloatColumn* column = table.AddFloatColumn({QStringLiteral("F")});
    // Inserted rows take this default, which lets them be told apart from the 0 to 5 stored below.
    column->SetDefaultValue(-1.0L);
    int refreshed = 0;
    table.EditorRowsChanged = [&] { ++refreshed; };
    table.SetRowCount(6);
    EXPECT_EQ(refreshed, 0);  // SetRowCount notifies nobody
    // Each row holds its own index, so the values show which rows were moved or removed.
    for (int r = 0; r < 6; ++r) column->SetAsFloat(r, r);

    auto values = [&] {
        std::vector<long double> v;
        for (int r = 0; r < table.RowCount(); ++r) v.push_back(column->GetAsFloat(r));
        return v;
    };
    table.DeleteRowGroup(3);  // rows 2 and 3
    EXPECT_EQ(values(), (std::vector<long double>{0, 1, 4, 5}));
    table.InsertRowGroup(3);  // two rows at 2
    EXPECT_EQ(values(), (std::vector<long double>{0, 1, -1, -1, 4, 5}));
    // Adds one whole group of two rows: 6 becomes 8, in the table and in the column.
    table.AddRowGroup();
    EXPECT_EQ(table.RowCount(), 8);
    EXPECT_EQ(column->RowCount(), 8);
    // The delete, insert and add each refresh once; SetRowCount did not.
    EXPECT_EQ(refreshed, 3);
    // A negative count leaves zero rows.
    table.SetRowCount(-4);
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(column->RowCount(), 0);
    // With no rows, both group operations raise EListError.
    EXPECT_THROW(table.DeleteRowGroup(0), EListError);
    EXPECT_THROW(table.InsertRowGroup(2), EListError);
}

TEST_F(GridTableTest, MinRowsMustBePositiveExceptWhileLoading)
{
    TGridTable table;
    table.SetMinRows(3);
    // The refused value is not stored, so 3 remains.
    EXPECT_EQ(MessageOf([&] { table.SetMinRows(0); }), "Value must be greater than 0");
    EXPECT_EQ(table.MinRows(), 3);
    // While loading, an out-of-range value is stored as 1 instead of raising.
    table.SetLoading(true);
    table.SetMinRows(-2);
    EXPECT_EQ(table.MinRows(), 1);
}

TEST_F(GridTableTest, VisibleColumnsAndHeaderLines)
{
    TGridTable table;
    TColumn* a = table.AddFloatColumn({QStringLiteral("a")});
    // The last argument false makes the column hidden.
    TColumn* hidden = table.AddFloatColumn({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, QString(), false);
    TColumn* c = table.AddFloatColumn({QStringLiteral("e"), QStringLiteral("f")});
    EXPECT_EQ(table.VisibleColumnCount(), 2);
    EXPECT_EQ(table.VisibleColumn(0), a);
    EXPECT_EQ(table.VisibleColumn(1), c);
    EXPECT_EQ(table.VisibleIndexOf(c), 1);
    EXPECT_EQ(table.VisibleIndexOf(hidden), -1);
    // Two lines: the most among visible columns. The hidden column's three lines do not count.
    EXPECT_EQ(table.HeaderLineCount(), 2);
    EXPECT_EQ(MessageOf([&] { table.VisibleColumn(2); }), "Index out of bounds");
    EXPECT_EQ(MessageOf([&] { table.VisibleColumn(-1); }), "Index out of bounds");
    // A table without columns has no header lines.
    EXPECT_EQ(TGridTable().HeaderLineCount(), 0);
    table.SetRowCount(2);
    // IsValidCell counts hidden columns too, so column 2 exists among three columns. Row 2 is out
    // of range with two rows.
    EXPECT_TRUE(table.IsValidCell(2, 1));
    EXPECT_FALSE(table.IsValidCell(3, 0));
    EXPECT_FALSE(table.IsValidCell(0, 2));
}

// ---------------------------------------------------------------------------------------------
// Identifiers, the table list and the registry

TEST_F(GridTableTest, IdentifiersStayUnique)
{
    auto a = std::make_unique<TGridTable>();
    auto b = std::make_unique<TGridTable>();
    EXPECT_NE(a->Identifier(), b->Identifier());
    const int32_t oldA = a->Identifier();
    const int32_t oldB = b->Identifier();
    // Taking an identifier that is in use swaps it: B gets A's old value, and the lookup finds
    // each table by its new one.
    a->SetIdentifier(oldB);  // B takes A's old identifier
    EXPECT_EQ(b->Identifier(), oldA);
    EXPECT_EQ(Table::TableByIdentifier(oldA), b.get());  // the look-up follows the swap
    EXPECT_EQ(Table::TableByIdentifier(oldB), a.get());
    // A negative identifier is not taken as it stands.
    a->SetIdentifier(-3);
    EXPECT_NE(a->Identifier(), -3);

    // A value set ahead of the counter is never handed out again.
    b->SetIdentifier(b->Identifier() + 1000);
    // Three new tables, none of which may get b's identifier that was set ahead of the counter.
    for (int i = 0; i < 3; ++i) {
        TGridTable next;
        EXPECT_NE(next.Identifier(), b->Identifier());
    }
    // The index is the table's position in the list of live tables, and the two lookups agree with
    // it.
    const qsizetype index = Table::TableIndexOf(b.get());
    ASSERT_GE(index, 0);
    EXPECT_EQ(Table::TableByIndex(index), b.get());
    EXPECT_EQ(Table::TableIndexOfIdentifier(b->Identifier()), index);
    EXPECT_EQ(Table::TableIndexOfIdentifier(-1), -1);
    // Indexes out of range give nullptr rather than raising.
    EXPECT_EQ(Table::TableByIndex(-1), nullptr);
    EXPECT_EQ(Table::TableByIndex(Table::TableCount()), nullptr);
    const int32_t goneIdentifier = b->Identifier();
    // The pointer is kept only to compare with after deletion; it is never dereferenced again.
    TGridTable* raw = b.release();
    delete raw;
    EXPECT_EQ(Table::TableIndexOf(raw), -1);
    EXPECT_EQ(Table::TableByIdentifier(goneIdentifier), nullptr);
    EXPECT_EQ(Table::TableIndexOfIdentifier(goneIdentifier), -1);
}

// Many sub-tables of one owner (as a project file may declare): every identifier is handed out
// once, each table is found by it, and setting identifiers ahead of the counter is respected.
TEST_F(GridTableTest, ManyTablesKeepUniqueIdentifiers)
{
    TGridTable owner;
    std::vector<TGridTable*> tables;
    std::set<int32_t> seen;
    for (int i = 0; i < 20000; ++i) {
        auto* table = new TGridTable(&owner);
        // Every thousandth table moves its identifier three ahead of the counter. Later tables
        // must still never repeat it.
        if (i % 1000 == 0) table->SetIdentifier(table->Identifier() + 3);  // ahead of the counter
        tables.push_back(table);
    }
    for (TGridTable* table : tables) {
        // insert().second is false for a repeated value, so any duplicate identifier fails here.
        EXPECT_TRUE(seen.insert(table->Identifier()).second);
        ASSERT_EQ(Table::TableByIdentifier(table->Identifier()), table);
    }
    const int32_t middle = tables[10000]->Identifier();
    // Deleting a table from the middle must remove it from the identifier lookup.
    delete tables[10000];
    EXPECT_EQ(Table::TableByIdentifier(middle), nullptr);
    // The two tables after the deleted one stay adjacent in the list of live tables.
    EXPECT_EQ(Table::TableIndexOf(tables[10001]) + 1, Table::TableIndexOf(tables[10002]));
}

TEST_F(GridTableTest, TemplateReferencesResolveEachTime)
{
    // Made before target, so it comes before target in the list of live tables. That shifts
    // target's position once it is gone.
    auto earlier = std::make_unique<TGridTable>();
    TGridTable target;
    TGridTableList list;
    list.AddTable(&target);                     // by position
    list.AddIdentifier(target.Identifier());    // by identifier
    // An entry with index -1 is put at the front; it resolves to no table.
    list.InsertIndex(0, -1);                    // unresolved
    // Position 7 is beyond the two entries then in the list, so EListError is raised and nothing
    // is added.
    EXPECT_THROW(list.InsertIdentifier(7, 1), EListError);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetTable(0), nullptr);
    EXPECT_EQ(list.GetTable(1), &target);
    EXPECT_EQ(list.GetTable(2), &target);
    // The stored position now names some other table, while the identifier entry still finds
    // target, because entries are resolved on each GetTable.
    earlier.reset();  // the target moves one place up the list of live tables
    EXPECT_NE(list.GetTable(1), &target);
    EXPECT_EQ(list.GetTable(2), &target);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    // After the delete only indexes 0 and 1 remain.
    EXPECT_THROW(list.GetIndex(2), EListError);
}

namespace {

// A column class outside the five built-in ones, with no functions, used only to exercise
// registration.
const TColumnClass kUnregistered{"TOther", nullptr, nullptr};

}  // namespace

TEST_F(GridTableTest, RegistryMapsTheFiveClassesToTheirIds)
{
    EXPECT_EQ(Table::ColumnTypeId(TEnumColumn::Class()), 0);
    EXPECT_EQ(Table::ColumnTypeId(TIntColumn::Class()), 1);
    EXPECT_EQ(Table::ColumnTypeId(TFloatColumn::Class()), 2);
    EXPECT_EQ(Table::ColumnTypeId(TTableColumn::Class()), 3);
    EXPECT_EQ(Table::ColumnTypeId(TStringColumn::Class()), 4);
    EXPECT_EQ(Table::ColumnTypeId(&kUnregistered), -1);
    EXPECT_EQ(Table::ColumnClassOf(5), nullptr);
    EXPECT_EQ(Table::ColumnClassOf(-1), nullptr);
    EXPECT_EQ(Table::ColumnClassOf(3), TTableColumn::Class());

    // Registering the same class twice: the later id replaces the earlier, so the class is found
    // under 10.
    Table::RegisterColumnType(&kUnregistered, 9);
    Table::RegisterColumnType(&kUnregistered, 10);
    EXPECT_EQ(Table::ColumnClassOf(10), &kUnregistered);
    // One unregister removes the class entirely.
    Table::UnregisterColumnType(&kUnregistered);
    EXPECT_EQ(Table::ColumnTypeId(&kUnregistered), -1);

    Table::RegisterColumnType(&kUnregistered, 9);
    // Finalizing while a class other than the five is registered raises this message.
    EXPECT_EQ(MessageOf([] { Table::FinalizeColumnTypes(); }), "Column Type list not empty");
    // Made again, with the five classes only, on the next use.
    EXPECT_EQ(Table::ColumnClassOf(9), nullptr);
    EXPECT_EQ(Table::ColumnClassOf(2), TFloatColumn::Class());
    // The registry rebuilt on the last use holds only the five, so finalizing now succeeds.
    EXPECT_NO_THROW(Table::FinalizeColumnTypes());
    EXPECT_EQ(Table::ColumnTypeId(TStringColumn::Class()), 4);
}

// ---------------------------------------------------------------------------------------------
// Templates and sub-tables

TEST_F(GridTableTest, CreateFromTemplateCopiesTheDefinition)
{
    TGridTable owner;
    // The owner is in system 2, and the sub-table must take its system from the owner, not from
    // the template.
    owner.SetUnits(2);
    TGridTable tmpl;
    tmpl.SetCaption(QStringLiteral("Load Amplitude"));
    tmpl.SetComments(QStringLiteral("one value per time step"));
    tmpl.SetTopLeft(QStringLiteral("Number"));
    tmpl.SetMinRows(2);
    tmpl.SetMaxRows(9);
    // A hidden column, so the clone must keep visibility as well.
    TFloatColumn* column = tmpl.AddFloatColumn({QStringLiteral("Load Amplitude")}, QStringLiteral("F"), false);
    column->SetGroupValue(true);
    column->SetDefaultValue(4.5L);
    column->SetTopDepth(true);

    // Builds a sub-table numbered 4 under owner. Rows are created up to MinRows (2), and each row
    // takes the column default 4.5. The identifier is new, not the template's.
    std::unique_ptr<TGridTable> sub(TGridTable::CreateFromTemplate(&owner, 4, &tmpl));
    EXPECT_EQ(sub->Caption(), tmpl.Caption());
    EXPECT_EQ(sub->Comments(), tmpl.Comments());
    EXPECT_EQ(sub->TopLeft(), tmpl.TopLeft());
    EXPECT_EQ(sub->MinRows(), 2);
    EXPECT_EQ(sub->MaxRows(), 9);
    EXPECT_EQ(sub->Number(), 4);
    EXPECT_EQ(sub->RowCount(), 2);
    EXPECT_EQ(sub->UnitSystem(), 2);
    EXPECT_NE(sub->Identifier(), tmpl.Identifier());
    ASSERT_EQ(sub->ColumnCount(), 1);
    auto* clone = dynamic_cast<TFloatColumn*>(sub->GetColumn(0));
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->Visible());
    EXPECT_FALSE(clone->GroupValue());  // not copied
    EXPECT_TRUE(clone->TopDepth());
    EXPECT_EQ(clone->UnitTemplate(), QStringLiteral("F"));
    EXPECT_EQ(clone->GetAsFloat(1), 4.5L);
    EXPECT_EQ(clone->Captions(), column->Captions());
    // The number comes with a leading space. The nested case below appends a second number after
    // the parent's.
    EXPECT_EQ(sub->NumberPrefix(), QStringLiteral(" 4"));
}

namespace {

// A load table as the program has them: column 0 chooses one of three templates, column 1
// holds a sub-table per row.
struct LoadTables {
    LoadTables()
    {
        const char* captions[] = {"Force", "Moment", "Spectrum"};
        for (int i = 0; i < 3; ++i) {
            templates[i] = std::make_unique<TGridTable>();
            // Fixed identifiers 601 to 603 let the table column name the templates.
            templates[i]->SetIdentifier(601 + i);
            templates[i]->SetCaption(QString::fromLatin1(captions[i]));
            templates[i]->AddFloatColumn({QString::fromLatin1(captions[i])}, QStringLiteral("F"));
        }
        loads.SetCaption(QStringLiteral("Loads"));
        kinds = loads.AddEnumColumn({QStringLiteral("Kind")}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Created with 601 as its template. The list is then cleared and refilled so that item 1
        // uses 601, item 2 uses 602 and item 3 uses 603.
        subs = loads.AddTableColumn({QStringLiteral("Data")}, 601);
        subs->Templates().Clear();
        for (int i = 0; i < 3; ++i) subs->Templates().AddIdentifier(601 + i);
        // Rows are made after the template list is filled, so each row gets a sub-table copied
        // from item 1's template.
        loads.SetRowCount(3);
    }
    std::unique_ptr<TGridTable> templates[3];
    TGridTable loads;
    TEnumColumn* kinds;
    TTableColumn* subs;
};

}  // namespace

TEST_F(GridTableTest, SubTableFollowsTheChosenItem)
{
    LoadTables t;
    ASSERT_EQ(t.subs->Templates().Count(), 3);
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(t.loads.Cell(1, row)->GetAsTable(), nullptr);
        // Every new row holds item 1, so each sub-table comes from the first template.
        EXPECT_EQ(t.loads.Cell(1, row)->GetAsTable()->TemplateTable(), t.templates[0].get());
    }
    TGridTable* before = t.loads.Cell(1, 1)->GetAsTable();
    // An editor is open on row 1's sub-table, to check that replacing the sub-table destroys it.
    before->ShowEditor();
    const int openEditor = EditorOf(*before)->serial;
    ASSERT_TRUE(IsLive(openEditor));

    // Choosing item 3 replaces row 1's sub-table with a copy of the third template. The new copy
    // is numbered 2, one more than its row.
    t.loads.Cell(0, 1)->SetAsInteger(3);
    TGridTable* after = t.loads.Cell(1, 1)->GetAsTable();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->TemplateTable(), t.templates[2].get());
    EXPECT_EQ(after->Caption(), QStringLiteral("Spectrum"));
    EXPECT_EQ(after->Number(), 2);
    EXPECT_FALSE(IsLive(openEditor));  // the replaced sub-table's editor went with it
    // The button shows the row's number, a colon and the sub-table's caption.
    EXPECT_EQ(t.subs->ButtonCaption(1), QStringLiteral("2: Spectrum"));

    // Rows after an insertion are renumbered.
    TGridTable* last = t.loads.Cell(1, 2)->GetAsTable();
    // The new row at 0 pushes the last sub-table to row 3, now numbered 4, and the new row's
    // sub-table is numbered 1.
    t.loads.InsertRowGroup(0);
    EXPECT_EQ(t.loads.Cell(1, 3)->GetAsTable(), last);
    EXPECT_EQ(last->Number(), 4);
    EXPECT_EQ(t.loads.Cell(1, 0)->GetAsTable()->Number(), 1);
    // Deleting row 0 shifts the rows back, and the numbers follow.
    t.loads.DeleteRowGroup(0);
    EXPECT_EQ(last->Number(), 3);
}

TEST_F(GridTableTest, ShrinkingTheItemListLeavesOutOfListRowsWithoutTemplate)
{
    LoadTables t;
    // Row 2 now holds item 3, which the shrunken list below no longer has.
    t.kinds->SetAsInteger(2, 3);
    t.kinds->SetItems({QStringLiteral("a"), QStringLiteral("b")});
    // The template list is cut to match the two items.
    EXPECT_EQ(t.subs->Templates().Count(), 2);
    EXPECT_NO_THROW(t.subs->InitRow(2));
    // Row 2's item has no template, so the row gets no sub-table and its button shows an empty
    // caption after "3: ".
    EXPECT_EQ(t.loads.Cell(1, 2)->GetAsTable(), nullptr);
    EXPECT_EQ(t.subs->ButtonCaption(2), QStringLiteral("3: "));
}

TEST_F(GridTableTest, SubTablesCountForModifiedAndFollowUnitSwitches)
{
    LoadTables t;
    TGridTable* sub = t.loads.Cell(1, 0)->GetAsTable();
    sub->Cell(0, 0)->SetAsFloat(224.8089237L);
    EXPECT_FALSE(t.loads.IsModified());  // values stored through TData leave the flag alone
    // A sub-table's flag counts toward its parent's.
    sub->SetModified(true);
    EXPECT_TRUE(t.loads.IsModified());
    // Clearing the parent's flag clears its sub-tables' flags too.
    t.loads.SetModified(false);
    EXPECT_FALSE(sub->IsModified());
    t.loads.SetModified(true);
    EXPECT_TRUE(t.loads.IsModified());
    t.loads.ResetModified();
    EXPECT_FALSE(t.loads.IsModified());

    // The switch reaches the sub-tables: 224.8089237 in a force column becomes about 1, as in the
    // unit-switch test.
    t.loads.SetUnits(2);
    EXPECT_EQ(sub->UnitSystem(), 2);
    EXPECT_NEAR(static_cast<double>(sub->Cell(0, 0)->GetAsFloat()), 1.0, 1e-15);
    // A row made after the switch is in the table's system.
    t.loads.AddRowGroup();
    EXPECT_EQ(t.loads.Cell(1, 3)->GetAsTable()->UnitSystem(), 2);
}

TEST_F(GridTableTest, TemplateThatRefersToItsOwnTableMakesNoEndlessCopies)
{
    TGridTable table;
    table.SetIdentifier(650);
    table.AddFloatColumn({QStringLiteral("x")});
    // Column "self" names the table's own identifier, so building a row would copy the table into
    // itself. Rows get no sub-table instead.
    table.AddTableColumn({QStringLiteral("self")}, 650);
    table.SetRowCount(2);
    EXPECT_EQ(table.Cell(1, 0)->GetAsTable(), nullptr);

    // Two tables that refer to each other: a copy of B inside A gets no copy of A again.
    TGridTable a;
    TGridTable b;
    a.SetIdentifier(651);
    b.SetIdentifier(652);
    // A names B and B names A.
    a.AddTableColumn({QStringLiteral("b")}, 652);
    b.AddTableColumn({QStringLiteral("a")}, 651);
    a.SetRowCount(1);
    // A's row holds a copy of B, and that copy's row holds no copy of A.
    TGridTable* copyOfB = a.Cell(0, 0)->GetAsTable();
    ASSERT_NE(copyOfB, nullptr);
    EXPECT_EQ(copyOfB->Cell(0, 0)->GetAsTable(), nullptr);
    // Likewise from B's side: the copy of A inside B has no further copy of B.
    b.SetRowCount(1);
    ASSERT_NE(b.Cell(0, 0)->GetAsTable(), nullptr);
    EXPECT_EQ(b.Cell(0, 0)->GetAsTable()->Cell(0, 0)->GetAsTable(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The editor hook

TEST_F(GridTableTest, EditorIsMadeOnceAndFreedByTheTable)
{
    TGridTable table;
    table.ShowEditor();  // no visible column: nothing
    EXPECT_TRUE(made.empty());
    table.AddFloatColumn({QStringLiteral("x")}, QString(), false);
    table.ShowEditor();
    EXPECT_TRUE(made.empty());

    table.AddFloatColumn({QStringLiteral("y")});
    // Two calls make only one editor; the second reuses it, so Show is called twice.
    table.ShowEditor();
    table.ShowEditor();
    ASSERT_EQ(made.size(), 1u);
    // Made through ShowEditor, so not modal.
    EXPECT_FALSE(made[0].second);
    FakeEditor* editor = EditorOf(table);
    const int first = editor->serial;
    EXPECT_EQ(editor->shows, 2);

    // A column added while the editor is open is passed to the editor's ColumnAdded.
    TColumn* added = table.AddEnumColumn({QStringLiteral("k")}, {QStringLiteral("a")});
    EXPECT_EQ(editor->added, (std::vector<TColumn*>{added}));

    // Reopening destroys the editor and asks the factory for a new one.
    table.ReopenEditor();
    EXPECT_FALSE(IsLive(first));
    ASSERT_EQ(made.size(), 2u);
    const int second = EditorOf(table)->serial;
    // A hook is set so the test can see CloseEditors clear it.
    table.EditorRowsChanged = [] {};
    // Closing destroys the editor, leaves Editor() null and empties EditorRowsChanged.
    table.CloseEditors();
    EXPECT_FALSE(IsLive(second));
    EXPECT_EQ(table.Editor(), nullptr);
    EXPECT_FALSE(table.EditorRowsChanged);
    table.ReopenEditor();  // no editor: nothing
    EXPECT_EQ(made.size(), 2u);

    // The modal path asks the factory with modal true and calls ShowModal once.
    table.ShowEditorModal();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_TRUE(made[2].second);
    EXPECT_EQ(EditorOf(table)->modalShows, 1);

    // Without a factory, a table with a visible column raises instead of showing. TearDown
    // clearing the factory again does nothing further.
    TGridTable::SetEditorFactory(nullptr);
    TGridTable other;
    other.AddFloatColumn({QStringLiteral("z")});
    EXPECT_EQ(MessageOf([&] { other.ShowEditor(); }), "No table editor is available");
}

TEST_F(GridTableTest, EditorsNeverOutliveTheirTables)
{
    // Held in a unique_ptr so the whole load table can be destroyed partway through the test.
    auto loads = std::make_unique<LoadTables>();
    TGridTable* sub = loads->loads.Cell(1, 2)->GetAsTable();
    sub->ShowEditor();
    const int subEditor = EditorOf(*sub)->serial;
    loads->loads.ShowEditor();
    int mainEditor = EditorOf(loads->loads)->serial;
    // Deleting row 2 destroys that row's sub-table and its editor. The parent's editor stays.
    loads->loads.DeleteRowGroup(2);
    EXPECT_FALSE(IsLive(subEditor));  // the row's sub-table and its editor are gone
    EXPECT_TRUE(IsLive(mainEditor));

    TGridTable* other = loads->loads.Cell(1, 0)->GetAsTable();
    other->ShowEditor();
    const int otherEditor = EditorOf(*other)->serial;
    loads->loads.CloseEditors();  // closes the sub-tables' editors too
    EXPECT_FALSE(IsLive(mainEditor));
    EXPECT_FALSE(IsLive(otherEditor));

    loads->loads.ShowEditor();
    mainEditor = EditorOf(loads->loads)->serial;
    // Destroying the table destroys the editor it still held.
    loads.reset();
    EXPECT_FALSE(IsLive(mainEditor));
}

TEST_F(GridTableTest, EditorCaptionsCarryTheRowNumbersOfTheParents)
{
    LoadTables t;
    TGridTable* sub = t.loads.Cell(1, 2)->GetAsTable();
    t.loads.ShowEditor();
    sub->ShowEditor();
    // Number 0 adds no digits, so the caption is the table's caption with one trailing space.
    t.loads.SetNumber(0);
    EXPECT_EQ(EditorOf(t.loads)->caption, QStringLiteral("Loads "));
    // Changing the number updates the open editor's caption at once: the caption followed by the
    // number prefix.
    sub->SetNumber(3);
    EXPECT_EQ(EditorOf(*sub)->caption, QStringLiteral("Force  3"));
    t.loads.InsertRowGroup(0);  // renumbering shows the new number at once
    EXPECT_EQ(EditorOf(*sub)->caption, QStringLiteral("Force  4"));

    // A sub-table built under sub, which is now numbered 4. Its prefix is sub's " 4" followed by
    // its own " 2".
    std::unique_ptr<TGridTable> nested(TGridTable::CreateFromTemplate(sub, 2, t.templates[1].get()));
    EXPECT_EQ(nested->NumberPrefix(), QStringLiteral(" 4 2"));
}

TEST_F(GridTableTest, FocusMovesTheEditorsCurrentCell)
{
    TGridTable table;
    // This hidden column does not count toward the grid position the editor receives.
    table.AddFloatColumn({QStringLiteral("hidden")}, QString(), false);
    table.AddFloatColumn({QStringLiteral("a"), QStringLiteral("b")});
    TEnumColumn* kind = table.AddEnumColumn({QStringLiteral("k")}, {QStringLiteral("x")});
    table.SetRowCount(4);
    kind->OnFocusCell(kind, 3);  // no editor: nothing
    table.ShowEditor();
    // kind is visible column 1, row 3. The tallest visible caption has two lines, so the row
    // arrives as 5 and the column as 2.
    kind->OnFocusCell(kind, 3);
    EXPECT_EQ(EditorOf(table)->current, (std::pair<int, int>{2, 5}));  // grid column, row below 2 header lines
}
