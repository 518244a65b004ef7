/*
 * Implements the column kinds of a grid table: a choice column shown as combo boxes, integer,
 * float, string, and a table column whose cells own a sub-table or an object made by hooks, shown
 * as push buttons. Each kind registers a TColumnClass with a maker for a new column and one that
 * reads it from a stream. The reading constructor reads the kind's fields after the base
 * constructor and calls FillRows last; WriteData writes the same fields in the same order after
 * WriteCommon, and Clone copies them. Every column keeps a value list in step with the rows before
 * calling the TColumn base, and CreateControls tags reused row controls with their row.
 */
#include "table/columntypes.h"

#include "entry/misc.h"
#include "table/unittemplates.h"
#include "util/hvlconst.h"
#include "util/hvlstring.h"
#include "util/numtext.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace ColumnTypes {

// Evaluates an entry typed into a cell. EAssignError from the evaluator passes through with its
// own message. EConvertError becomes EAssignError: an empty text gives "Entry cannot be blank.",
// and "abc" gives "abc is not a valid number.". Any other exception propagates unchanged.
long double EvaluateEntry(const QString& text)
{
    try {
        return Misc::EvaluateExpression(text);
    } catch (const EAssignError&) {
        throw;
    } catch (const EConvertError&) {
        if (text.isEmpty()) throw EAssignError(QStringLiteral("Entry cannot be blank."));
        throw EAssignError(text + QStringLiteral(" is not a valid number."));
    }
}

}  // namespace ColumnTypes

namespace {

// Tells a column when one of its row controls takes the focus.
class TFocusWatcher : public QObject {
public:
    // Made with the watched control as its parent, so it is destroyed together with the control.
    TFocusWatcher(QObject* parent, std::function<void()> onFocus) : QObject(parent), m_onFocus(std::move(onFocus)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Runs the callback on each FocusIn. An error is shown instead of leaving the event
        // filter, and the base filter's answer lets the event still reach the control.
        if (event->type() == QEvent::FocusIn) {
            try {
                m_onFocus();
            } catch (const Exception& e) {
                Table::ShowError(e.message());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocus;
};

// The row a control shows, stored by CreateControls in the "row" property; an unset property reads
// as 0.
int RowTag(const QObject* control) { return control->property("row").toInt(); }

// Frees a row control once control returns to the event loop (it may be the sender of the
// signal being handled); it is hidden and cut off from its column at once.
template <class W> void FreeControl(QPointer<W>& control)
{
    if (control) {
        control->hide();
        // Cuts the connections whose receiver is the control itself: the lambdas made in
        // CreateControls. A choice or click still queued then reaches no column.
        QObject::disconnect(control, nullptr, control, nullptr);
        // The focus watcher is removed so that focus events arriving before the deferred deletion
        // call no column callback.
        for (QObject* child : control->children())
            if (auto* watcher = dynamic_cast<TFocusWatcher*>(child)) {
                control->removeEventFilter(watcher);
                delete watcher;
            }
        control->deleteLater();
    }
    // The pointer is cleared in every case, so the caller's list slot is empty afterwards.
    control = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TEnumColumn

const TColumnClass* TEnumColumn::Class()
{
    // One descriptor per kind, made on first use: the class name, a maker for a new column and a
    // maker that reads one from a stream.
    static const TColumnClass c{
        "TEnumColumn", [](TGridTable* t) -> TColumn* { return new TEnumColumn(t); },
        [](TGridTable* t, TReader& r) -> TColumn* { return new TEnumColumn(t, r); }};
    return &c;
}

TEnumColumn::TEnumColumn(TGridTable* table) : TColumn(table) { FillRows(table); }

TEnumColumn::TEnumColumn(TGridTable* table, TReader& reader) : TColumn(table, reader)
{
    // The item names are read as a list, in the order WriteData writes them.
    reader.ReadListBegin();
    while (!reader.EndOfList()) m_items.append(reader.ReadString());
    reader.ReadListEnd();
    FillRows(table);
}

TEnumColumn::~TEnumColumn() { FreeControls(); }

// Refills every live combo box with the new items and selects its row's value again. A stored
// value above the new item count is kept but shows no selection.
void TEnumColumn::SetItems(const QStringList& items)
{
    m_items = items;
    for (const QPointer<QComboBox>& combo : m_combos) {
        if (!combo) continue;
        combo->clear();
        combo->addItems(m_items);
        ShowValueInCombo(RowTag(combo));
    }
    if (OnItemsChanged) OnItemsChanged(this);
}

void TEnumColumn::InsertRows(TGridTable* table, int firstRow, int count)
{
    CheckInsert(firstRow);
    // A new row takes value 1, the first item.
    for (int i = 0; i < count; ++i) m_values.insert(firstRow + i, 1);
    TColumn::InsertRows(table, firstRow, count);
}

void TEnumColumn::DeleteRow(int row)
{
    CheckRow(row);
    m_values.removeAt(row);
    TColumn::DeleteRow(row);
}

int32_t TEnumColumn::GetAsInteger(int row) const
{
    CheckRow(row);
    return m_values[row];
}

// Each row from first to last that StoredRows gives for row takes the value. It must lie in 1 to
// ItemCount: with 3 items, 4 raises "Entry must be between 1 and 3.", and with no items every
// value is refused. A row already holding the value is skipped, so Changed fires only for real
// changes.
void TEnumColumn::SetAsInteger(int row, int32_t value)
{
    int first = 0;
    int last = 0;
    StoredRows(row, first, last);
    if (value < 1 || value > ItemCount())
        throw EAssignError(HvlConst::Format("Entry must be between %d and %d.", 1, ItemCount()));
    for (int r = first; r <= last; ++r) {
        if (m_values[r] == value) continue;
        m_values[r] = value;
        ShowValueInCombo(r);
        Changed(r);
    }
}

void TEnumColumn::ShowValueInCombo(int row)
{
    // A row outside the column is ignored.
    if (row < 0 || row >= RowCount()) return;
    const int32_t value = m_values[row];
    for (const QPointer<QComboBox>& combo : m_combos)
        if (combo && RowTag(combo) == row) combo->setCurrentIndex(value >= 1 && value <= ItemCount() ? value - 1 : -1);
}

QString TEnumColumn::GetText(int row) const { return NumText::IntToStr(GetAsInteger(row)); }

// The text is an expression that must give a whole number: "2*1.5" stores item 3, and "2.5" is
// refused.
void TEnumColumn::SetText(int row, const QString& text)
{
    CheckRow(row);
    const long double x = ColumnTypes::EvaluateEntry(text);
    if (!HvlString::IsWholeNumber(x)) throw EAssignError(QStringLiteral("Value must be an integer."));
    SetAsInteger(row, static_cast<int32_t>(x));
}

// True while the parent widget is alive; the guarded pointer turns null when the parent is
// destroyed.
bool TEnumColumn::ControlsAllocated() const { return !m_controlParent.isNull(); }

QWidget* TEnumColumn::GetControl(int index) const { return ComboBox(index); }

QComboBox* TEnumColumn::ComboBox(int index) const
{
    // The index is a position in the list of boxes from the last CreateControls call, not a row.
    // The box may be null once it has been destroyed.
    if (index < 0 || index >= m_combos.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_combos[index];
}

int TEnumColumn::MinWidth(const QFontMetrics& canvas) const
{
    // At least one and a half inches wide: 144 pixels at 96 pixels per inch.
    return std::max(TColumn::MinWidth(canvas), Table::ScreenPixelsPerInch() * 3 / 2);
}

void TEnumColumn::WriteData(TWriter& writer) const
{
    WriteCommon(writer);
    writer.WriteListBegin();
    for (const QString& item : m_items) writer.WriteString(item);
    writer.WriteListEnd();
}

TColumn* TEnumColumn::Clone(TGridTable* table) const
{
    auto* clone = static_cast<TEnumColumn*>(TColumn::Clone(table));
    clone->m_items = m_items;
    return clone;
}

// The 0-based combo index becomes the 1-based value. The whole value list is compared before and
// after because SetAsInteger may change several rows or none. Only a real change marks the table
// modified.
void TEnumColumn::ComboBoxChosen(int row, int index)
{
    if (row < 0) throw Exception(QStringLiteral("Unexpected row for combobox"));
    const QList<int32_t> before = m_values;
    SetAsInteger(row, index + 1);
    // The user's choice in the editor: the table is modified when a value changed.
    if (m_table && m_values != before) m_table->SetModified(true);
}

// Sizes the box list to count, reusing existing boxes, and tags box i with row firstRow+i. While
// controls are allocated the parent may not change. A negative count frees every box. Rows outside
// the column get no selection.
void TEnumColumn::CreateControls(QWidget* parent, int firstRow, int count)
{
    if (ControlsAllocated() && parent != m_controlParent)
        throw Exception(QStringLiteral("Error attempt to change parent with controls already allocated"));
    if (!parent) throw Exception(QStringLiteral("null parent"));
    // Boxes that went with a freed parent window are forgotten.
    if (!m_controlParent) FreeControls();
    // Drops the boxes destroyed along with an earlier parent.
    m_combos.removeIf([](const QPointer<QComboBox>& combo) { return combo.isNull(); });
    m_controlParent = parent;
    count = std::max(0, count);
    while (m_combos.size() > count) {
        FreeControl(m_combos.last());
        m_combos.removeLast();
    }
    while (m_combos.size() < count) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->addItems(m_items);
        combo->setMaxVisibleItems(11);
        combo->hide();
        // The combo is the context object, so the connection ends with the box. The row is read
        // from the tag at the time of the choice, so a box keeps working after it is retagged.
        QObject::connect(combo, &QComboBox::activated, combo, [this, combo](int index) {
            try {
                ComboBoxChosen(RowTag(combo), index);
            } catch (const Exception& e) {
                Table::ShowError(e.message());
            }
        });
        combo->installEventFilter(new TFocusWatcher(combo, [this, combo] {
            if (OnFocusCell) OnFocusCell(this, RowTag(combo));
        }));
        m_combos.append(combo);
    }
    for (int i = 0; i < count; ++i) {
        QComboBox* combo = m_combos[i];
        combo->setProperty("row", firstRow + i);
        // Boxes are left hidden here; CreateControls never shows them.
        combo->hide();
        ShowValueInCombo(firstRow + i);
        combo->raise();
    }
}

void TEnumColumn::FreeControls()
{
    // The parent is cleared first, so ControlsAllocated is false from here on.
    m_controlParent = nullptr;
    for (QPointer<QComboBox>& combo : m_combos) FreeControl(combo);
    m_combos.clear();
}

// ---------------------------------------------------------------------------------------------
// TIntColumn

const TColumnClass* TIntColumn::Class()
{
    static const TColumnClass c{
        "TIntColumn", [](TGridTable* t) -> TColumn* { return new TIntColumn(t); },
        [](TGridTable* t, TReader& r) -> TColumn* { return new TIntColumn(t, r); }};
    return &c;
}

TIntColumn::TIntColumn(TGridTable* table) : TColumn(table) { FillRows(table); }

TIntColumn::TIntColumn(TGridTable* table, TReader& reader) : TColumn(table, reader)
{
    // Default, minimum and maximum are read in the order WriteData writes them.
    m_default = reader.ReadInteger();
    m_minimum = reader.ReadInteger();
    m_maximum = reader.ReadInteger();
    FillRows(table);
}

void TIntColumn::InsertRows(TGridTable* table, int firstRow, int count)
{
    CheckInsert(firstRow);
    // New rows take the column's default.
    for (int i = 0; i < count; ++i) m_values.insert(firstRow + i, m_default);
    TColumn::InsertRows(table, firstRow, count);
}

void TIntColumn::DeleteRow(int row)
{
    CheckRow(row);
    m_values.removeAt(row);
    TColumn::DeleteRow(row);
}

int32_t TIntColumn::GetAsInteger(int row) const
{
    CheckRow(row);
    return m_values[row];
}

// Stores without a range check. The bounds are enforced only by SetText when the table has an
// editor, and Changed fires even when a value is unchanged.
void TIntColumn::SetAsInteger(int row, int32_t value)
{
    int first = 0;
    int last = 0;
    StoredRows(row, first, last);
    for (int r = first; r <= last; ++r) {
        m_values[r] = value;
        Changed(r);
    }
}

QString TIntColumn::GetText(int row) const { return NumText::IntToStr(GetAsInteger(row)); }

void TIntColumn::SetText(int row, const QString& text)
{
    CheckRow(row);
    const long double x = ColumnTypes::EvaluateEntry(text);
    // Integer and bound checks apply only to entries made in an editor. A fraction up to 1e-10
    // passes: 3.00000000001 is taken and rounded to 3. Without an editor, 7.4 is stored as 7.
    if (m_table && m_table->Editor()) {
        if (std::fabs(HvlConst::FracPart(x)) > 1e-10L) throw EAssignError(QStringLiteral("Entry must be an integer."));
        if (x < m_minimum || x > m_maximum)
            throw EAssignError(HvlConst::Format("Entry must be between %d and %d.", m_minimum, m_maximum));
    }
    // Rounded, the value must still be a 32-bit integer.
    const long double rounded = NumText::RoundHalfEven(x);
    // The rounded value must fit in 32 bits whether or not the bounds were checked, so the cast
    // below stays in range.
    if (rounded < static_cast<long double>(INT32_MIN) || rounded > static_cast<long double>(INT32_MAX))
        throw EAssignError(HvlConst::Format("Entry must be between %d and %d.", INT32_MIN, INT32_MAX));
    SetAsInteger(row, static_cast<int32_t>(rounded));
}

int TIntColumn::MinWidth(const QFontMetrics& canvas) const
{
    return std::max(TColumn::MinWidth(canvas), Table::ScreenPixelsPerInch() / 2);
}

void TIntColumn::WriteData(TWriter& writer) const
{
    WriteCommon(writer);
    writer.WriteInteger(m_default);
    writer.WriteInteger(m_minimum);
    writer.WriteInteger(m_maximum);
}

TColumn* TIntColumn::Clone(TGridTable* table) const
{
    auto* clone = static_cast<TIntColumn*>(TColumn::Clone(table));
    clone->m_default = m_default;
    clone->m_minimum = m_minimum;
    clone->m_maximum = m_maximum;
    return clone;
}

// ---------------------------------------------------------------------------------------------
// TFloatColumn

namespace {

// Marks the newer record layouts; a record without the tag is read in the older layout.
const QString kFloatColumnTag = QStringLiteral("FLOATCOLUMN2");
const QString kFlexColumnTag = QStringLiteral("FLEXCOLUMN2");

}  // namespace

const TColumnClass* TFloatColumn::Class()
{
    static const TColumnClass c{
        "TFloatColumn", [](TGridTable* t) -> TColumn* { return new TFloatColumn(t); },
        [](TGridTable* t, TReader& r) -> TColumn* { return new TFloatColumn(t, r); }};
    return &c;
}

TFloatColumn::TFloatColumn(TGridTable* table) : TColumn(table) { FillRows(table); }

TFloatColumn::TFloatColumn(TGridTable* table, TReader& reader) : TColumn(table, reader)
{
    // The flag comes first. Then either the tag, the template and the default, or, in an older
    // record, the template straight away, with the default left at its initial value.
    m_topDepth = reader.ReadBoolean();
    const QString text = reader.ReadString();
    if (text == kFloatColumnTag) {
        m_unitTemplate = reader.ReadString();
        m_default = reader.ReadFloat();
    } else {
        m_unitTemplate = text;  // older record: the template, no default value
    }
    FillRows(table);
}

// For a top-depth column, the column to its right holds the other end of each layer. The result is
// null without the flag, without a table or for the last column. A right neighbour that is not a
// float column raises.
TFloatColumn* TFloatColumn::Partner() const
{
    if (!m_topDepth || !m_table) return nullptr;
    const int index = m_table->ColumnIndexOf(this);
    if (index < 0 || index + 1 >= m_table->ColumnCount()) return nullptr;
    auto* next = dynamic_cast<TFloatColumn*>(m_table->GetColumn(index + 1));
    if (!next) throw Exception(QStringLiteral("If column if a topdepth then the next column must be a float column"));
    return next;
}

// The reverse of Partner: the column to the left, when it is a float column with the top-depth
// flag.
TFloatColumn* TFloatColumn::TopColumn() const
{
    if (!m_table) return nullptr;
    const int index = m_table->ColumnIndexOf(this);
    if (index < 1) return nullptr;
    auto* previous = dynamic_cast<TFloatColumn*>(m_table->GetColumn(index - 1));
    return previous && previous->m_topDepth ? previous : nullptr;
}

// A new row joins its neighbours. In a top column, row r takes the partner's value at r-1: with
// bottoms [2, 5], a row inserted at 1 starts at 2. In the partner column, it takes the top
// column's value at r+1. Other rows take the default.
void TFloatColumn::InsertRows(TGridTable* table, int firstRow, int count)
{
    CheckInsert(firstRow);
    TFloatColumn* partner = Partner();
    TFloatColumn* top = TopColumn();
    for (int i = 0; i < count; ++i) {
        const int r = firstRow + i;
        long double value = m_default;
        if (partner && r >= 1 && r <= partner->RowCount() - 1)
            value = partner->m_values[r - 1];  // the bottom of the layer above
        else if (top && r + 1 < top->RowCount())
            value = top->m_values[r + 1];  // the top of the layer below
        m_values.insert(r, value);
    }
    TColumn::InsertRows(table, firstRow, count);
}

// Deleting a middle row of a top column sets the next row's top to the bottom of the row above.
// With tops [0, 2, 5] and bottoms [2, 5, 9], deleting row 1 makes the old row 2 start at 2. A
// faulty partner is ignored.
void TFloatColumn::DeleteRow(int row)
{
    CheckRow(row);
    if (m_topDepth && m_table) {
        TFloatColumn* partner = nullptr;
        try {
            partner = Partner();
        } catch (const Exception&) {
            partner = nullptr;
        }
        // The layer below starts where the layer above ends.
        if (partner && row > 0 && row < RowCount() - 1 && row - 1 < partner->RowCount())
            m_values[row + 1] = partner->m_values[row - 1];
    }
    m_values.removeAt(row);
    TColumn::DeleteRow(row);
}

// Only the last caption line of a column with a unit template gets the expanded units in
// parentheses plus two spaces. Unit system 1 is used without a table.
QString TFloatColumn::GetCaptionLine(int index) const
{
    const QString line = TColumn::GetCaptionLine(index);
    if (index != CaptionLineCount() - 1 || m_unitTemplate.isEmpty()) return line;
    const int system = m_table ? m_table->UnitSystem() : 1;
    return HvlConst::Format("%s (%s)  ", line, ColumnTypes::ExpandUnitTemplate(m_unitTemplate, system));
}

long double TFloatColumn::GetAsFloat(int row) const
{
    CheckRow(row);
    return m_values[row];
}

// With GroupValue, every stored row takes the value and nothing is linked. Otherwise only this row
// changes, together with one linked cell. Setting the top of row 2 to 7 sets the partner's bottom
// of row 1 to 7. In a depth column, the top column's row+1 follows.
void TFloatColumn::SetAsFloat(int row, long double value)
{
    int first = 0;
    int last = 0;
    StoredRows(row, first, last);
    if (GroupValue()) {
        for (int r = first; r <= last; ++r) {
            m_values[r] = value;
            Changed(r);
        }
        return;
    }
    TFloatColumn* partner = nullptr;
    try {
        partner = Partner();
    } catch (const Exception&) {
        partner = nullptr;
    }
    m_values[row] = value;
    if (partner && row >= 1 && row - 1 < partner->RowCount()) {
        partner->m_values[row - 1] = value;
        partner->Changed(row - 1);
    } else if (TFloatColumn* top = TopColumn(); top && row + 1 < top->RowCount()) {
        top->m_values[row + 1] = value;
        top->Changed(row + 1);
    }
    Changed(row);
}

// Shown with 8 significant digits.
QString TFloatColumn::GetText(int row) const { return NumText::FloatToStrGeneral(GetAsFloat(row), 8); }

void TFloatColumn::SetText(int row, const QString& text)
{
    CheckRow(row);
    const long double value = ColumnTypes::EvaluateEntry(text);
    // EntryCheck may raise to refuse the value before anything is stored.
    if (EntryCheck) EntryCheck(row, value);
    SetAsFloat(row, value);
}

int TFloatColumn::MinWidth(const QFontMetrics& canvas) const
{
    return std::max(TColumn::MinWidth(canvas), Table::ScreenPixelsPerInch() / 2);
}

// Converts each value from the table's present unit system to unitSystem. The source system is
// read from the table, so this must run before the table takes the new system.
void TFloatColumn::SetUnits(int unitSystem)
{
    const int from = m_table ? m_table->UnitSystem() : 1;
    const long double factor = ColumnTypes::UnitConversionFactor(from, unitSystem, m_unitTemplate);
    for (int r = 0; r < RowCount(); ++r) {
        m_values[r] = ColumnTypes::ConvertValue(m_values[r], factor);
        Changed(r);
    }
}

// Always writes the tagged layout, so the older layout is only ever read.
void TFloatColumn::WriteData(TWriter& writer) const
{
    WriteCommon(writer);
    writer.WriteBoolean(m_topDepth);
    writer.WriteString(kFloatColumnTag);
    writer.WriteString(m_unitTemplate);
    writer.WriteFloat(m_default);
}

TColumn* TFloatColumn::Clone(TGridTable* table) const
{
    auto* clone = static_cast<TFloatColumn*>(TColumn::Clone(table));
    clone->m_topDepth = m_topDepth;
    clone->m_unitTemplate = m_unitTemplate;
    clone->m_default = m_default;
    return clone;
}

// ---------------------------------------------------------------------------------------------
// TStringColumn

const TColumnClass* TStringColumn::Class()
{
    static const TColumnClass c{
        "TStringColumn", [](TGridTable* t) -> TColumn* { return new TStringColumn(t); },
        [](TGridTable* t, TReader& r) -> TColumn* { return new TStringColumn(t, r); }};
    return &c;
}

TStringColumn::TStringColumn(TGridTable* table) : TColumn(table) { FillRows(table); }

TStringColumn::TStringColumn(TGridTable* table, TReader& reader) : TColumn(table, reader)
{
    // The default text, then the width in inches (MinWidth multiplies it by pixels per inch).
    m_default = reader.ReadString();
    m_width = reader.ReadFloat();
    FillRows(table);
}

void TStringColumn::InsertRows(TGridTable* table, int firstRow, int count)
{
    CheckInsert(firstRow);
    for (int i = 0; i < count; ++i) m_values.insert(firstRow + i, m_default);
    TColumn::InsertRows(table, firstRow, count);
}

void TStringColumn::DeleteRow(int row)
{
    CheckRow(row);
    m_values.removeAt(row);
    TColumn::DeleteRow(row);
}

QString TStringColumn::GetText(int row) const
{
    CheckRow(row);
    return m_values[row];
}

// Any text is taken as it stands, with no check.
void TStringColumn::SetText(int row, const QString& text)
{
    int first = 0;
    int last = 0;
    StoredRows(row, first, last);
    for (int r = first; r <= last; ++r) {
        m_values[r] = text;
        Changed(r);
    }
}

int TStringColumn::MinWidth(const QFontMetrics& canvas) const
{
    // A width read from a stream may be anything: kept within what a screen can show.
    const long double pixels = Table::ScreenPixelsPerInch() * m_width;
    // 1.5 inches at 96 pixels per inch gives 144 pixels. NaN or infinity gives 0, and anything
    // larger is held to 100000.
    const int width = std::isfinite(pixels) ? static_cast<int>(std::lround(std::clamp(pixels, 0.0L, 100000.0L))) : 0;
    return std::max(TColumn::MinWidth(canvas), width);
}

void TStringColumn::WriteData(TWriter& writer) const
{
    WriteCommon(writer);
    writer.WriteString(m_default);
    writer.WriteFloat(m_width);
}

TColumn* TStringColumn::Clone(TGridTable* table) const
{
    auto* clone = static_cast<TStringColumn*>(TColumn::Clone(table));
    clone->m_default = m_default;
    clone->m_width = m_width;
    return clone;
}

// ---------------------------------------------------------------------------------------------
// TTableColumn

const TColumnClass* TTableColumn::Class()
{
    static const TColumnClass c{
        "TTableColumn", [](TGridTable* t) -> TColumn* { return new TTableColumn(t); },
        [](TGridTable* t, TReader& r) -> TColumn* { return new TTableColumn(t, r); }};
    return &c;
}

TTableColumn::TTableColumn(TGridTable* table) : TColumn(table) { FillRows(table); }

TTableColumn::TTableColumn(TGridTable* table, TReader& reader) : TColumn(table, reader)
{
    // The tagged layout is a list of template identifiers. In an older record, with a choice
    // column first, there is one template per item: with a hardwired button each gets the read
    // position as an index, otherwise the identifiers 1 to ItemCount. With no choice column first,
    // the position becomes one index entry.
    const QString text = reader.ReadString();
    if (text == kFlexColumnTag) {
        reader.ReadListBegin();
        while (!reader.EndOfList()) m_templates.AddIdentifier(reader.ReadInteger());
        reader.ReadListEnd();
    } else {
        // Older record: one position in the list of live tables.
        const int32_t position = reader.ReadInteger();
        auto* first = table && table->ColumnCount() > 0 ? dynamic_cast<TEnumColumn*>(table->GetColumn(0)) : nullptr;
        if (first) {
            for (int k = 1; k <= first->ItemCount(); ++k) {
                if (table->HardwiredButton())
                    m_templates.AddIndex(position);
                else
                    m_templates.AddIdentifier(k);
            }
        } else {
            m_templates.AddIndex(position);
        }
    }
    FillRows(table);
}

// Controls go first, then the row objects from last to first. Each slot is cleared before its
// object is deleted, so nothing reached during the deletion finds a dangling pointer.
TTableColumn::~TTableColumn()
{
    FreeControls();
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        QObject* object = m_rows[i];
        m_rows[i] = nullptr;
        delete object;
    }
}

// item is 1-based. Walks up the owners while they are grid tables, refusing a template equal to
// any owner or to the template an owner was made from. A sub-table made from T whose column names
// T again gets no sub-table.
const TGridTable* TTableColumn::TemplateFor(int item) const
{
    const int index = item - 1;
    if (index < 0 || index >= m_templates.Count()) return nullptr;
    const TGridTable* templateTable = m_templates.GetTable(index);
    if (!templateTable) return nullptr;
    // A template that is this table, or that this table or one of its owners was copied from,
    // would make copies without end.
    for (const QObject* o = m_table; o; o = o->parent()) {
        const auto* owner = qobject_cast<const TGridTable*>(o);
        if (!owner) break;
        if (owner == templateTable || owner->TemplateTable() == templateTable) return nullptr;
    }
    return templateTable;
}

// The column owns the row objects; the old one is deleted unless it is the same object.
void TTableColumn::SetRowObject(int row, QObject* object)
{
    QObject* old = m_rows[row];
    m_rows[row] = object;
    if (old != object) delete old;
}

// The item comes from the first column's choice for this row, or is 1. A usable template gives a
// sub-table numbered row+1. Otherwise InitRowHook makes an object that SetRowHook sets up; it is
// deleted if that raises. Otherwise the row is empty. The caption of the button showing the row is
// then refreshed.
void TTableColumn::InitRow(int row)
{
    if (row < 0 || row >= m_rows.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
    int item = 1;
    if (m_table && m_table->ColumnCount() > 0)
        if (auto* first = dynamic_cast<TEnumColumn*>(m_table->GetColumn(0)); first && row < first->RowCount())
            item = first->GetAsInteger(row);
    if (const TGridTable* templateTable = TemplateFor(item)) {
        TGridTable* sub = TGridTable::CreateFromTemplate(m_table, row + 1, templateTable);
        SetRowObject(row, sub);
        if (OnSubTableMade) OnSubTableMade(row, item, sub);
    } else if (InitRowHook) {
        QObject* object = InitRowHook(row, item);
        try {
            if (SetRowHook) SetRowHook(object, row);
        } catch (...) {
            delete object;
            throw;
        }
        SetRowObject(row, object);
    } else {
        SetRowObject(row, nullptr);
    }
    for (const QPointer<QPushButton>& button : m_buttons)
        if (button && RowTag(button) == row) button->setText(ButtonCaption(row));
}

// A sub-table takes the number row+1, and any other object goes through SetRowHook with its
// 0-based row. After row 2 is deleted, the old row 3 becomes row 2 and its sub-table number 3.
void TTableColumn::Renumber(int fromRow)
{
    for (int i = std::max(0, fromRow); i < m_rows.size(); ++i) {
        if (auto* sub = qobject_cast<TGridTable*>(m_rows[i]))
            sub->SetNumber(i + 1);
        else if (m_rows[i] && SetRowHook)
            SetRowHook(m_rows[i], i);
    }
}

void TTableColumn::InsertRows(TGridTable* table, int firstRow, int count)
{
    CheckInsert(firstRow);
    count = std::max(0, count);
    // Empty slots go in first so that InitRow finds valid indices. If any row fails, every
    // inserted slot is removed and its object deleted, leaving the list as before.
    for (int i = 0; i < count; ++i) m_rows.insert(firstRow + i, nullptr);
    try {
        for (int i = 0; i < count; ++i) InitRow(firstRow + i);
    } catch (...) {
        for (int i = count - 1; i >= 0; --i) delete m_rows.takeAt(firstRow + i);
        throw;
    }
    // Only the rows after the inserted ones need new numbers, since InitRow already numbered the
    // new ones.
    Renumber(firstRow + count);
    TColumn::InsertRows(table, firstRow, count);
}

void TTableColumn::DeleteRow(int row)
{
    CheckRow(row);
    // The row's object is owned, so it is deleted before the rows below it are renumbered.
    delete m_rows.takeAt(row);
    Renumber(row);
    TColumn::DeleteRow(row);
}

TGridTable* TTableColumn::GetAsTable(int row) const
{
    CheckRow(row);
    return qobject_cast<TGridTable*>(m_rows[row]);
}

QObject* TTableColumn::GetObject(int row) const
{
    CheckRow(row);
    return m_rows[row];
}

// True when any sub-table is modified or ChangedHook reports a change for an object row. Empty
// rows are skipped.
bool TTableColumn::IsChanged() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (auto* sub = qobject_cast<TGridTable*>(m_rows[i])) {
            if (sub->IsModified()) return true;
        } else if (m_rows[i] && ChangedHook && ChangedHook(i, m_rows[i])) {
            return true;
        }
    }
    return false;
}

bool TTableColumn::ControlsAllocated() const { return !m_controlParent.isNull(); }

QWidget* TTableColumn::GetControl(int index) const { return Button(index); }

QPushButton* TTableColumn::Button(int index) const
{
    if (index < 0 || index >= m_buttons.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_buttons[index];
}

void TTableColumn::CloseEditors()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (auto* sub = qobject_cast<TGridTable*>(m_rows[i]))
            sub->CloseEditors();
        else if (m_rows[i] && HideHook)
            HideHook(i, m_rows[i]);
    }
}

void TTableColumn::ResetChanged()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (auto* sub = qobject_cast<TGridTable*>(m_rows[i]))
            sub->ResetModified();
        else if (m_rows[i] && ResetChangedHook)
            ResetChangedHook(i, m_rows[i]);
    }
}

int TTableColumn::MinWidth(const QFontMetrics& canvas) const
{
    return std::max(TColumn::MinWidth(canvas), 2 * Table::ScreenPixelsPerInch());
}

void TTableColumn::SetUnits(int unitSystem)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (auto* sub = qobject_cast<TGridTable*>(m_rows[i]))
            sub->SetUnits(unitSystem);
        else if (m_rows[i] && SetUnitsHook)
            SetUnitsHook(i, m_rows[i], unitSystem);
    }
}

void TTableColumn::WriteData(TWriter& writer) const
{
    WriteCommon(writer);
    writer.WriteString(kFlexColumnTag);
    writer.WriteListBegin();
    for (int i = 0; i < m_templates.Count(); ++i) {
        const TGridTable* templateTable = m_templates.GetTable(i);
        // A slot with no template is written as identifier -1.
        writer.WriteInteger(templateTable ? templateTable->Identifier() : -1);
    }
    writer.WriteListEnd();
}

TColumn* TTableColumn::Clone(TGridTable* table) const
{
    auto* clone = static_cast<TTableColumn*>(TColumn::Clone(table));
    clone->m_templates = m_templates;
    return clone;
}

QString TTableColumn::ButtonCaption(int row) const
{
    CheckRow(row);
    QObject* object = m_rows[row];
    QString caption;
    if (auto* sub = qobject_cast<TGridTable*>(object))
        caption = sub->Caption();
    else if (ButtonCaptionHook)
        caption = ButtonCaptionHook(row, object);
    // Row 2 with sub-table caption "Layer" gives "3: Layer".
    return HvlConst::Format("%d: %s", row + 1, caption);
}

void TTableColumn::ButtonClick(int row)
{
    CheckRow(row);
    QObject* object = m_rows[row];
    if (auto* sub = qobject_cast<TGridTable*>(object)) {
        // A sub-table's editor opens modally when this table's editor is itself showing modally.
        const bool modal = m_table && m_table->Editor() && m_table->Editor()->IsShowingModal();
        if (modal)
            sub->ShowEditorModal();
        else
            sub->ShowEditor();
    } else if (ButtonClickHook) {
        ButtonClickHook(row, object);
    }
}

void TTableColumn::CreateControls(QWidget* parent, int firstRow, int count)
{
    if (ControlsAllocated() && parent != m_controlParent)
        throw Exception(QStringLiteral("Attempt to change parent with controls already allocated"));
    if (!parent) throw Exception(QStringLiteral("null parent"));
    // Unlike the choice column, the range is checked: firstRow must be a row, count must be
    // positive and firstRow+count must not pass the last row.
    if (firstRow < 0 || firstRow >= RowCount()) throw Exception(HvlConst::Format("ATopRow %d", firstRow));
    if (count <= 0 || firstRow + count > RowCount()) throw Exception(HvlConst::Format("ACount %d", count));
    // Buttons that went with a freed parent window are forgotten.
    if (!m_controlParent) FreeControls();
    m_buttons.removeIf([](const QPointer<QPushButton>& button) { return button.isNull(); });
    m_controlParent = parent;
    while (m_buttons.size() > count) {
        FreeControl(m_buttons.last());
        m_buttons.removeLast();
    }
    while (m_buttons.size() < count) {
        auto* button = new QPushButton(parent);
        button->hide();
        // The button is the context object, and the row comes from its tag at the time of the
        // click.
        QObject::connect(button, &QPushButton::clicked, button, [this, button] {
            try {
                ButtonClick(RowTag(button));
            } catch (const Exception& e) {
                Table::ShowError(e.message());
            }
        });
        m_buttons.append(button);
    }
    for (int i = 0; i < count; ++i) {
        QPushButton* button = m_buttons[i];
        button->setProperty("row", firstRow + i);
        button->setText(ButtonCaption(firstRow + i));
        // Buttons get their captions and are raised but stay hidden; CreateControls never shows
        // them.
        button->raise();
    }
}

void TTableColumn::FreeControls()
{
    // Clearing the parent first makes ControlsAllocated false before the buttons are freed.
    m_controlParent = nullptr;
    for (QPointer<QPushButton>& button : m_buttons) FreeControl(button);
    m_buttons.clear();
}
