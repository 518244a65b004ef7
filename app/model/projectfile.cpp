/*
 * Converts a project between its program data and three text files: the project deck, a mass file
 * (.tmm) and a drawing file (.tmt). To save, CheckProject refuses tables that do not fit together,
 * BuildTexts fills derived fields of the data and renders the three files through TLines, and
 * WriteFiles hands the bytes to a SafeWrite file group that commits them through a save record. To
 * read, ReadProject runs ReadBody over a TProjectReader, which walks the deck in the same block
 * order the writer uses (header, foundation, soil, load), then hands the trailing words to TTail
 * for the mass rows and centres. Every number written passes through FormatValue, and derived
 * values are built from that text, so a project read back writes the same bytes again. FilesState
 * and StateOf give hashes that callers can compare with what was last saved.
 */
#include "projectfile.h"

#include "dataunit.h"
#include "projectnames.h"
#include "projecttables.h"
#include "weakzones.h"
#include "util/numtext.h"
#include "util/plainfile.h"
#include "util/safewrite.h"
#include "util/wordread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <memory>

using DataUnit::FormatValue;

namespace {

QString L(const char* text) { return QString::fromLatin1(text); }

// Load frequencies are kept in hertz and go into the deck in radians per second, with this
// factor (not 2 pi) both ways.
constexpr long double kRadiansPerHertz = 6.28L;
QString N(int64_t value) { return NumText::IntToStr(value); }

// ---------------------------------------------------------------------------------------------
// Writer

[[noreturn]] void Refuse(const QString& text) { throw EProjectError(text + L(" The project is not saved.")); }

// Number text of a value the writer puts into a file; a value that is no number stops the save.
QString V(long double x)
{
    // A NaN or infinity anywhere in the output aborts the whole save with EProjectError before any
    // file is written, so no file ever carries a value that is not a number.
    if (!std::isfinite(x)) Refuse(L("The project holds a value that is not a number (") + FormatValue(x) + L(")."));
    return FormatValue(x);
}

// Display text of a cell.
QString T(const TGridTable* table, int column, int row)
{
    // The cell is fetched once; only the column type decides the formatting.
    const TDataPtr cell = table->Cell(column, row);
    // Float columns go through V, so they get the same number text and the same finiteness check
    // as the scalar fields; other columns give their own text unchanged.
    if (dynamic_cast<const TFloatColumn*>(table->GetColumn(column))) return V(cell->GetAsFloat());
    return cell->GetText();
}

// The raw value, not rounded to its written text; used for comparisons with thresholds and
// defaults.
long double F(const TGridTable* table, int column, int row) { return table->Cell(column, row)->GetAsFloat(); }

// The value as the files carry it (FormatValue). Values the writer derives (sums, multiples)
// are made of these, so that a project read back gives the same files: a value computed holds
// more digits than its text.
long double Written(long double x) { return NumText::StrToFloat(V(x)); }
// A cell rounded to the text the files will carry, for sums and multiples that must come out the
// same after a round trip.
long double WrittenCell(const TGridTable* table, int column, int row) { return Written(F(table, column, row)); }

// Lines of one file, joined with CR LF.
class TLines {
public:
    // Appends the text as one line, with no wrapping and no width check.
    void Line(const QString& text) { m_lines << text; }
    // A row of values: one blank between items, a trailing blank when asked; a row too long for
    // one line goes on in the next lines, every line within the line width.
    void Row(const QStringList& items, bool trailingBlank = false)
    {
        // The trailing blank counts toward the width, so even a wrapped line that ends in it stays
        // within kLineWidth.
        const int trail = trailingBlank ? 1 : 0;
        QString line;
        for (const QString& item : items) {
            // A line breaks before an item when its current length, one separating blank, the item
            // and the trailing blank would pass kLineWidth; an item longer than the width still
            // goes on a line of its own, because an empty line never breaks.
            if (!line.isEmpty() && line.size() + 1 + item.size() + trail > ProjectFile::kLineWidth) {
                // Every line a row is split into ends with the trailing blank when one is asked
                // for, not only the last.
                m_lines << (trailingBlank ? line + QLatin1Char(' ') : line);
                line.clear();
            }
            if (!line.isEmpty()) line += QLatin1Char(' ');
            line += item;
        }
        // An empty item list still gives one line: empty, or a single blank.
        m_lines << (trailingBlank ? line + QLatin1Char(' ') : line);
    }
    QByteArray Bytes() const
    {
        QByteArray bytes;
        // Each line, the last included, ends in CR LF; text is UTF-8, so non-Latin title
        // characters take several bytes.
        for (const QString& line : m_lines) bytes += line.toUtf8() + "\r\n";
        return bytes;
    }

private:
    QStringList m_lines;
};

// Display texts of columns first to last inclusive of one row.
QStringList Cells(const TGridTable* table, int row, int first, int last)
{
    QStringList items;
    for (int c = first; c <= last; ++c) items << T(table, c, row);
    return items;
}

// The title on one line: line breaks become blanks.
QString OneLine(QString title)
{
    // CR and LF are replaced separately, so a CR LF pair becomes two blanks.
    return title.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Exact comparisons with the foundation word; a project whose word is none of these three is
// written as a half-space.
bool IsPile(const TProgramData& d) { return d.FoundationWord == L("PILE"); }
bool IsMultilayer(const TProgramData& d) { return d.FoundationWord == L("MULTILAYER"); }
bool IsStratum(const TProgramData& d) { return d.FoundationWord == L("STRATUM"); }

// The rows of the mass table stored with the project: all of them, unless the table is the one
// empty row of a new project.
int32_t MassRows(const TProgramData& d)
{
    // Only a table of exactly one row can count as empty; with any other count every row is
    // stored, even rows of zeros.
    const TGridTable* mass = d.Tables().MassCal;
    if (mass->RowCount() != 1) return mass->RowCount();
    // The single row counts only when some column is non-zero; a new project's one zero row gives
    // 0 rows in the files.
    for (int c = 0; c < mass->ColumnCount(); ++c)
        if (F(mass, c, 0) != 0.0L) return 1;
    return 0;
}

// Whether every row holds what a new row starts with (each column's default).
bool RowsAreEmpty(const TGridTable* table)
{
    // Non-float columns are compared with 0; a table with no rows counts as empty.
    for (int c = 0; c < table->ColumnCount(); ++c) {
        const auto* column = dynamic_cast<const TFloatColumn*>(table->GetColumn(c));
        // Each float column is compared with its own default, so a row whose cells were never
        // touched passes even when a default is not zero.
        const long double empty = column ? column->DefaultValue() : 0.0L;
        for (int r = 0; r < table->RowCount(); ++r)
            if (F(table, c, r) != empty) return false;
    }
    return true;
}

void ScanBattered(TProgramData& d)
{
    // Column 2 holds the batter angle the reader fills. The flag is only raised here: one angle
    // beyond 1e-7 in magnitude sets it, and no angle clears it.
    const TGridTable* piles = d.Tables().Pilecoord;
    for (int r = 0; r < piles->RowCount(); ++r)
        if (std::fabs(F(piles, 2, r)) > 1e-7L) d.Battered = 1;
}

QString PlaneWord(const TGridTable* piles, int row)
{
    // Column 3 value 2 is the YZ plane, any other value XZ; the reader stores 1 for XZ and 2 for
    // YZ.
    return piles->Cell(3, row)->GetAsInteger() == 2 ? L("YZ") : L("XZ");
}

// The four weak values of a soil row: ratio, Poisson's ratio again, twice the damping and the
// weak thickness ratio w (0 where the ratio says the soil is not weakened).
QStringList WeakValues(const TGridTable* t, int row, int ratio, int poisson, int damping, long double w,
                       long double threshold)
{
    // The ratio is compared as stored, not as written, against the caller's threshold.
    const long double r = F(t, ratio, row);
    // Callers take mid(1), since their Cells range already ends with the ratio column; the three
    // values left are those the reader drops. Example: written damping 0.05 gives 0.1; a ratio of
    // 1 against threshold 0.999999 gives w = 0, a ratio of 0.5 gives w.
    return {T(t, ratio, row), T(t, poisson, row), V(2.0L * WrittenCell(t, damping, row)), V(r > threshold ? 0.0L : w)};
}

void WriteMassRows(TLines& out, const TProgramData& d)
{
    const TGridTable* mass = d.Tables().MassCal;
    // Relies on d.MassRowCount having been set by MassRows just before; writes seven values per
    // row, the seven the reader takes back.
    for (int r = 0; r < d.MassRowCount; ++r) out.Row(Cells(mass, r, 0, 6), true);
}

void WriteCentres(TLines& out, const TProgramData& d)
{
    // Three lines of three values in the order the reader's centres array fills them: local centre
    // of gravity, local base centre, global base centre.
    const long double rows[3][3] = {{d.CGLocalX, d.CGLocalY, d.CGLocalZ},
                                    {d.CBLocalX, d.CBLocalY, d.CBLocalZ},
                                    {d.CBGlobalX, d.CBGlobalY, d.CBGlobalZ}};
    for (const auto& row : rows) {
        QString line;
        // Each value is followed by a blank, the last one included.
        for (long double x : row) line += ProjectFile::ExtendedText(x) + QLatin1Char(' ');
        out.Line(line);
    }
}

// Renders the deck and also sets fields of d as it goes (Battered, HalfSpaceWeakZone,
// SideCapWeakZone, MassRowCount); the order of its lines is the order ReadBody expects.
QByteArray ProjectText(TProgramData& d)
{
    const TProjectTables& t = d.Tables();
    TLines out;
    // Only the first line break matters to the reader, which takes the title from the first line;
    // the breaks are blanked here so the title cannot spill onto the next line.
    out.Line(L("TITLE=") + OneLine(d.ProjectTitle));
    if (d.MatrixFlag == 1) out.Line(L("MATRIX"));
    // Unit system 1 is written as 32.2; the reader maps a gravity of 10 or more back to 1 and
    // anything less to 2.
    out.Line(d.UnitSystem == 1 ? L("GRAVITY=32.2") : L("GRAVITY=9.8"));
    out.Line(L("FOUNDATION=") + d.FoundationWord);
    // ShapeCode 0 is a rectangle, any other value a circle; the reader sets 1 for CIRCULAR.
    if (d.ShapeCode == 0)
        out.Line(L("RECTANGULAR=") + V(d.LengthX) + L(",") + V(d.WidthY));
    else
        out.Line(L("CIRCULAR=") + V(d.Radius));
    out.Line(L("MASS "));
    // The seven mass values may wrap; the reader takes them word by word, so a wrapped row reads
    // the same.
    out.Row({V(d.Mass), V(d.Ixx), V(d.Iyy), V(d.Izz), V(d.Ixy), V(d.Ixz), V(d.Iyz)});

    const bool pile = IsPile(d);
    const bool multi = IsMultilayer(d);
    const bool stratum = IsStratum(d);
    if (pile) {
        out.Line(L("LAYERS=") + N(t.PileData->RowCount()));
        // The key word carries the head fixity and its value the pile count; the reader treats any
        // line not starting with FIXED as PINNED.
        out.Line((d.FixedHead == 1 ? L("FIXED=") : L("PINNED=")) + N(t.Pilecoord->RowCount()));
        // Pile rows are numbered from 1; the reader discards the number and takes two values.
        for (int r = 0; r < t.Pilecoord->RowCount(); ++r)
            out.Row(QStringList{N(r + 1)} + Cells(t.Pilecoord, r, 0, 1), true);
    }
    // The element count; the soil layers below the adjacent ones are derived from it when read
    // back.
    if (multi) out.Line(L("LAYER=") + N(t.MultiElement->RowCount()));

    out.Line(L("CONSTANTS "));
    // Ten constants for pile and multi-layer projects, five for a stratum, three for a half-space,
    // the counts ReadBody reads for each.
    if (pile || multi) {
        out.Row({V(d.Xc), V(d.Yc), V(d.Zc), V(d.PileLength), V(d.PileUnitWeight)}, true);
        out.Row({V(d.StaticLoad), V(d.PilePoisson), V(d.PileDamping), V(d.ShearCoefficient), V(d.PileModulus)});
    } else if (stratum) {
        out.Row({V(d.Xc), V(d.Yc), V(d.Zc), V(d.BaseDepth), V(d.BedrockDepth)}, true);
    } else {
        out.Row({V(d.Xc), V(d.Yc), V(d.Zc)}, true);
    }

    // Seven values per element row, numbered from 1.
    if (multi) {
        out.Line(L("ELEMENT"));
        for (int r = 0; r < t.MultiElement->RowCount(); ++r)
            out.Row(QStringList{N(r + 1)} + Cells(t.MultiElement, r, 0, 6));
    }
    if (pile) {
        out.Line(L("ELEMENT"));
        for (int r = 0; r < t.PileData->RowCount(); ++r) out.Row(QStringList{N(r + 1)} + Cells(t.PileData, r, 0, 6));
        // The reader treats a missing FLOATING or END-BEARING line as floating.
        out.Line(d.EndBearing == 0 ? L("FLOATING") : L("END-BEARING"));
        // Must run before the test below, since it can raise Battered from the angles in the
        // table.
        ScanBattered(d);
        if (d.Battered == 1) {
            out.Line(L("BATTERED"));
            for (int r = 0; r < t.Pilecoord->RowCount(); ++r) {
                // The plane word and the angle go on separate lines; the reader takes the first
                // two characters after the pile number as the plane and the first word of the next
                // line as the angle.
                out.Line(N(r + 1) + L(" ") + PlaneWord(t.Pilecoord, r) + L("  "));
                out.Line(T(t.Pilecoord, 2, r) + L(" "));
            }
        }
        // Written only for a set flag; the reader recognises the line by its prefix.
        if (d.Interaction == 1) out.Line(L("INTERACTION "));
    }

    out.Line(L("SOIL "));
    if (stratum) {
        out.Line(L("CONSTANTS "));
    } else if (multi) {
        // WEAK appears only when there are soil rows; the reader accepts the line or its absence.
        if (t.D->RowCount() > 0) out.Line(L("WEAK "));
        out.Line(L("CONSTANTS=") + N(t.D->RowCount()));
        for (int r = 0; r < t.D->RowCount(); ++r)
            out.Row(QStringList{N(r + 1)} + Cells(t.D, r, 0, 4) + WeakValues(t.D, r, 4, 2, 3, 1.0L, 0.99999L).mid(1));
        // CheckProject keeps the soil rows no more than the elements. Example: 5 elements and 2
        // soil rows give 3 rows of the soil column table, numbered 3, 4 and 5.
        const int below = t.MultiElement->RowCount() - t.D->RowCount();
        for (int k = 0; k < below; ++k) out.Row(QStringList{N(t.D->RowCount() + k + 1)} + Cells(t.Multisoil, k, 0, 5));
    } else if (pile) {
        out.Line(L("WEAK"));
        out.Line(L("CONSTANTS"));
        // A pile project always writes WEAK and CONSTANTS with the five soil values and three weak
        // values per layer, the shape the reader requires.
        for (int r = 0; r < t.D->RowCount(); ++r)
            out.Row(QStringList{N(r + 1)} + Cells(t.D, r, 0, 4) + WeakValues(t.D, r, 4, 2, 3, 1.0L, 0.999999L).mid(1));
    } else {
        // Raises the half-space weak flag when any row's column 5 switches on; nothing here lowers
        // it.
        for (int r = 0; r < t.D1->RowCount(); ++r)
            if (WeakZones::SwitchesOn(F(t.D1, 5, r))) d.HalfSpaceWeakZone = 1;
        // With the flag set each row carries six values and three weak ones; without it, five
        // values, matching the two ReadRows calls of the reader.
        if (d.HalfSpaceWeakZone == 1) out.Line(L("WEAK "));
        out.Line(L("CONSTANTS=") + N(t.D1->RowCount()));
        for (int r = 0; r < t.D1->RowCount(); ++r) {
            if (d.HalfSpaceWeakZone == 1)
                out.Row(QStringList{N(r + 1)} + Cells(t.D1, r, 0, 5) + WeakValues(t.D1, r, 5, 3, 4, 0.1L, 0.999999L).mid(1));
            else
                out.Row(QStringList{N(r + 1)} + Cells(t.D1, r, 0, 4));
        }
    }

    // The four tip values of the soil below: a stratum writes them as a plain row after SOIL
    // CONSTANTS, the others prefix the first with BELOW=.
    const QStringList below = {V(d.TipVs), V(d.TipUnitWeight), V(d.TipPoisson), V(d.TipDamping)};
    if (stratum)
        out.Row(below);
    else
        out.Row(QStringList{L("BELOW=") + below.first()} + below.mid(1));

    // The side and cap soil is stored only for pile projects with rows in that table.
    if (pile && t.pilecapsoil->RowCount() > 0) {
        const TGridTable* side = t.pilecapsoil;
        for (int r = 0; r < side->RowCount(); ++r)
            if (WeakZones::SwitchesOn(F(side, 5, r))) d.SideCapWeakZone = 1;
        // The Vs column of the last row decides, when no weak zone is on, whether the side-cap
        // soil is stored at all.
        const long double lastVs = F(side, 1, side->RowCount() - 1);
        // Weak rows carry six values and three weak ones after SIDE-CAP and EMBEDDED; otherwise
        // five values after EMBEDDED alone, and nothing when the last Vs is 1e-5 or less.
        if (d.SideCapWeakZone == 1) {
            out.Line(L("SIDE-CAP"));
            out.Line(L("EMBEDDED"));
            out.Line(N(side->RowCount()) + L(" "));
            for (int r = 0; r < side->RowCount(); ++r)
                out.Row(QStringList{N(r + 1)} + Cells(side, r, 0, 5) + WeakValues(side, r, 5, 3, 4, 0.1L, 0.999999L).mid(1));
        } else if (lastVs > 1e-5L) {
            // Plain side-cap soil: the count on its own line, then five values per row.
            out.Line(L("EMBEDDED"));
            out.Line(N(side->RowCount()) + L(" "));
            for (int r = 0; r < side->RowCount(); ++r) out.Row(QStringList{N(r + 1)} + Cells(side, r, 0, 4));
        }
    }

    out.Line(L("LOAD "));
    // Load code 2 is transient, 3 random, and any other value harmonic.
    out.Line(d.LoadCode == 2 ? L("TRANSIENT ") : d.LoadCode == 3 ? L("RANDOM ") : L("HARMONIC "));
    out.Line(L("CONSTANTS "));
    if (d.LoadCode == 2) {
        // Point count, time step and load count each on their own line, then per load its code and
        // one line per amplitude; the reader takes words, so the line layout only has to keep the
        // order.
        out.Line(N(d.PointCount) + L(" "));
        out.Line(V(d.TimeStep) + L(" "));
        out.Line(N(t.TLoadtype->RowCount()) + L(" "));
        // A load without a table of values writes only its code; CheckProject refuses that unless
        // the point count is 0.
        for (int r = 0; r < t.TLoadtype->RowCount(); ++r) {
            out.Line(N(t.TLoadtype->Cell(0, r)->GetAsInteger()) + L(" "));
            const TGridTable* amplitudes = t.TLoadtype->Cell(1, r)->GetAsTable();
            for (int k = 0; amplitudes && k < amplitudes->RowCount(); ++k) out.Line(T(amplitudes, 0, k) + L(" "));
        }
    } else if (d.LoadCode == 3) {
        // In hertz in the project, in radians per second in the deck, as the harmonic ones.
        out.Line(V(d.RandomFreqMax * kRadiansPerHertz) + L(" "));
        // Example: 10 Hz is written as 62.8, and the reader divides by the same factor to get 10
        // back.
        out.Line(V(d.RandomFreqMin * kRadiansPerHertz) + L(" "));
        out.Line(N(d.PointCount) + L(" "));
        out.Line(V(d.ObservationPeriod) + L(" "));
        // The random loads follow with the same layout as the transient ones.
        out.Line(N(t.Trandom->RowCount()) + L(" "));
        for (int r = 0; r < t.Trandom->RowCount(); ++r) {
            const QString code = N(t.Trandom->Cell(0, r)->GetAsInteger());
            // The code is written twice; the reader reads both and keeps the first.
            out.Line(code + L(" ") + code + L(" "));
            const TGridTable* values = t.Trandom->Cell(1, r)->GetAsTable();
            for (int k = 0; values && k < values->RowCount(); ++k) out.Line(T(values, 0, k) + L(" "));
        }
    } else {
        // Frequencies are converted to radians per second; the reader divides them back.
        out.Line(d.QuadraticFlag == 1 ? L("QUADRATIC ") : L("NONQUADRATIC "));
        out.Row({V(d.FreqMax * kRadiansPerHertz), V(d.FreqMin * kRadiansPerHertz), V(d.FreqStep * kRadiansPerHertz)},
                true);
        out.Row({V(d.Fx), V(d.Fy), V(d.Fz)}, true);
        out.Row({V(d.Mx), V(d.My), V(d.Mz)}, true);
        // LoadPointRef goes through V like a float; the reader requires a whole number in that
        // place.
        QStringList point = {V(d.LoadPointX), V(d.LoadPointY), V(d.LoadPointZ), V(d.LoadPointRef)};
        // With reference 1 the local base centre follows on the same row; the reader ignores words
        // past the fourth and takes the centres from the end of the file.
        if (d.LoadPointRef == 1) point << V(d.CBLocalX) << V(d.CBLocalY) << V(d.CBLocalZ);
        out.Row(point, true);
    }

    out.Line(L("RUN "));
    // Sets the mass row count that WriteMassRows uses right after.
    d.MassRowCount = MassRows(d);
    out.Line(N(d.MassRowCount));
    WriteMassRows(out, d);
    WriteCentres(out, d);
    // The comment lines of the file read, after the data as they were.
    for (const QString& line : d.KeptLines) out.Line(line);
    // Centres are written even with no mass rows, unlike in the mass file.
    return out.Bytes();
}

QByteArray MassText(TProgramData& d)
{
    TLines out;
    // Recomputed from the same table, so it agrees with the deck's RUN block.
    d.MassRowCount = MassRows(d);
    out.Line(N(d.MassRowCount));
    // An empty mass table gives a file holding only the count 0.
    if (d.MassRowCount > 0) {
        WriteMassRows(out, d);
        WriteCentres(out, d);
    }
    return out.Bytes();
}

QByteArray DrawingText(TProgramData& d)
{
    const TProjectTables& t = d.Tables();
    TLines out;
    const bool pile = IsPile(d);
    const bool multi = IsMultilayer(d);
    // The table whose column 0 adds up to the embedment: side-cap soil for piles, elements for
    // multi-layer, the half-space or stratum soil otherwise.
    const TGridTable* layers = pile ? t.pilecapsoil : multi ? t.MultiElement : t.D1;
    d.Embedment = 0;
    // Summed from written values, so reading the files back gives the same sum.
    for (int r = 0; r < layers->RowCount(); ++r) d.Embedment += WrittenCell(layers, 0, r);
    // The width of a rectangle is its width in y, also for a project that was never read from a
    // file.
    d.DrawWidth = d.WidthY;
    // DrawWidth always follows WidthY before it is written.
    if (d.ShapeCode == 0) {
        out.Line(L("RECTANGULAR "));
        // A zero embedment takes 0.15 of the written width; example: width 4 gives 0.6.
        if (d.Embedment < 1e-5L) d.Embedment = 0.15L * Written(d.DrawWidth);
        out.Line(L(" ") + V(d.LengthX) + L(" ") + V(d.DrawWidth) + L(" ") + V(d.Embedment));
    } else {
        out.Line(L("CIRCULAR "));
        if (d.Embedment < 1e-5L) d.Embedment = 0.15L * Written(d.Radius);
        // A circle writes its radius in both size places.
        out.Line(L(" ") + V(d.Radius) + L(" ") + V(d.Radius) + L(" ") + V(d.Embedment));
    }
    if (pile) {
        // Pile count, then pile length, then the same pile rows and element rows the deck holds.
        out.Line(N(t.Pilecoord->RowCount()));
        out.Line(V(d.PileLength) + L(" "));
        for (int r = 0; r < t.Pilecoord->RowCount(); ++r) out.Row(QStringList{N(r + 1)} + Cells(t.Pilecoord, r, 0, 1), true);
        out.Line(L("ELEMENT"));
        out.Line(N(t.PileData->RowCount()));
        for (int r = 0; r < t.PileData->RowCount(); ++r) out.Row(QStringList{N(r + 1)} + Cells(t.PileData, r, 0, 6));
        ScanBattered(d);
        if (d.Battered == 1) {
            out.Line(L("BATTERED"));
            for (int r = 0; r < t.Pilecoord->RowCount(); ++r) {
                // The plane becomes an angle word: 90 for plane 2, 0 otherwise.
                const QString plane = t.Pilecoord->Cell(3, r)->GetAsInteger() == 2 ? L("90") : L("0");
                out.Line(N(r + 1) + L(" ") + plane + L(" ") + T(t.Pilecoord, 2, r) + L(" "));
            }
        }
        out.Line(L("SOIL"));
        out.Line(d.FoundationWord);
        // The layer count, the line count n + 2, one line per layer with its thickness, then two
        // lines for the pile length and one fifth of it.
        const int n = t.pilecapsoil->RowCount();
        out.Line(N(n));
        out.Line(N(n + 2));
        for (int r = 0; r < n; ++r) out.Line(N(r + 1) + L(" ") + T(t.pilecapsoil, 0, r) + L(" "));
        // Example: pile length 10 gives the lines n+1 with 10 and n+2 with 2.
        out.Line(N(n + 1) + L(" ") + V(d.PileLength));
        out.Line(N(n + 2) + L(" ") + V(0.2L * Written(d.PileLength)));
    } else {
        // No piles: the count line is 0.
        out.Line(L(" 0"));
        out.Line(L("SOIL"));
        out.Line(d.FoundationWord);
        if (multi) {
            // Counts the soil rows but prints element thicknesses; CheckProject keeps the soil
            // rows no more than the elements, so every row read exists.
            const int m = t.D->RowCount();
            out.Line(N(m));
            out.Line(N(m + 2));
            for (int r = 0; r < m; ++r) out.Line(N(r + 1) + L(" ") + T(t.MultiElement, 0, r) + L(" "));
            out.Line(N(m + 1) + L(" ") + V(d.PileLength));
            out.Line(N(m + 2) + L(" ") + V(0.2L * Written(d.PileLength)));
        } else {
            // Half-space and stratum projects list their soil layers only when the first has a
            // positive thickness.
            const int n = t.D1->RowCount();
            if (n > 0 && F(t.D1, 0, 0) > 0.0L) {
                out.Line(N(n));
                out.Line(N(n + 2));
                for (int r = 0; r < n; ++r) out.Line(N(r + 1) + L(" ") + T(t.D1, 0, r) + L(" "));
                out.Line(N(n + 1) + L(" ") + V(d.PileLength));
                out.Line(N(n + 2) + L(" ") + V(0.2L * Written(d.PileLength)));
            } else {
                // Otherwise no layers: example with one soil row, the lines " 0", "2", "1 L" and
                // "2 0.2L", L being the pile length.
                out.Line(L(" 0"));
                out.Line(N(n + 1));
                out.Line(N(n) + L(" ") + V(d.PileLength));
                out.Line(N(n + 1) + L(" ") + V(0.2L * Written(d.PileLength)));
            }
        }
    }
    return out.Bytes();
}

// `values` is the template of the loads' tables of values: its row limit bounds the points.
void CheckLoadRows(const TGridTable* loads, const TGridTable* values, int32_t points, const char* what)
{
    // The values template sets the row limit, and with it the bounds of the point count.
    const int32_t limit = TProjectTables::RowLimit(values);
    if (points < 0 || points > limit)
        Refuse(HvlConst::Format("The number of points (%d) must lie between 0 and %d.", points, limit));
    // The load table itself must not exceed its own row limit.
    if (loads->RowCount() > TProjectTables::RowLimit(loads))
        Refuse(HvlConst::Format("The table \"%s\" holds %d rows, more than the %d it may hold.", loads->Caption(),
                                loads->RowCount(), TProjectTables::RowLimit(loads)));
    for (int r = 0; r < loads->RowCount(); ++r) {
        const TGridTable* sub = loads->Cell(1, r)->GetAsTable();
        // A load with no table of values counts as zero values, so it passes only when the point
        // count is 0.
        const int rows = sub ? sub->RowCount() : 0;
        // Example: 100 points and a second load holding 99 values refuses the save, naming load 2.
        if (rows != points)
            Refuse(HvlConst::Format("%s %d holds %d values, but the number of points is %d: every %s must hold "
                                    "exactly as many values as there are points.",
                                    what, r + 1, rows, points, QString::fromLatin1(what).toLower()));
    }
}

// ---------------------------------------------------------------------------------------------
// Reader

QStringList SplitWords(const QString& text)
{
    // Compiled once and shared; splits on runs of blanks and tabs, so empty or blank text gives an
    // empty list.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.trimmed().split(blanks, Qt::SkipEmptyParts);
}

// The project file read line by line and word by word, with the messages of its faults.
class TProjectReader {
public:
    // The word reader is bounded by kMaxFileBytes; a failure to open surfaces as EInOutError,
    // which ReadProject catches around this construction.
    explicit TProjectReader(const QString& path) : m_words(path, ProjectFile::kMaxFileBytes) {}

    [[noreturn]] void Fail(const QString& text) const
    {
        // Every message begins with the line last touched, a carriage return, then the reason;
        // ReadProject adds the file name in front.
        throw EProjectError(HvlConst::Format("Error on Line %d", m_lineNumber) + QChar(13) + text);
    }

    QString Raw()
    {
        // The line number is taken before the read, from the cursor counted from 0, so it names
        // the line being read, counted from 1.
        m_lineNumber = static_cast<int>(m_words.LineCursor()) + 1;
        return m_words.ReadLine();
    }
    QString Trimmed() { return Raw().trimmed(); }

    void Expect(const char* keyword)
    {
        const QString line = Trimmed();
        // The whole trimmed line must equal the keyword; trailing words fail.
        if (line != L(keyword)) Fail(L("\"") + L(keyword) + L("\" was expected but not found."));
    }

    // The text after "KEY=" (blanks allowed around "="), trimmed; none when the line is another.
    static bool KeyValue(const QString& line, const char* key, QString& value)
    {
        // Example: "  RECTANGULAR = 4 , 2 " gives "4 , 2"; a longer key such as "GRAVITYX=" fails
        // because the text after the key does not begin with "=".
        const QString t = line.trimmed();
        const QString k = L(key);
        if (!t.startsWith(k)) return false;
        const QString rest = t.mid(k.size()).trimmed();
        if (!rest.startsWith(QLatin1Char('='))) return false;
        value = rest.mid(1).trimmed();
        return true;
    }

    long double Number(const QString& text) const
    {
        long double v = 0;
        // Any text that does not parse as a number ends the read with the line of the last touch.
        if (!NumText::TryStrToFloat(text, v)) Fail(L("'") + text + L("' is not a valid floating point value"));
        return v;
    }

    // "KEY=count" on the line, with the count checked against the table's rows.
    int32_t Count(const QString& line, const char* key, const TGridTable* table)
    {
        QString value;
        if (!KeyValue(line, key, value)) Fail(L("\"") + L(key) + L("=\" was expected but not found."));
        // The count must be a whole number within the table's row limit.
        return CheckedCount(Whole(value), table);
    }

    int32_t Whole(const QString& text) const
    {
        const long double v = Number(text);
        // "3.0" is taken as 3; "3.5" or a value beyond the 32-bit range is refused.
        if (v != std::trunc(v) || v < -2147483648.0L || v > 2147483647.0L)
            Fail(L("'") + text + L("' is not a valid integer value"));
        return static_cast<int32_t>(v);
    }

    int32_t CheckedCount(int32_t count, const TGridTable* table) const
    {
        // Counts are checked before the table is resized, so a file cannot ask for more rows than
        // the table's limit.
        const int32_t limit = TProjectTables::RowLimit(table);
        if (count < 0 || count > limit)
            Fail(HvlConst::Format("The count %d does not fit the table \"%s\", which holds 0 to %d rows.", count,
                                  table->Caption(), limit));
        return count;
    }

    // The next word as a number; the line of that word becomes the line of a later message.
    long double Float()
    {
        // The line number is updated after the word, from the cursor where the read stopped.
        const long double v = m_words.ReadFloat();
        m_lineNumber = static_cast<int>(m_words.LineCursor()) + 1;
        return v;
    }
    int32_t Integer()
    {
        const int32_t v = m_words.ReadInteger();
        m_lineNumber = static_cast<int>(m_words.LineCursor()) + 1;
        return v;
    }
    // Moves to the start of the line after the last word read.
    void SkipRest() { Raw(); }

    // The words of every line that is left, up to a "$" comment line, with their line numbers;
    // that line and all after it, as they are, in `kept`.
    void TakeRest(QStringList& words, QList<int>& lines, QStringList& kept)
    {
        // Words are gathered line by line, each with its line number for TTail's messages.
        while (!m_words.Eof()) {
            const QString raw = Raw();
            const QString line = raw.trimmed();
            // The first line whose trimmed text begins with "$" ends the words; it and every line
            // after are kept untrimmed.
            if (line.startsWith(QLatin1Char('$'))) {
                kept << raw;
                while (!m_words.Eof()) kept << Raw();
                break;
            }
            // A line of blanks adds no words.
            for (const QString& word : SplitWords(line)) {
                words << word;
                lines << m_lineNumber;
            }
        }
    }

    // The number of the file's last line (where a file cut short ends).
    int LastLine() const { return static_cast<int>(m_words.LineCount()); }

private:
    // Reads words and lines from the one file; the cursor it keeps is shared by the line and word
    // reads.
    TWordReader m_words;
    // The 1-based line of the last read, used by Fail.
    int m_lineNumber = 0;
};

}  // namespace

namespace ProjectFile {

// Replaces the last extension of the file name only; the folder part is kept as given.
QString ChangeFileExt(const QString& path, const QString& ext)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A name whose only dot is its first character keeps it and gets the extension appended, as
    // does a name with no dot.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Example: "/p/job.v2.txt" with ".tmm" gives "/p/job.v2.tmm"; "/p/job" gives "/p/job.tmm".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = path.left(path.size() - name.size());
    return folder + base + ext;
}

QString ExtendedText(long double x)
{
    constexpr int kDigits = DataUnit::kValueDigits;
    // Zero and non-finite values give a fixed all-zero text with exponent +0000.
    if (!std::isfinite(x) || x == 0.0L) return L(" 0.") + QString(kDigits - 1, QLatin1Char('0')) + L("E+0000");
    // The value the other numbers of the files give (FormatValue), in 17 digits: the digits and
    // the exponent of the general text.
    QString text = NumText::FloatToStrGeneral(std::fabs(NumText::StrToFloat(FormatValue(x))), kDigits);
    // The general text may carry its own exponent after "E", which is split off and added to.
    int exponent = 0;
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    // Example: "1.5E-10" leaves text "1.5" and exponent -10.
    if (e >= 0) {
        exponent = NumText::StrToInt(text.mid(e + 1));
        text = text.left(e);
    }
    // text is now d[.ddd] or 0.000ddd or ddd.dd: one digit before the point.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // The text is split at the point into its integer and fraction parts.
    QString intPart = point < 0 ? text : text.left(point);
    QString fracPart = point < 0 ? QString() : text.mid(point + 1);
    QString digits;
    // A value below 1: leading zeros of the fraction shift the exponent. Example: "0.00123" has
    // two, giving digits "123" and exponent -3.
    if (intPart == L("0")) {
        qsizetype lead = 0;
        while (lead < fracPart.size() && fracPart[lead] == QLatin1Char('0')) ++lead;
        digits = fracPart.mid(lead);
        // One more than the zeros skipped, since the first significant digit goes before the
        // point.
        exponent += -static_cast<int>(lead) - 1;
    } else {
        digits = intPart + fracPart;
        // Example: "123.5" gives digits "1235" and exponent 2.
        exponent += static_cast<int>(intPart.size()) - 1;
    }
    // Padded with zeros, or cut, to exactly kValueDigits digits.
    digits = digits.leftJustified(kDigits, QLatin1Char('0'), true);
    // The exponent is unsigned here and padded to four digits; its sign is added below.
    QString exp = N(std::abs(exponent)).rightJustified(4, QLatin1Char('0'));
    // A leading blank stands for a positive sign; example: 123.5 becomes " 1.235…E+0002" with
    // zeros to full width.
    return (x < 0 ? L("-") : L(" ")) + digits.left(1) + L(".") + digits.mid(1) + L("E") +
           (exponent < 0 ? L("-") : L("+")) + exp;
}

QString TitleAsRead(const QString& title)
{
    // The width is counted in UTF-8 bytes, not characters, so titles in non-Latin script reach it
    // sooner.
    QByteArray bytes = OneLine(title).toUtf8();
    if (bytes.size() <= kTitleWidth) return OneLine(title);
    // Cutting at a byte count can split a multi-byte character.
    bytes.truncate(kTitleWidth);
    // A character cut in the middle of its bytes is dropped.
    QString kept = QString::fromUtf8(bytes);
    while (!kept.isEmpty() && kept.back() == QChar::ReplacementCharacter) kept.chop(1);
    // What the analysis will show of the title after its cut.
    return kept;
}

QString TitleNotice(const QString& title)
{
    // Empty when the title fits, so callers can test for an empty notice.
    if (OneLine(title).toUtf8().size() <= kTitleWidth) return QString();
    return HvlConst::Format("The title is longer than the %d characters the analysis reads: the report will show "
                            "the title as \"%s\".",
                            kTitleWidth, TitleAsRead(title));
}

void CheckProject(const TProgramData& d)
{
    const TProjectTables& t = d.Tables();
    // The reader sets the soil rows of a pile project to the pile layer count, so any other count
    // could not be read back.
    if (IsPile(d) && t.D->RowCount() != t.PileData->RowCount())
        Refuse(HvlConst::Format("The soil table holds %d layers and the pile data table %d: a pile project needs "
                                "one soil layer for each pile layer.",
                                t.D->RowCount(), t.PileData->RowCount()));
    if (IsMultilayer(d)) {
        const int adjacent = t.D->RowCount();
        const int layers = t.MultiElement->RowCount();
        // More soil rows than elements would leave a negative count of layers below.
        if (adjacent > layers)
            Refuse(HvlConst::Format("The soil table holds %d layers, more than the %d layers of the multi-layer "
                                    "foundation.",
                                    adjacent, layers));
        // Example: 6 elements and 4 soil rows leave 2 layers below, which the soil column table
        // must hold exactly.
        const int below = layers - adjacent;
        // With no layers below, the table may keep only its minimum rows, all at their defaults,
        // since none of it is written.
        const bool fits = below > 0 ? t.Multisoil->RowCount() == below
                                    : t.Multisoil->RowCount() <= t.Multisoil->MinRows() && RowsAreEmpty(t.Multisoil);
        if (!fits)
            Refuse(HvlConst::Format("The soil column table holds %d layers, but the multi-layer foundation has %d "
                                    "layers below the %d soil layers.",
                                    t.Multisoil->RowCount(), below, adjacent));
    }
    // Only the active load type is checked; the tables of the other types are not written.
    if (d.LoadCode == 2) CheckLoadRows(t.TLoadtype, t.Dtransient, d.PointCount, "Transient load");
    if (d.LoadCode == 3) CheckLoadRows(t.Trandom, t.Tspectrum, d.PointCount, "Random spectrum");
}

TProjectTexts BuildTexts(TProgramData& d)
{
    // A zero length of pile or shaft takes the drawing default before any file is written, so
    // that the project file carries the same length as the drawing file.
    if (d.PileLength < 1e-5L) d.PileLength = (d.ShapeCode == 0 ? 2.0L * Written(d.LengthX) : 3.0L * Written(d.Radius));
    TProjectTexts texts;
    // The deck is rendered first: it sets MassRowCount and the battered and weak flags before the
    // other two files.
    texts.Project = ProjectText(d);
    // File names are set before their texts, from the project's file name.
    d.MassFileName = ChangeFileExt(d.FileName, L(".tmm"));
    texts.Mass = MassText(d);
    d.DrawingFileName = ChangeFileExt(d.FileName, L(".tmt"));
    texts.Drawing = DrawingText(d);
    return texts;
}


}  // namespace ProjectFile

namespace {

// TTail throws this exact text when the words run out, and ReadProject matches on it to add the
// file's last line.
const char* const kIncomplete = "This file either invalid or incomplete.";

// Words taken from the tail of the file, one after another.
class TTail {
public:
    TTail(QStringList words, QList<int> lines) : m_words(std::move(words)), m_lines(std::move(lines))
    {
    }
    // Words not yet taken.
    qsizetype Left() const { return m_words.size() - m_next; }
    QString Word()
    {
        // Running out of words is not tied to one line, so the message carries none here;
        // ReadProject adds the last line of the file.
        if (m_next >= m_words.size()) throw EInOutError(QString::fromLatin1(kIncomplete));
        return m_words[m_next++];
    }
    long double Float()
    {
        const QString word = Word();
        long double v = 0;
        if (!NumText::TryStrToFloat(word, v)) Fail("A floating point number was expected but not found.");
        return v;
    }
    int32_t Integer()
    {
        const QString word = Word();
        long double v = 0;
        // As in TProjectReader::Whole, a whole-valued float such as "4.0" is taken as an integer.
        if (!NumText::TryStrToFloat(word, v) || v != std::trunc(v) || v < -2147483648.0L || v > 2147483647.0L)
            Fail("An integer was expected but not found.");
        return static_cast<int32_t>(v);
    }
    // The line of the word taken last; 0 before any word.
    int Line() const { return m_next > 0 ? m_lines[m_next - 1] : 0; }

private:
    [[noreturn]] void Fail(const char* reason) const
    {
        throw EInOutError(HvlConst::Format("Error on Line %d", Line()) + QChar(13) + QString::fromLatin1(reason));
    }
    QStringList m_words;
    QList<int> m_lines;
    qsizetype m_next = 0;
};

void SetRows(TGridTable* table, int32_t rows) { table->SetRowCount(rows); }

// Reads across lines, so a row that TLines::Row wrapped reads the same.
void ReadRow(TProjectReader& in, TGridTable* table, int row, int first, int count, int dropped)
{
    // Fills count columns starting at first.
    for (int c = first; c < first + count; ++c) table->Cell(c, row)->SetAsFloat(in.Float());
    // Values the writer derives, such as the weak values, are read only to be passed over.
    for (int i = 0; i < dropped; ++i) in.Float();
    // Leaves the line where the last value was read, skipping any words after it on that line.
    in.SkipRest();
}

// Rows of a table: the row number (not used), `count` values into the columns from `first`, and
// `dropped` values read and left.
void ReadRows(TProjectReader& in, TGridTable* table, int first, int count, int dropped)
{
    // The table must already be sized; rows read equal its row count.
    for (int r = 0; r < table->RowCount(); ++r) {
        // The written row number is read and not checked.
        in.Integer();
        ReadRow(in, table, r, first, count, dropped);
    }
}

void ReadLoadRows(TProjectReader& in, TGridTable* loads, int32_t points, bool twoCodes)
{
    // Each load starts with its code word; values follow word by word, wherever the line breaks
    // are.
    for (int r = 0; r < loads->RowCount(); ++r) {
        const int32_t code = in.Integer();
        // A code the column refuses becomes a line-numbered message rather than a bare exception.
        try {
            loads->Cell(0, r)->SetAsInteger(code);
        } catch (const Exception& e) {
            in.Fail(e.message());
        }
        // Random loads carry the code twice; the second is read and dropped.
        if (twoCodes) in.Integer();
        TGridTable* values = loads->Cell(1, r)->GetAsTable();
        if (!values) in.Fail(QStringLiteral("The row has no table of values."));
        // Each load's values table takes exactly the point count, already checked against its
        // limit by the caller.
        values->SetRowCount(points);
        for (int k = 0; k < points; ++k) values->Cell(0, k)->SetAsFloat(in.Float());
    }
    // Only after the last value, so the next read starts on the line after it.
    in.SkipRest();
}

// Fills d and its tables from the deck in the writer's block order; any departure ends with a
// message naming the line.
void ReadBody(TProjectReader& in, TProgramData& d)
{
    TProjectTables& t = d.Tables();

    // Header.
    QString line = in.Raw();
    {
        // The trimmed first line must begin with TITLE and, after blanks, "=".
        const QString lead = line.trimmed();
        // The text after the five letters of TITLE, whose first character must be "=".
        QString rest = lead.mid(5).trimmed();
        if (!lead.startsWith(L("TITLE")) || !rest.startsWith(QLatin1Char('=')))
            throw EProjectError(L("The file is not a TREMEX project file: its first line does not begin with "
                                  "\"TITLE=\"."));
        // The title is cut from the untrimmed line, after its first "=", at most 248 characters
        // long.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // As the title will be written again: a line break in it (a lone carriage return) is a blank.
        d.ProjectTitle = OneLine(line.mid(eq + 1, 248));
    }
    line = in.Trimmed();
    // The optional MATRIX line; when absent the line already read must be GRAVITY.
    d.MatrixFlag = line == L("MATRIX") ? 1 : 0;
    if (d.MatrixFlag == 1) line = in.Trimmed();
    QString value;
    if (!TProjectReader::KeyValue(line, "GRAVITY", value)) in.Fail(L("\"GRAVITY=\" was expected but not found."));
    // Only the gravity's size matters: 10 or more is unit system 1, less is 2.
    d.SetUnits(in.Number(value) >= 10.0L ? 1 : 2);

    line = in.Trimmed();
    // The word must match one of the four exactly, case included.
    if (!TProjectReader::KeyValue(line, "FOUNDATION", value) ||
        !QStringList({L("HALF-SPACE"), L("PILE"), L("STRATUM"), L("MULTILAYER")}).contains(value))
        in.Fail(L("\"FOUNDATION=\" and one of HALF-SPACE, PILE, STRATUM or MULTILAYER was expected but not found."));
    d.FoundationWord = value;
    const bool pile = IsPile(d);
    const bool multi = IsMultilayer(d);
    const bool stratum = IsStratum(d);

    line = in.Trimmed();
    // CIRCULAR gives ShapeCode 1; RECTANGULAR gives 0 and needs a comma.
    if (TProjectReader::KeyValue(line, "CIRCULAR", value)) {
        d.Radius = in.Number(value);
        d.ShapeCode = 1;
    } else if (TProjectReader::KeyValue(line, "RECTANGULAR", value)) {
        d.ShapeCode = 0;
        // The code takes comma as a position counted from 1, a value past the end meaning none:
        // with "4,2" and comma 2, left(1) is "4" and mid(2) is "2".
        const int32_t comma = DataUnit::FindComma(value);
        if (comma > value.size()) in.Fail(L("The length and the width of the rectangle were expected but not found."));
        d.LengthX = in.Number(value.left(comma - 1).trimmed());
        d.WidthY = in.Number(value.mid(comma).trimmed());
        d.DrawWidth = d.WidthY;
    } else {
        in.Fail(L("\"CIRCULAR=\" or \"RECTANGULAR=\" was expected but not found."));
    }

    in.Expect("MASS");
    // Seven values word by word, even if they wrap, then the rest of their last line is skipped.
    for (long double* v : {&d.Mass, &d.Ixx, &d.Iyy, &d.Izz, &d.Ixy, &d.Ixz, &d.Iyz}) *v = in.Float();
    in.SkipRest();

    // Foundation block.
    if (pile) {
        // The LAYERS count sizes the pile layers; later the soil table takes the same count.
        SetRows(t.PileData, in.Count(in.Trimmed(), "LAYERS", t.PileData));
        d.FoundationCode = 2;
        line = in.Trimmed();
        int32_t piles = 0;
        // Any line not starting with FIXED is read as PINNED, so a wrong key fails in Count.
        if (line.startsWith(L("FIXED"))) {
            d.FixedHead = 1;
            piles = in.Count(line, "FIXED", t.Pilecoord);
        } else {
            d.FixedHead = 0;
            piles = in.Count(line, "PINNED", t.Pilecoord);
        }
        SetRows(t.Pilecoord, piles);
        ReadRows(in, t.Pilecoord, 0, 2, 0);
    }
    if (multi) {
        // FoundationCode follows the word: pile 2, multi-layer 4, stratum 3, half-space 1.
        SetRows(t.MultiElement, in.Count(in.Trimmed(), "LAYER", t.MultiElement));
        d.FoundationCode = 4;
    }
    // The constant counts per foundation mirror those the writer uses.
    in.Expect("CONSTANTS");
    if (pile || multi) {
        for (long double* v : {&d.Xc, &d.Yc, &d.Zc, &d.PileLength, &d.PileUnitWeight, &d.StaticLoad, &d.PilePoisson,
                               &d.PileDamping, &d.ShearCoefficient, &d.PileModulus})
            *v = in.Float();
    } else if (stratum) {
        for (long double* v : {&d.Xc, &d.Yc, &d.Zc, &d.BaseDepth, &d.BedrockDepth}) *v = in.Float();
        d.FoundationCode = 3;
    } else {
        for (long double* v : {&d.Xc, &d.Yc, &d.Zc}) *v = in.Float();
        d.FoundationCode = 1;
    }
    in.SkipRest();
    // Seven values per element row, into the pile or the multi-layer table.
    if (pile || multi) {
        in.Expect("ELEMENT");
        ReadRows(in, pile ? t.PileData : t.MultiElement, 0, 7, 0);
    }

    // Soil block.
    if (pile) {
        line = in.Trimmed();
        // Only END-BEARING sets the flag; a missing line leaves the pile floating.
        d.EndBearing = line == L("END-BEARING") ? 1 : 0;
        if (line == L("FLOATING") || line == L("END-BEARING")) line = in.Trimmed();
        // BATTERED must be followed by one plane line and one angle line per pile.
        if (line == L("BATTERED")) {
            d.Battered = 1;
            for (int r = 0; r < t.Pilecoord->RowCount(); ++r) {
                // The pile number, then the plane word, with or without a blank between them.
                const QString planeLine = in.Trimmed();
                // Skips the leading digits of the pile number; "3XZ" and "3 XZ" both work.
                qsizetype i = 0;
                while (i < planeLine.size() && planeLine[i].isDigit()) ++i;
                if (i == 0) in.Fail(L("A pile number and a batter plane were expected but not found."));
                // Only two characters are compared; an unknown plane leaves column 3 as it was.
                const QString plane = planeLine.mid(i).trimmed().left(2);
                if (plane == L("XZ"))
                    t.Pilecoord->Cell(3, r)->SetAsInteger(1);
                else if (plane == L("YZ"))
                    t.Pilecoord->Cell(3, r)->SetAsInteger(2);
                // The angle is the first word of the next raw line.
                const QStringList angle = SplitWords(in.Raw());
                if (angle.isEmpty()) in.Fail(L("A batter angle was expected but not found."));
                t.Pilecoord->Cell(2, r)->SetAsFloat(in.Number(angle.first()));
            }
            line = in.Trimmed();
        }
        // INTERACTION is recognised by prefix and then consumed.
        d.Interaction = line.startsWith(L("INTERACTION")) ? 1 : 0;
        if (d.Interaction == 1) line = in.Trimmed();
        if (line != L("SOIL")) in.Fail(L("\"SOIL\" was expected but not found."));
        // One soil layer per pile layer.
        SetRows(t.D, in.CheckedCount(t.PileData->RowCount(), t.D));
        // The soil rows always carry five values and three weak ones to drop.
        in.Expect("WEAK");
        in.Expect("CONSTANTS");
        ReadRows(in, t.D, 0, 5, 3);
    } else if (multi) {
        in.Expect("SOIL");
        line = in.Trimmed();
        // WEAK is optional here, as the writer omits it with no soil rows.
        if (line == L("WEAK")) line = in.Trimmed();
        SetRows(t.D, in.Count(line, "CONSTANTS", t.D));
        // Layers below are elements less soil rows, never below 0.
        SetRows(t.Multisoil, std::max(0, t.MultiElement->RowCount() - t.D->RowCount()));
        // Adjacent soil first, then the layers below, as the writer wrote them.
        ReadRows(in, t.D, 0, 5, 3);
        ReadRows(in, t.Multisoil, 0, 6, 0);
    } else if (!stratum) {
        in.Expect("SOIL");
        line = in.Trimmed();
        // The weak line decides whether rows carry six values and three weak ones or five.
        d.HalfSpaceWeakZone = line == L("WEAK") ? 1 : 0;
        if (d.HalfSpaceWeakZone == 1) line = in.Trimmed();
        SetRows(t.D1, in.Count(line, "CONSTANTS", t.D1));
        if (d.HalfSpaceWeakZone == 1)
            ReadRows(in, t.D1, 0, 6, 3);
        else
            ReadRows(in, t.D1, 0, 5, 0);
    }
    // A stratum has no BELOW key: SOIL, CONSTANTS, then the four tip values.
    if (stratum) {
        in.Expect("SOIL");
        in.Expect("CONSTANTS");
        for (long double* v : {&d.TipVs, &d.TipUnitWeight, &d.TipPoisson, &d.TipDamping}) *v = in.Float();
        in.SkipRest();
    } else {
        // The four tip values of the soil below start after BELOW=.
        if (!TProjectReader::KeyValue(in.Trimmed(), "BELOW", value)) in.Fail(L("\"BELOW=\" was expected but not found."));
        // The values found on the BELOW line itself; those missing are taken from the lines after.
        const QStringList below = SplitWords(value);
        if (below.isEmpty()) in.Fail(L("Four values of the soil below were expected but not found."));
        // Example: "BELOW=200 18" gives the first two values, then two more words from the next
        // line.
        long double* fields[4] = {&d.TipVs, &d.TipUnitWeight, &d.TipPoisson, &d.TipDamping};
        // Values too long for one line go on in the next.
        for (int i = 0; i < 4; ++i) *fields[i] = i < below.size() ? in.Number(below[i]) : in.Float();
        // With four or more words on the BELOW line it is already consumed, and words past the
        // fourth are dropped.
        if (below.size() < 4) in.SkipRest();
    }

    line = in.Trimmed();
    // The side-cap block is optional and looked for only in pile projects.
    if (pile && (line.startsWith(L("SIDE-CAP")) || line.startsWith(L("EMBEDDED")))) {
        const bool weak = line.startsWith(L("SIDE-CAP"));
        if (weak) {
            d.SideCapWeakZone = 1;
            if (!in.Trimmed().startsWith(L("EMBEDDED"))) in.Fail(L("\"EMBEDDED\" was expected but not found."));
        }
        // The count stands alone on its line; the rest of that line is skipped.
        SetRows(t.pilecapsoil, in.CheckedCount(in.Integer(), t.pilecapsoil));
        in.SkipRest();
        // Weak rows: six values and three dropped; plain rows: five.
        ReadRows(in, t.pilecapsoil, 0, weak ? 6 : 5, weak ? 3 : 0);
        line = in.Trimmed();
    }
    // After the soil blocks the line must be exactly LOAD.
    if (line != L("LOAD")) in.Fail(L("\"LOAD\" was expected but not found."));

    // Load block.
    d.LoadWord = in.Raw();
    // The raw load line is kept in d; its trimmed prefix selects the branch.
    const QString word = d.LoadWord.trimmed();
    in.Expect("CONSTANTS");
    // The point count is checked against the values template before the load table is sized.
    if (word.startsWith(L("TRANSIENT"))) {
        d.LoadCode = 2;
        // Count limits come from the same tables CheckLoadRows uses, so a file that reads also
        // saves.
        d.PointCount = in.CheckedCount(in.Integer(), t.Dtransient);
        d.TimeStep = in.Float();
        d.LoadTypeCount = in.CheckedCount(in.Integer(), t.TLoadtype);
        SetRows(t.TLoadtype, d.LoadTypeCount);
        // The values of each load are sized to the point count read above.
        ReadLoadRows(in, t.TLoadtype, d.PointCount, false);
        in.Expect("RUN");
    } else if (word.startsWith(L("RANDOM"))) {
        d.LoadCode = 3;
        // Frequencies come back to hertz with the same factor the writer used.
        d.RandomFreqMax = in.Float() / kRadiansPerHertz;
        d.RandomFreqMin = in.Float() / kRadiansPerHertz;
        d.PointCount = in.CheckedCount(in.Integer(), t.Tspectrum);
        d.ObservationPeriod = in.Float();
        d.LoadTypeCount = in.CheckedCount(in.Integer(), t.Trandom);
        SetRows(t.Trandom, d.LoadTypeCount);
        // Random loads carry two code words.
        ReadLoadRows(in, t.Trandom, d.PointCount, true);
        in.Expect("RUN");
    } else if (word.startsWith(L("HARMONIC"))) {
        d.LoadCode = 1;
        line = in.Trimmed();
        if (line != L("QUADRATIC") && line != L("NONQUADRATIC"))
            in.Fail(L("\"QUADRATIC\" or \"NONQUADRATIC\" was expected but not found."));
        d.QuadraticFlag = line == L("QUADRATIC") ? 1 : 0;
        // Three frequencies, then six load components, word by word.
        for (long double* v : {&d.FreqMax, &d.FreqMin, &d.FreqStep}) *v = in.Float() / kRadiansPerHertz;
        for (long double* v : {&d.Fx, &d.Fy, &d.Fz, &d.Mx, &d.My, &d.Mz}) *v = in.Float();
        in.SkipRest();
        // The point of application: every word up to the RUN line (a long row goes on in the
        // next line); the centre of base that may follow is read from the end of the file.
        d.LoadPointX = d.LoadPointY = d.LoadPointZ = 0;
        // Point reference 0 unless a fourth word is present.
        d.LoadPointRef = 0;
        QStringList point;
        // Everything up to the RUN line is the point; the loop ends only at a line that is exactly
        // RUN.
        for (line = in.Trimmed(); line != L("RUN"); line = in.Trimmed()) point << SplitWords(line);
        // No words means the point stays at 0,0,0 with reference 0.
        if (!point.isEmpty()) {
            // Fewer than three words cannot give a point.
            if (point.size() < 3) in.Fail(L("The point of application of the load was expected but not found."));
            d.LoadPointX = in.Number(point[0]);
            d.LoadPointY = in.Number(point[1]);
            d.LoadPointZ = in.Number(point[2]);
            // The fourth word must be whole; any after it are the base centre the writer adds and
            // are ignored here.
            if (point.size() > 3) d.LoadPointRef = in.Whole(point[3]);
        }
    } else {
        in.Fail(L("\"HARMONIC\", \"TRANSIENT\" or \"RANDOM\" was expected but not found."));
    }

    // Mass components and the computed centres, to the end of the file.
    d.MassRowCount = 0;
    // Words and their lines for TTail, gathered to the first "$" line.
    QStringList words;
    QList<int> lines;
    d.KeptLines.clear();
    // KeptLines is cleared first, so it holds only this file's lines.
    in.TakeRest(words, lines, d.KeptLines);
    TTail tail(words, lines);
    // An empty tail leaves the mass count 0 and the centres as they were.
    if (tail.Left() > 0) {
        const int32_t rows = tail.Integer();
        // A count beyond the table's limit is refused with the line of the count word.
        if (rows < 0 || rows > TProjectTables::RowLimit(t.MassCal))
            throw EProjectError(HvlConst::Format("Error on Line %d", tail.Line()) + QChar(13) +
                                HvlConst::Format("The count %d does not fit the table \"%s\", which holds 0 to %d "
                                                 "rows.",
                                                 rows, t.MassCal->Caption(), TProjectTables::RowLimit(t.MassCal)));
        d.MassRowCount = rows;
        SetRows(t.MassCal, rows);
        // Seven values per mass row.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 7; ++c) t.MassCal->Cell(c, r)->SetAsFloat(tail.Float());
        // The centres follow also when no mass component is stored.
        long double* centres[3][3] = {{&d.CGLocalX, &d.CGLocalY, &d.CGLocalZ},
                                      {&d.CBLocalX, &d.CBLocalY, &d.CBLocalZ},
                                      {&d.CBGlobalX, &d.CBGlobalY, &d.CBGlobalZ}};
        // Each centre row is read only when words are left; one that starts must be complete, or
        // the read fails as incomplete.
        for (auto& row : centres)
            if (tail.Left() > 0)
                for (long double* v : row) *v = tail.Float();
    }
}

}  // namespace

namespace ProjectFile {

// Fills d from the file at path; on success the tables are topped up to their minimum rows and the
// project marked unmodified.
void ReadProject(TProgramData& d, const QString& path)
{
    // The file name is set before reading, whatever the outcome.
    d.FileName = path;
    // Rows are cleared first, so no table keeps rows from the previous project.
    d.Tables().ClearRows();
    // Every message names the file; one about a line gives it ("Error on Line n"), and a file
    // that ends too early the line where it ends.
    const QString lead = L("The file ") + QDir::toNativeSeparators(path) + L(" cannot be read:") + QChar(13);
    // Held by pointer because it may fail to construct and the lambda below needs it afterwards.
    std::unique_ptr<TProjectReader> reader;
    try {
        reader = std::make_unique<TProjectReader>(path);
    } catch (const EInOutError& e) {
        throw EInOutError(lead + e.message());
    }
    // Adds the file name, and for an incomplete file the number of its last line.
    const auto where = [&](const QString& text) {
        if (text == QString::fromLatin1(kIncomplete))
            return lead + HvlConst::Format("Error on Line %d", reader->LastLine()) + QChar(13) + text;
        return lead + text;
    };
    // Known errors pass through unchanged; any other Exception becomes a message with the current
    // line.
    try {
        try {
            ReadBody(*reader, d);
        } catch (const EInOutError&) {
            throw;
        } catch (const EProjectError&) {
            throw;
        } catch (const Exception& e) {
            // Fail throws EProjectError, which the outer handler then prefixes with the file name.
            reader->Fail(e.message());
        }
    } catch (const EInOutError& e) {
        throw EInOutError(where(e.message()));
    } catch (const EProjectError& e) {
        throw EProjectError(where(e.message()));
    }
    // Tables read with fewer rows than their minimum are raised to it.
    d.Tables().RaiseToMinRows();
    d.Tables().MarkMomentAmplitudes();
    // A read just completed matches its files, so nothing counts as changed.
    d.SetModified(false);
}

namespace {

// The three files of a project in the order they are written and renamed.
QStringList SaveOrder(const QString& projectFile)
{
    // The project file is last, so it is written and renamed after its two companions.
    return {ChangeFileExt(projectFile, L(".tmm")), ChangeFileExt(projectFile, L(".tmt")), projectFile};
}

// The files a save may remove: the report and plot data of the project's name.
QStringList ResultsOf(const QString& projectFile)
{
    // Passed to the file group and to recovery as the files a save may remove.
    return {ChangeFileExt(projectFile, L(".tmo")), ChangeFileExt(projectFile, L(".tmq"))};
}

QByteArray HashOf(const QByteArray& bytes)
{
    // SHA-256 of bytes held in memory, for StateOf.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

}  // namespace

QString OpenRefusal(const QString& path)
{
    // A name that is a companion of another project is refused before the disk is touched.
    if (const QString refusal = ProjectNames::CompanionRefusal(path); !refusal.isEmpty()) return refusal;
    // Set by the call when no file exists at path.
    bool missing = false;
    const QString why = PlainFile::RefusalShowingLink(path, PlainFile::TLinks::Any, &missing);
    const QString shown = QDir::toNativeSeparators(path);
    if (missing) return QStringLiteral("The project %1 could not be opened: there is no such file.").arg(shown);
    // An empty result means the file may be opened.
    if (why.isEmpty()) return {};
    return QStringLiteral("The project %1 could not be opened: it %2, not a plain file. Only a plain file is opened "
                          "as a project.")
        .arg(shown, why);
}

TFilesState FilesState(const QString& projectFile)
{
    TFilesState state;
    // Index order project, mass, drawing, the order StateOf uses, so the two compare slot by slot.
    const QString paths[3] = {projectFile, ChangeFileExt(projectFile, L(".tmm")), ChangeFileExt(projectFile, L(".tmt"))};
    for (int i = 0; i < 3; ++i) {
        const PlainFile::THash hash = PlainFile::Sha256(paths[i], kMaxFileBytes);
        // A missing file leaves its slot as constructed.
        if (hash.Missing) continue;
        // An unreadable file gets a text naming the reason, so it differs from any digest.
        state.Hash[i] = hash.Ok() ? hash.Hash : "unreadable: " + hash.Why.toUtf8();
    }
    return state;
}

TFilesState StateOf(const TProjectTexts& texts)
{
    TFilesState state;
    // Hashes of the texts just built, in the order of FilesState.
    state.Hash = {HashOf(texts.Project), HashOf(texts.Mass), HashOf(texts.Drawing)};
    return state;
}

QString SaveRecordPathOf(const QString& projectFile) { return ChangeFileExt(projectFile, L(".tmsave")); }

QStringList RecoverSave(const QString& projectFile)
{
    // A name that is one of its own companions' is no project: its "record" would be itself.
    if (!ProjectNames::CompanionRefusal(projectFile).isEmpty()) return {};
    // The record, the three files in save order and the result files, the same group WriteFiles
    // uses.
    return SafeWrite::RecoverGroup(SaveRecordPathOf(projectFile), SaveOrder(projectFile), ResultsOf(projectFile));
}

TFilesState WriteFiles(TProgramData& d, const TWriteOptions& options)
{
    // Refused before anything in d changes.
    if (const QString refusal = ProjectNames::CompanionRefusal(d.FileName); !refusal.isEmpty())
        throw EProjectError(refusal + L(" The project is not saved."));
    // Checked before BuildTexts, which changes fields of d.
    CheckProject(d);
    // All three texts are built before any write, so a refusal in V writes nothing.
    const TProjectTexts texts = BuildTexts(d);
    // Each file goes to a temporary name beside it, checked to the last byte on the disk; only
    // when all three are written are they renamed into place, through the commit record.
    const QStringList paths = SaveOrder(d.FileName);
    // Same order as paths: mass, drawing, project.
    const QByteArray* bytes[3] = {&texts.Mass, &texts.Drawing, &texts.Project};
    SafeWrite::TFileGroup group(SaveRecordPathOf(d.FileName), paths, ResultsOf(d.FileName));
    // Notices of the group go to the caller before any writing.
    if (options.Notice)
        for (const QString& notice : group.Notices()) options.Notice(notice);
    // A hook that runs after the notices and before the first write.
    if (options.BeforeWrite) options.BeforeWrite();
    // Each file goes to a temporary name; none replaces its target before Commit.
    for (int i = 0; i < 3; ++i) group.Add(paths[i]).Write(*bytes[i]);
    // Extra files the caller names for removal join the same commit.
    for (const QString& path : options.Remove) group.Remove(path);
    // The renames and removals take place here, under the save record.
    group.Commit();
    // Marked unmodified only after a commit that did not throw.
    d.SetModified(false);
    // Hashes of the bytes meant to be written, not read back from disk.
    return StateOf(texts);
}

}  // namespace ProjectFile
