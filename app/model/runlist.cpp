/*
 * Builds the engine's run list, checks that the engine will read that list back as written, and
 * turns the engine's result code and the report's error lines into the text shown after a run.
 * RunListLines feeds both RunListRefusal and WriteRunList, so a project path is checked against
 * exactly the lines that are later written. ReportErrors gathers the message lines that stand
 * between an empty line and a closing line. ResultMessage adds the first kErrorsShown of them,
 * except after result 6, where it reads the frequency counts from them instead.
 */
#include "runlist.h"

#include "projectfile.h"
#include "util/exceptions.h"
#include "util/safewrite.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace Run {

QStringList RunListLines(const QString& version, const QString& fileName)
{
    // The same names as the files the project writer wrote beside the project.
    QStringList lines{version, fileName};
    // These five derived paths follow the version and the project file, making the seven lines of
    // the list.
    for (const char* ext : {".tmo", ".tmq", ".tmr", ".tmt", ".tmm"})
        lines << ProjectFile::ChangeFileExt(fileName, QString::fromLatin1(ext));
    return lines;
}

QString RunListRefusal(const QString& fileName)
{
    // Escapes CR and LF so that a break shows as text inside the message instead of splitting it,
    // and shows the path with the platform's separators.
    const auto shown = [](QString path) {
        path.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        path.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        return QDir::toNativeSeparators(path);
    };
    // The version is left empty because only the paths matter here. Each line, derived paths
    // included, is checked, and it is taken by value so the chop below can shorten it.
    for (QString line : RunListLines(QString(), fileName)) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            return QStringLiteral("The project %1 cannot be run: its path holds a line break (shown as \\n or \\r), "
                                  "and the engine reads the files of a run from a list of one path a line, so it "
                                  "would read and write other files than the project's. Give the file and its "
                                  "folders names without line breaks to run it.")
                .arg(shown(fileName));
        // For a project "C:/p/job " the message names "C:/p/job ", then the shortened "C:/p/job"
        // that the engine would run instead.
        if (line.endsWith(QLatin1Char(' '))) {
            while (line.endsWith(QLatin1Char(' '))) line.chop(1);
            return QStringLiteral("The project \"%1\" cannot be run: its name ends with a blank, which the engine "
                                  "drops from the end of each path of a run, so it would run the file \"%2\" "
                                  "instead. Give the file a name without blanks at its end to run it.")
                .arg(shown(fileName), shown(line));
        }
    }
    return {};
}

bool ResultKeepsOutputs(int32_t result)
{
    // Result 4 and any code not listed keep no outputs.
    return result == kResultCompleted || result == kResultStopped || result == kResultRefused ||
           result == kResultUnsolved;
}

namespace {

// After result 6: how many frequencies had no response, of how many, from the engine's line
// "*** RESPONSE NOT COMPUTED AT n OF N FREQUENCIES: ... ***".
bool UnsolvedCounts(const QStringList& lines, int& failed, int& total)
{
    // The first matching line decides, and later matches are ignored.
    static const QRegularExpression counts(QStringLiteral("RESPONSE NOT COMPUTED AT (\\d+) OF (\\d+) FREQUENCIES"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = counts.match(line);
        if (m.hasMatch()) {
            failed = m.captured(1).toInt();
            total = m.captured(2).toInt();
            // Counts are accepted only when at least one frequency failed and no more failed than
            // exist: "AT 3 OF 40" passes, while "AT 0 OF 40" or a number toInt cannot read (it
            // gives 0) falls back to the generic text.
            return failed > 0 && total >= failed;
        }
    }
    return false;
}

QString UnsolvedMessage(const QString& report, const QStringList& lines)
{
    int failed = 0, total = 0;
    if (!UnsolvedCounts(lines, failed, total))
        return QStringLiteral("The run failed at some of its frequencies: the response could not be computed there "
                              "(the equations of motion could not be solved). The report %1 lists those "
                              "frequencies; its results and the plots hold the other frequencies only.")
            .arg(report);
    // 40 of 40 gives the all-frequencies text; 3 of 40 gives the text below with "other 37".
    if (failed == total)
        return QStringLiteral("The run failed at all %1 of its frequencies: the response could not be computed at "
                              "any of them (the equations of motion could not be solved), so the run gave no "
                              "response. The report %2 lists those frequencies.")
            .arg(total)
            .arg(report);
    return QStringLiteral("The run failed at %1 of its %2 frequencies: the response could not be computed there "
                          "(the equations of motion could not be solved). The report %3 lists those frequencies; "
                          "its results and the plots hold the other %4 frequencies only.")
        .arg(failed)
        .arg(total)
        .arg(report)
        .arg(total - failed);
}

}  // namespace

QString ResultMessage(int32_t result, const QString& report)
{
    switch (result) {
    case kResultCompleted:
        return QStringLiteral("Computations are completed. Please, check output file for results or error messages.");
    case kResultStopped:
        return QStringLiteral("The analysis stopped at a STOP in the input data and computed no results. "
                              "The report %1 shows the input read up to it.")
            .arg(report);
    case kResultRefused:
        return QStringLiteral("The analysis refused the input data (*** FATAL ERROR IN INPUT DATA ***) and computed "
                              "no results. The report %1 says what is wrong.")
            .arg(report);
    case kResultOutputFailed:
        return QStringLiteral("The output of the analysis could not be written, so the run gave no results; the "
                              "earlier report %1 and its plot data are left as they were.")
            .arg(report);
    // Without the engine's lines the counts are unknown, so this gives the generic unsolved text.
    case kResultUnsolved: return UnsolvedMessage(report, {});
    default:
        return QStringLiteral("The analysis ended with result %1 and computed no results. See the report %2.")
            .arg(result)
            .arg(report);
    }
}

QString ResultMessage(int32_t result, const QString& report, const QStringList& errors)
{
    // After result 6 the errors are searched for the count line rather than listed.
    if (result == kResultUnsolved) return UnsolvedMessage(report, errors);
    QString text = ResultMessage(result, report);
    if (errors.isEmpty()) return text;
    // With 8 errors, 5 are shown and then "(and 3 more messages in the report)"; with 6 the
    // singular form; with 5 or fewer `more` is 0 or below and nothing is added.
    text += QStringLiteral("\n\n") + errors.mid(0, kErrorsShown).join(QLatin1Char('\n'));
    const qsizetype more = errors.size() - kErrorsShown;
    if (more == 1) text += QStringLiteral("\n(and 1 more message in the report)");
    if (more > 1) text += QStringLiteral("\n(and %1 more messages in the report)").arg(more);
    return text;
}

namespace {

// The lines that close an error message: the run does not go on.
bool ClosesAnError(const QString& line)
{
    for (const char* end : {"PROGRAM WILL NOT EXECUTE", "PROGRAM WILL TERMINATE", "ANALYSIS TERMINATED",
                            "CANNOT EXECUTE T HIS PROBLEM SET", "WILL CONTINUE TO PROCESS DATA"})
        if (line.contains(QLatin1String(end))) return true;
    return false;
}

}  // namespace

QStringList ReportErrors(const QString& reportText)
{
    QStringList lines = reportText.split(QLatin1Char('\n'));
    // Trimming also turns a line of blanks into an empty line, so it starts a new message.
    for (QString& line : lines) line = line.trimmed();  // also the CR of a CR LF line end
    QStringList errors;
    qsizetype messageStart = 0;  // the first line after the last empty or closing line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) {
            messageStart = i + 1;
        } else if (ClosesAnError(line)) {
            for (qsizetype k = messageStart; k < i; ++k) errors << lines[k];
            messageStart = i + 1;
        }
    }
    return errors;
}

QStringList ReadReportErrors(const QString& path)
{
    QFile file(path);
    // An unreadable report yields no errors, so ResultMessage shows its base text alone.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Latin-1 maps each byte to one character, so any report content decodes.
    return ReportErrors(QString::fromLatin1(file.readAll()));
}

void WriteRunList(const QString& path, const QString& version, const QString& fileName)
{
    WriteRunList(path, RunListLines(version, fileName));
}

void WriteRunList(const QString& path, const QStringList& lines)
{
    QByteArray text;
    // Every line, the last included, ends with CR LF, and each is encoded as UTF-8.
    for (const QString& line : lines) text += line.toUtf8() + "\r\n";
    // Whole or not at all: a run list cut short on a full disk would send the engine's outputs
    // to other names.
    SafeWrite::WriteWhole(path, text);
}

}  // namespace Run
