/*
 * Implements a data-entry table made of typed columns, and a list that refers to tables either by
 * their position in the global Table registry or by a stable identifier. Each TGridTable registers
 * itself with Table when built and removes itself when destroyed. AddColumn wires each column's
 * callbacks back to the table, and for table columns it forwards per-row hooks to the table's On*
 * handlers. Rows are added and removed in groups of m_rowGroup across all columns, and a unit
 * switch checks every float value, including those in sub-tables, before it changes any. Editors
 * come from one process-wide factory, and DetachEditor clears the editor callbacks before the
 * editor is deleted.
 */
#include "table/table.h"

#include "table/columntypes.h"
#include "table/unittemplates.h"
#include "util/hvlconst.h"
#include "util/numtext.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// TGridTableList

void TGridTableList::Insert(int position, TIntWrapper item)
{
    // Position may equal the size, which appends; anything beyond that is rejected before the list
    // changes.
    if (position < 0 || position > m_items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(position));
    m_items.insert(position, item);
}

void TGridTableList::Check(int i) const
{
    if (i < 0 || i >= m_items.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

// Flag 0 marks the value as a registry index, read back as it was stored.
void TGridTableList::InsertIndex(int position, int32_t index) { Insert(position, {index, 0}); }

void TGridTableList::InsertTable(int position, const TGridTable* table)
{
    // A null table is stored as index -1, and the qsizetype index is narrowed to int32_t.
    const qsizetype index = table ? Table::TableIndexOf(table) : -1;
    Insert(position, {static_cast<int32_t>(index), 0});
}

// Flag 1 marks an identifier, which is turned into an index or a table each time it is read, so
// the entry follows the table wherever it sits in the registry.
void TGridTableList::InsertIdentifier(int position, int32_t identifier) { Insert(position, {identifier, 1}); }

void TGridTableList::Delete(int i)
{
    Check(i);
    m_items.removeAt(i);
}

int32_t TGridTableList::GetIndex(int i) const
{
    Check(i);
    const TIntWrapper& item = m_items[i];
    // An identifier entry is resolved through Table::TableIndexOfIdentifier, while an index entry
    // is returned unchanged, including -1 for a null table.
    return item.flag == 1 ? static_cast<int32_t>(Table::TableIndexOfIdentifier(item.value)) : item.value;
}

TGridTable* TGridTableList::GetTable(int i) const
{
    Check(i);
    const TIntWrapper& item = m_items[i];
    return item.flag == 1 ? Table::TableByIdentifier(item.value) : Table::TableByIndex(item.value);
}

bool TGridTableList::IsIdentifier(int i) const
{
    Check(i);
    return m_items[i].flag == 1;
}

int32_t TGridTableList::Value(int i) const
{
    Check(i);
    return m_items[i].value;
}

// ---------------------------------------------------------------------------------------------
// TGridTable

namespace {

// The factory is a function-local static, so it is built on first use, whatever the order in which
// static objects are initialised.
TGridTable::TEditorFactory& EditorFactory()
{
    static TGridTable::TEditorFactory factory;
    return factory;
}

}  // namespace

TGridTable::TGridTable(QObject* owner) : QObject(owner)
{
    // A sub-table takes its owner's unit system. A table whose owner is not a TGridTable keeps its
    // default.
    if (auto* ownerTable = qobject_cast<TGridTable*>(owner)) m_unitSystem = ownerTable->UnitSystem();
    // The identifier is taken before the table enters the registry, so lookups by identifier can
    // find it at once.
    m_identifier = Table::TakeIdentifier();
    Table::AddTable(this);
}

TGridTable::~TGridTable()
{
    // An editor never outlives its table: it is closed here, with the editors of the sub-tables.
    CloseEditors();
    // Rows are deleted through each column's DeleteRow before the column list itself is cleared.
    SetRowCount(0);
    m_columns.Clear();
    Table::RemoveTable(this);
}

// Any exception deletes the half-built table and is rethrown, so the caller never gets a partial
// copy. The delete also runs the destructor, which unregisters the table.
TGridTable* TGridTable::CreateFromTemplate(TGridTable* owner, int32_t number, const TGridTable* templateTable)
{
    auto* table = new TGridTable(owner);
    try {
        table->m_caption = templateTable->m_caption;
        table->m_comments = templateTable->m_comments;
        table->m_topLeft = templateTable->m_topLeft;
        // With zero rows, AddColumn adds no rows to the cloned columns. All rows are created
        // together by SetRowCount once every column is present.
        table->m_rowCount = 0;
        // SetMinRows rejects a value of 0 or less unless the table is loading.
        table->SetMinRows(templateTable->MinRows());
        table->m_maxRows = templateTable->m_maxRows;
        table->SetRowGroup(templateTable->m_rowGroup);
        table->m_template = const_cast<TGridTable*>(templateTable);
        for (int i = 0; i < templateTable->ColumnCount(); ++i)
            table->AddColumn(templateTable->GetColumn(i)->Clone(table));
        table->m_number = number;
        table->SetRowCount(table->m_minRows);
        table->NotifyRowsChanged();
    } catch (...) {
        delete table;
        throw;
    }
    return table;
}

// Identifiers are swapped, not duplicated. If this table has 5 and another has 9, SetIdentifier(9)
// gives the other table 5 and maps 5 to it and 9 to this table. If no table has 9, identifier 5 is
// mapped to nullptr. A negative identifier, or the current one, is ignored.
void TGridTable::SetIdentifier(int32_t identifier)
{
    if (identifier < 0 || identifier == m_identifier) return;
    TGridTable* other = Table::TableByIdentifier(identifier);
    if (other) other->m_identifier = m_identifier;
    Table::IndexIdentifier(m_identifier, other);
    m_identifier = identifier;
    Table::IndexIdentifier(identifier, this);
}

void TGridTable::SetMinRows(int32_t minRows)
{
    // While loading, a value of 0 or less is clamped to 1 rather than rejected.
    if (minRows <= 0) {
        if (!m_loading) throw Exception(QStringLiteral("Value must be greater than 0"));
        minRows = 1;
    }
    m_minRows = minRows;
}

void TGridTable::SetHelpPicture(const QImage& picture)
{
    m_helpPicture = picture;
    if (m_editor) m_editor->HelpPictureChanged();
}

void TGridTable::SetNumber(int32_t number)
{
    m_number = number;
    // The editor caption is rebuilt from the caption and the full number prefix, which includes
    // the numbers of the owning tables.
    if (m_editor) m_editor->SetCaption(m_caption + QStringLiteral(" ") + NumberPrefix());
}

// The prefix is built recursively from the owner chain. If the owner has number 2 and sits at the
// top, and this table has number 3, the result is " 2 3". A number of 0 adds nothing, so a
// top-level table with number 0 gives an empty prefix.
QString TGridTable::NumberPrefix() const
{
    QString prefix;
    if (auto* owner = qobject_cast<TGridTable*>(parent())) prefix = owner->NumberPrefix();
    if (m_number != 0) prefix += QStringLiteral(" ") + NumText::IntToStr(m_number);
    return prefix;
}

// Throws without changing anything if some float value would not stay finite after it is
// multiplied by the conversion factor. The message gives the row as 1-based.
void TGridTable::CheckUnits(int unitSystem) const
{
    if (unitSystem == m_unitSystem) return;
    for (int i = 0; i < ColumnCount(); ++i) {
        const TColumn* column = GetColumn(i);
        if (auto* floats = dynamic_cast<const TFloatColumn*>(column)) {
            const long double factor =
                ColumnTypes::UnitConversionFactor(m_unitSystem, unitSystem, floats->UnitTemplate());
            for (int r = 0; r < floats->RowCount(); ++r) {
                if (!std::isfinite(floats->GetAsFloat(r) * factor))
                    throw Exception(QStringLiteral("The units were not switched: the value %1 in row %2 of \"%3\" "
                                                   "is too large for the new units.")
                                        .arg(floats->GetText(r))
                                        .arg(r + 1)
                                        .arg(Caption()));
            }
        } else if (auto* tables = dynamic_cast<const TTableColumn*>(column)) {
            // Sub-tables are checked recursively against the same target, and each returns at once
            // if it already uses that unit system.
            for (int r = 0; r < tables->RowCount(); ++r)
                if (const TGridTable* sub = tables->GetAsTable(r)) sub->CheckUnits(unitSystem);
        }
    }
}

void TGridTable::SetUnits(int unitSystem)
{
    if (unitSystem == m_unitSystem) return;
    // A template without factor or a value that would overflow raises here, before any value
    // has changed.
    CheckUnits(unitSystem);
    // Each column converts its own values. m_unitSystem changes only after every column has
    // converted.
    for (int i = 0; i < ColumnCount(); ++i) GetColumn(i)->SetUnits(unitSystem);
    m_unitSystem = unitSystem;
    NotifyRowsChanged();
}

// The table counts as modified if its own flag is set or any column reports a change.
bool TGridTable::IsModified() const
{
    if (m_modified) return true;
    for (int i = 0; i < ColumnCount(); ++i)
        if (GetColumn(i)->IsChanged()) return true;
    return false;
}

void TGridTable::SetModified(bool modified)
{
    if (modified)
        m_modified = true;
    else
        ResetModified();
}

// Clearing resets the table flag and the change flag of every column. SetModified(true) sets only
// the table flag.
void TGridTable::ResetModified()
{
    m_modified = false;
    for (int i = 0; i < ColumnCount(); ++i) GetColumn(i)->ResetChanged();
}

bool TGridTable::IsValidCell(int column, int row) const
{
    // The row must lie below both the table's row count and the column's own row count, since the
    // two can differ.
    return column >= 0 && column < ColumnCount() && row >= 0 && row < m_rowCount && row < GetColumn(column)->RowCount();
}

// A null column is ignored. The callbacks capture this, so a column must not outlive the table.
// The hooks look up the column's index at call time with ColumnIndexOf, so the index stays correct
// if the column list changes. When a handler is unset, the hooks return an empty caption, false or
// nullptr.
void TGridTable::AddColumn(TColumn* column)
{
    if (!column) return;
    m_columns.Add(column);
    column->OnCellChanged = [this](TColumn* c, int row) { ColumnCellChanged(c, row); };
    column->OnFocusCell = [this](TColumn* c, int row) { ColumnFocusCell(c, row); };
    column->OnGetRowGroup = [this](TColumn*) { return static_cast<int>(m_rowGroup); };
    if (auto* enumColumn = dynamic_cast<TEnumColumn*>(column))
        enumColumn->OnItemsChanged = [this](TColumn* c) { ColumnItemsChanged(c); };
    if (auto* tc = dynamic_cast<TTableColumn*>(column)) {
        tc->ButtonClickHook = [this, tc](int row, QObject* data) {
            if (OnButtonClick) OnButtonClick(this, ColumnIndexOf(tc), row, data);
        };
        tc->ButtonCaptionHook = [this, tc](int row, QObject* data) {
            QString caption;
            if (OnGetButtonCaption) OnGetButtonCaption(this, ColumnIndexOf(tc), row, data, caption);
            return caption;
        };
        tc->ChangedHook = [this, tc](int row, QObject* data) {
            bool changed = false;
            if (OnGetChanged) OnGetChanged(this, ColumnIndexOf(tc), row, data, changed);
            return changed;
        };
        tc->HideHook = [this, tc](int row, QObject* data) {
            if (OnHide) OnHide(this, ColumnIndexOf(tc), row, data);
        };
        tc->InitRowHook = [this, tc](int row, int enumType) {
            QObject* data = nullptr;
            if (OnInitRow) OnInitRow(this, ColumnIndexOf(tc), row, enumType, data);
            return data;
        };
        tc->ResetChangedHook = [this, tc](int row, QObject* data) {
            if (OnResetChanged) OnResetChanged(this, ColumnIndexOf(tc), row, data);
        };
        tc->SetRowHook = [this, tc](QObject* data, int row) {
            if (OnSetRow) OnSetRow(this, ColumnIndexOf(tc), data, row);
        };
        tc->SetUnitsHook = [this, tc](int row, QObject* data, int unitSystem) {
            if (OnSetUnits) OnSetUnits(this, ColumnIndexOf(tc), row, data, unitSystem);
        };
    }
    // Pads the new column to the current row count in chunks of at most m_rowGroup. With 7 rows
    // and a group of 3, it inserts 3, then 3, then 1 row.
    while (column->RowCount() < m_rowCount)
        column->InsertRows(this, column->RowCount(), std::min<int>(m_rowGroup, m_rowCount - column->RowCount()));
    if (m_editor && column->HasControls()) m_editor->ColumnAdded(column);
}

TFloatColumn* TGridTable::AddFloatColumn(const QStringList& captions, const QString& unitTemplate, bool visible)
{
    auto* column = new TFloatColumn(this);
    column->SetCaptions(captions);
    column->SetUnitTemplate(unitTemplate);
    column->SetVisible(visible);
    AddColumn(column);
    return column;
}

TEnumColumn* TGridTable::AddEnumColumn(const QStringList& captions, const QStringList& items)
{
    auto* column = new TEnumColumn(this);
    column->SetCaptions(captions);
    column->SetItems(items);
    AddColumn(column);
    // The first column, if it is an enum column, decides how many template entries each table
    // column holds, so the lists are resized when it arrives.
    if (ColumnCount() == 1) SizeTemplateLists();
    return column;
}

TIntColumn* TGridTable::AddIntColumn(const QStringList& captions, int32_t minimum, int32_t maximum, int32_t defaultValue)
{
    auto* column = new TIntColumn(this);
    column->SetCaptions(captions);
    column->SetMinimum(minimum);
    column->SetMaximum(maximum);
    column->SetDefaultValue(defaultValue);
    AddColumn(column);
    return column;
}

TStringColumn* TGridTable::AddStringColumn(const QStringList& captions, const QString& defaultText)
{
    auto* column = new TStringColumn(this);
    column->SetCaptions(captions);
    column->SetDefaultText(defaultText);
    AddColumn(column);
    return column;
}

// SizeTemplateLists makes one template entry per item of an enum first column, or one entry
// otherwise. Every entry is then replaced by the given identifier. With a 3-item enum first
// column, that gives 3 identifier entries. Existing rows are then initialised from these
// templates.
TTableColumn* TGridTable::AddTableColumn(const QStringList& captions, int32_t templateIdentifier)
{
    auto* column = new TTableColumn(this);
    column->SetCaptions(captions);
    AddColumn(column);
    SizeTemplateLists();
    const int count = column->Templates().Count();
    column->Templates().Clear();
    for (int i = 0; i < count; ++i) column->Templates().AddIdentifier(templateIdentifier);
    for (int row = 0; row < column->RowCount(); ++row) column->InitRow(row);
    return column;
}

int TGridTable::VisibleColumnCount() const
{
    int count = 0;
    for (int i = 0; i < ColumnCount(); ++i)
        if (GetColumn(i)->Visible()) ++count;
    return count;
}

// i is counted down on each visible column, so i=1 returns the second visible one. A negative or
// too-large index falls through to the throw.
TColumn* TGridTable::VisibleColumn(int i) const
{
    if (i >= 0)
        for (int c = 0; c < ColumnCount(); ++c)
            if (GetColumn(c)->Visible() && i-- == 0) return GetColumn(c);
    throw EListError(QStringLiteral("Index out of bounds"));
}

int TGridTable::VisibleIndexOf(const TColumn* column) const
{
    int index = 0;
    for (int c = 0; c < ColumnCount(); ++c) {
        const TColumn* current = GetColumn(c);
        if (!current->Visible()) continue;
        if (current == column) return index;
        ++index;
    }
    return -1;
}

// The header is as tall as the visible column with the most caption lines.
int TGridTable::HeaderLineCount() const
{
    int lines = 0;
    for (int c = 0; c < ColumnCount(); ++c)
        if (GetColumn(c)->Visible()) lines = std::max(lines, GetColumn(c)->CaptionLineCount());
    return lines;
}

namespace {

// A top-depth column needs a float column after it; checked before any column gains rows, so
// that a refused insertion leaves every column as it was.
void CheckTopDepthPairs(const TGridTable& table)
{
    for (int c = 0; c + 1 < table.ColumnCount(); ++c) {
        auto* column = dynamic_cast<TFloatColumn*>(table.GetColumn(c));
        if (column && column->TopDepth() && !dynamic_cast<TFloatColumn*>(table.GetColumn(c + 1)))
            throw Exception(QStringLiteral("If column if a topdepth then the next column must be a float column"));
    }
}

}  // namespace

void TGridTable::SetRowCount(int rowCount)
{
    // A negative count is clamped to 0. The top-depth check runs only when rows are added.
    rowCount = std::max(0, rowCount);
    if (rowCount > m_rowCount) CheckTopDepthPairs(*this);
    m_rowCount = rowCount;
    for (int c = 0; c < ColumnCount(); ++c) {
        TColumn* column = GetColumn(c);
        while (column->RowCount() > rowCount) column->DeleteRow(column->RowCount() - 1);
        while (column->RowCount() < rowCount)
            column->InsertRows(this, column->RowCount(), std::min<int>(m_rowGroup, rowCount - column->RowCount()));
    }
}

// Appends exactly m_rowGroup rows at the end of each column, measured by that column's own row
// count.
void TGridTable::AddRowGroup()
{
    CheckTopDepthPairs(*this);
    m_rowCount += m_rowGroup;
    for (int c = 0; c < ColumnCount(); ++c) GetColumn(c)->InsertRows(this, GetColumn(c)->RowCount(), m_rowGroup);
    NotifyRowsChanged();
}

void TGridTable::InsertRowGroup(int row)
{
    // first is the start of the group that holds row. With a group of 3 and 9 rows, row 7 gives 6
    // and row 10 gives 9, which appends at the end. Row 12 gives 12, which is past the end and
    // throws.
    const int first = m_rowGroup * (row / m_rowGroup);
    if (row < 0 || first > m_rowCount) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
    CheckTopDepthPairs(*this);
    m_rowCount += m_rowGroup;
    for (int c = 0; c < ColumnCount(); ++c) GetColumn(c)->InsertRows(this, first, m_rowGroup);
    NotifyRowsChanged();
}

void TGridTable::DeleteRowGroup(int row)
{
    if (row < 0 || row >= m_rowCount) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
    const int first = m_rowGroup * (row / m_rowGroup);
    // The last group may be short. With a group of 3 and 8 rows, row 7 gives first 6 and count 2,
    // leaving 6 rows.
    const int count = std::min<int>(m_rowGroup, m_rowCount - first);
    m_rowCount -= count;
    for (int c = 0; c < ColumnCount(); ++c) {
        TColumn* column = GetColumn(c);
        // The bound on the column's own row count keeps a shorter column from being asked to
        // delete rows it lacks.
        for (int i = 0; i < count && first < column->RowCount(); ++i) column->DeleteRow(first);
    }
    NotifyRowsChanged();
}

// Resizes each table column's template list to the item count of an enum first column, or to 1.
// New entries are index -1 (no table), and extra entries are removed from the end.
void TGridTable::SizeTemplateLists()
{
    if (ColumnCount() == 0) return;
    auto* first = dynamic_cast<TEnumColumn*>(GetColumn(0));
    const int n = first ? first->ItemCount() : 1;
    for (int c = 0; c < ColumnCount(); ++c) {
        auto* column = dynamic_cast<TTableColumn*>(GetColumn(c));
        if (!column) continue;
        TGridTableList& templates = column->Templates();
        while (templates.Count() < n) templates.AddIndex(-1);
        while (templates.Count() > n) templates.Delete(templates.Count() - 1);
    }
}

TTableColumn* TGridTable::FirstTableColumn() const
{
    for (int c = 0; c < ColumnCount(); ++c)
        if (auto* column = dynamic_cast<TTableColumn*>(GetColumn(c))) return column;
    return nullptr;
}

void TGridTable::ColumnCellChanged(TColumn* column, int row)
{
    const int index = ColumnIndexOf(column);
    // Only a change in an enum first column re-initialises the row in the first table column.
    // Other changes just reach the editor.
    if (index == 0 && dynamic_cast<TEnumColumn*>(column)) {
        // The row's sub-table follows the chosen item.
        if (TTableColumn* tableColumn = FirstTableColumn(); tableColumn && row < tableColumn->RowCount())
            tableColumn->InitRow(row);
    }
    if (EditorCellChanged) EditorCellChanged(index, row);
}

void TGridTable::ColumnFocusCell(TColumn* column, int row)
{
    if (!m_editor) return;
    const int visibleIndex = VisibleIndexOf(column);
    // Grid coordinates are offset by one column and by the header line count. A hidden column has
    // no cell to focus.
    if (visibleIndex >= 0) m_editor->SetCurrentCell(visibleIndex + 1, row + HeaderLineCount());
}

void TGridTable::ColumnItemsChanged(TColumn* column)
{
    if (ColumnIndexOf(column) == 0) SizeTemplateLists();
}

void TGridTable::NotifyRowsChanged()
{
    if (EditorRowsChanged) {
        // The callback is copied before the call, so the running function object survives even if
        // the call clears or replaces EditorRowsChanged, as DetachEditor does.
        const std::function<void()> notify = EditorRowsChanged;
        notify();
    }
}

// Reads a column count, then for each column a type id and that column's data. Columns read before
// a failure stay in the table.
void TGridTable::ReadColumns(TReader& reader)
{
    int32_t count = 0;
    try {
        count = reader.ReadInteger();
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Error reading column count"));
    }
    for (int32_t i = 0; i < count; ++i) {
        TColumn* column = nullptr;
        try {
            const int32_t id = reader.ReadInteger();
            const TColumnClass* columnClass = Table::ColumnClassOf(id);
            if (!columnClass) throw Exception(QStringLiteral("Error Column Class not defined"));
            column = columnClass->CreateFromReader(this, reader);
            AddColumn(column);
        } catch (const Exception& e) {
            if (column) {
                // Once AddColumn has placed the column in m_columns, it is removed through the
                // list. Otherwise it is deleted directly.
                const qsizetype index = m_columns.IndexOf(column);
                if (index >= 0)
                    m_columns.Delete(index);
                else
                    delete column;
            }
            throw Exception(HvlConst::Format("Error occured when creating column %d: %s", i, e.message()));
        }
        // Template lists are resized after each column, so a table column read after an enum first
        // column matches its item count.
        SizeTemplateLists();
    }
    NotifyRowsChanged();
}

void TGridTable::WriteColumns(TWriter& writer) const
{
    // Writes the same layout ReadColumns reads: the count, then a type id and data for each
    // column.
    writer.WriteInteger(ColumnCount());
    for (int c = 0; c < ColumnCount(); ++c) {
        const TColumn* column = GetColumn(c);
        writer.WriteInteger(Table::ColumnTypeId(column->ColumnClass()));
        column->WriteData(writer);
    }
}

void TGridTable::LoadColumns(const QByteArray& data)
{
    TReader reader(data);
    ReadColumns(reader);
}

QByteArray TGridTable::SaveColumns() const
{
    TWriter writer;
    WriteColumns(writer);
    return writer.Data();
}

void TGridTable::SetEditorFactory(TEditorFactory factory) { EditorFactory() = std::move(factory); }

void TGridTable::ShowEditorAs(bool modal)
{
    // A table with no visible columns opens no editor. Otherwise one editor is created and reused,
    // and a factory that returns null leaves the table without one, with no error.
    if (VisibleColumnCount() == 0) return;
    if (!m_editor) {
        if (!EditorFactory()) throw Exception(QStringLiteral("No table editor is available"));
        m_editor = EditorFactory()(this, modal);
        if (!m_editor) return;
    }
    if (modal)
        m_editor->ShowModal();
    else
        m_editor->Show();
}

void TGridTable::ShowEditor() { ShowEditorAs(false); }

void TGridTable::ShowEditorModal() { ShowEditorAs(true); }

void TGridTable::CloseEditors()
{
    // The editor is detached before it is deleted, so its callbacks and m_editor are cleared
    // first. The columns then close the editors they hold.
    if (TTableEditor* editor = m_editor) {
        DetachEditor();
        delete editor;
    }
    for (int c = 0; c < ColumnCount(); ++c) GetColumn(c)->CloseEditors();
}

// Commits depth-first into the sub-tables of table columns and stops at the first refusal.
bool TGridTable::CommitEditors()
{
    if (m_editor && !m_editor->CommitEdit()) return false;
    for (int c = 0; c < ColumnCount(); ++c) {
        if (!dynamic_cast<TTableColumn*>(GetColumn(c))) continue;
        for (int r = 0; r < RowCount(); ++r)
            if (TGridTable* sub = GetColumn(c)->GetAsTable(r); sub && !sub->CommitEditors()) return false;
    }
    return true;
}

void TGridTable::ReopenEditor()
{
    if (!m_editor) return;
    // The old placement is applied to the new editor only if the new one opened and the rectangle
    // is valid.
    const QRect placement = m_editor->Placement();
    CloseEditors();
    ShowEditor();
    if (m_editor && placement.isValid()) m_editor->SetPlacement(placement);
}

void TGridTable::DetachEditor()
{
    // Column controls are freed and both editor callbacks are cleared, so no later change calls
    // into a removed editor.
    for (int c = 0; c < ColumnCount(); ++c) GetColumn(c)->FreeControls();
    EditorRowsChanged = nullptr;
    EditorCellChanged = nullptr;
    m_editor = nullptr;
}
