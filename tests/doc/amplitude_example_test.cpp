// The amplitude dialog's example of the results chapter: the three values at the point, computed
// from the chapter's own component formulas and amplitudes, are the chapter's results, and the
// dialog of the running program exports the same values for that project and point.
#include "ampplot.h"
#include "entry/dataedit.h"
#include "mainform.h"
#include "registerwindows.h"
#include "util/messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "qt_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Reads the whole chapter from the source tree; if the file cannot be opened the string comes back
// empty, so both blocks are empty and the ASSERTs below fail with their own messages.
std::string ReadChapter()
{
    std::ifstream in(std::string(TREMEX_SOURCE_DIR) + "/doc/manual/04-results.md");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines after a "<!-- check: NAME -->" mark: up to the first empty line, or for a table up to
// the empty line after it.
QStringList Block(const std::string& chapter, const char* name)
{
    const QString text = QString::fromStdString(chapter);
    // Only the first mark of that name counts; text.mid(at) starts at the mark, so the first split
    // piece is the mark's own line and mid(1) drops it.
    const qsizetype at = text.indexOf(QStringLiteral("<!-- check: ") + QLatin1String(name) + QStringLiteral(" -->"));
    if (at < 0) return {};
    QStringList lines;
    for (const QString& line : text.mid(at).split(QLatin1Char('\n')).mid(1)) {
        if (line.trimmed().isEmpty()) {
            // Blank lines before any content are skipped, and so is a blank right after a "Table:"
            // caption; for example, caption, blank, rows, blank gives the caption and the rows,
            // and the block ends at the second blank.
            if (!lines.isEmpty() && !lines.last().startsWith(QStringLiteral("Table:"))) break;
            continue;
        }
        lines << line;
    }
    return lines;
}

QList<long double> Numbers(const QString& text)
{
    QList<long double> out;
    static const QRegularExpression number(QStringLiteral("[-+]?\\d+(\\.\\d+)?(E[-+]?\\d+)?"));
    for (auto it = number.globalMatch(text); it.hasNext();) out << it.next().captured(0).toDouble();
    return out;
}

TEST(ManualAmplitudeExample, TheChaptersFormulaGivesItsResultsAndTheDialogExportsThem)
{
    TestSupport::EnsureApplication("manual_gui_tests");
    const std::string chapter = ReadChapter();
    const QStringList formula = Block(chapter, "amplitude-formula");
    const QStringList table = Block(chapter, "amplitude-example");
    ASSERT_FALSE(formula.isEmpty()) << "04-results.md: no component formulas after <!-- check: amplitude-formula -->";
    ASSERT_FALSE(table.isEmpty()) << "04-results.md: no example table after <!-- check: amplitude-example -->";

    // The example's quantities, by the first cell of their rows.
    std::map<QString, QString> rows;
    for (const QString& line : table) {
        const QStringList cells = line.split(QLatin1Char('|'));
        // cells[0] is the text before the leading pipe, so cells[1] is the first cell (tags
        // stripped, used as the key) and cells[2] the value; a later row with the same key
        // overwrites an earlier one.
        if (cells.size() >= 3) rows[cells[1].trimmed().remove(QRegularExpression(QStringLiteral("<[^>]*>")))] = cells[2].trimmed();
    }
    // operator[] on a missing row inserts an empty value, so an absent quantity shows up as an
    // empty list and fails the size ASSERTs.
    const QString project = rows[QStringLiteral("project")];
    const QList<long double> g = Numbers(rows[QStringLiteral("G")]), p = Numbers(rows[QStringLiteral("P")]);
    const QList<long double> u = Numbers(rows[QStringLiteral("UOX, UOY, UOZ")]);
    const QList<long double> t = Numbers(rows[QStringLiteral("EPOX, EPOY, EPOZ")]);
    const QList<long double> want = Numbers(rows[QStringLiteral("xP, yP, zP")]);
    const QList<long double> hertz = Numbers(rows[QStringLiteral("frequency (export)")]);
    ASSERT_FALSE(project.isEmpty());
    ASSERT_EQ(g.size(), 3);
    ASSERT_EQ(p.size(), 3);
    ASSERT_EQ(u.size(), 3);
    ASSERT_EQ(t.size(), 3);
    ASSERT_EQ(want.size(), 3);
    ASSERT_EQ(hertz.size(), 1);

    // The chapter's formulas, term by term: "xP = UOX + Δy·EPOZ − Δz·EPOY".
    std::map<QString, long double> values{{QStringLiteral("UOX"), u[0]},  {QStringLiteral("UOY"), u[1]},
                                          {QStringLiteral("UOZ"), u[2]},  {QStringLiteral("EPOX"), t[0]},
                                          {QStringLiteral("EPOY"), t[1]}, {QStringLiteral("EPOZ"), t[2]},
                                          {QStringLiteral("Δx"), p[0] - g[0]}, {QStringLiteral("Δy"), p[1] - g[1]},
                                          {QStringLiteral("Δz"), p[2] - g[2]}};
    // The formula lines become one string; tags are removed and U+2212 minus becomes an ASCII
    // hyphen so the sign patterns below can see it.
    QString plain = formula.join(QLatin1Char(' '));
    plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    plain.replace(QChar(0x2212), QLatin1Char('-'));
    // Each "xP = …" runs up to the next comma, so the components must be comma-separated in the
    // chapter.
    static const QRegularExpression component(QStringLiteral("([xyz])P\\s*=\\s*([^,]+)"));
    int seen = 0;
    for (auto it = component.globalMatch(plain); it.hasNext();) {
        const auto m = it.next();
        // Maps x, y, z to 0, 1, 2, the index into want.
        const int k = m.captured(1).at(0).unicode() - 'x';
        long double sum = 0;
        // A term is an optional sign and a run without signs or spaces: "UOX + Δy·EPOZ - Δz·EPOY"
        // gives "UOX", "+Δy·EPOZ" and "-Δz·EPOY"; each run is split on the middle dot U+00B7 and
        // its factors are multiplied.
        static const QRegularExpression term(QStringLiteral("([-+]?)\\s*([^-+\\s]+)"));
        for (auto jt = term.globalMatch(m.captured(2)); jt.hasNext();) {
            const auto tm = jt.next();
            long double v = 1;
            for (const QString& factor : tm.captured(2).split(QChar(0x00B7))) {
                // An ASSERT here returns from the whole test, so a factor outside the table of
                // values ends it at once.
                ASSERT_TRUE(values.count(factor)) << "unknown term " << factor.toStdString() << " in the formula";
                v *= values[factor];
            }
            sum += tm.captured(1) == QLatin1String("-") ? -v : v;
        }
        // The tolerance is relative, and the 1e-12 keeps it nonzero when the chapter's value is
        // zero.
        EXPECT_NEAR(double(sum), double(want[k]), 5e-5 * std::fabs(double(want[k])) + 1e-12)
            << "component " << m.captured(1).toStdString() << " of the chapter's formula";
        ++seen;
    }
    ASSERT_EQ(seen, 3) << "three component formulas expected in: " << plain.toStdString();

    // The program: the example run by the engine, opened, its dialog exported at P.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    TestSupport::IsolateSettings(work.filePath(QStringLiteral("settings")));
    // Deck and model go into the temporary directory, and owner read and write are set so the run
    // can work on the copies whatever permissions they arrived with.
    for (const char* ext : {".tmx", ".tmm"}) {
        const QString to = work.filePath(project + QLatin1String(ext));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TREMEX_SOURCE_DIR "/examples/") + project + QLatin1String(ext), to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString deck = work.filePath(project + QStringLiteral(".tmx"));
    QProcess run;
    run.start(QStringLiteral(TREMRUN_PATH), {deck});
    // The engine has two minutes; a nonzero exit prints its standard error.
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    MessageRecorder recorder;
    ScopedMessageSink sink{&recorder};
    TMainForm main;
    // The stub reports success without starting any process.
    main.StartWatched = [](const QString&, const QStringList&, std::function<void(const QString&)>) { return true; };
    RegisterWindows::RegisterForms(main);
    RegisterWindows::RegisterViews(main);
    main.CreateDialogs();
    main.SetCommandLine({});
    main.show();
    main.OpenFileName(deck);
    ASSERT_TRUE(main.PlotDataRead());
    auto* dialog = main.findChild<TDlgAmpPlot*>();
    ASSERT_NE(dialog, nullptr);
    dialog->FormActivate();
    // P is written through SetNumber into the three point fields after activation, and the graph
    // is updated before the export so the export reflects that point.
    for (int k = 0; k < 3; ++k) dialog->Edit(k)->SetNumber(p[k]);
    dialog->UpdateGraph();
    const QString exported = work.filePath(QStringLiteral("export.txt"));
    dialog->ExportData(exported);
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool found = false;
    // Rows are split on CRLF; only rows of five cells whose frequency lies within 5e-6 Hz of the
    // chapter's are checked, and each such row is checked.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        const QStringList cells = line.split(QLatin1Char(','));
        if (cells.size() != 5 || std::fabs(cells[1].toDouble() - double(hertz[0])) > 5e-6) continue;
        found = true;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(cells[2 + k].toDouble(), double(want[k]), 5e-5 * std::fabs(double(want[k])))
                << "the export's component " << k << " at " << cells[1].toStdString() << " Hz";
    }
    EXPECT_TRUE(found) << "no line of the export at " << double(hertz[0]) << " Hz";
    // The modified flag is cleared before the children are closed.
    main.SetModified(false);
    main.CloseAllChildren();
}

}  // namespace
