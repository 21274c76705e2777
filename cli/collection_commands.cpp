// qvr list and qvr check: a certificate collection as a table, and the curve check over it.
#include <ostream>
#include <sstream>

#include "certificates/extended_boat.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json_out.h"
#include "cli/text_table.h"
#include "engine/datetime.h"
#include "engine/errors.h"
#include "engine/number_format.h"
#include "engine/utf8.h"
#include "sources/collection_check.h"
#include "sources/collection_loader.h"

namespace qvr::cli {
namespace {

// The columns both output forms show, in the order they appear.
const char* const kListColumns[] = {"SailNo",    "YachtName", "YClass", "CertType",
                                    "IssueDate", "RefNo",     "BIN"};

// Strings pass through; a nonzero number is formatted as ISO 8601, cut to "YYYY-MM-DDThh:mm" with
// the 'T' at index 10 turned into a space; a zero number and any other cell give an empty text.
std::string CellText(const Cell& cell) {
    if (const auto* s = std::get_if<std::string>(&cell)) return *s;
    if (const auto* d = std::get_if<double>(&cell)) {
        return *d == 0 ? "" : FormatIso8601(*d).substr(0, 16).replace(10, 1, " ");
    }
    return "";
}

}  // namespace

int ListCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--sort"}, {"--json"});
    if (args.Positional().size() != 1) throw UsageError("list needs exactly one FILE");
    TDMRMS rms;
    rms.LoadRMS(args.Positional()[0]);
    DataTable& boats = rms.Boats();
    // Sorting happens before the columns are read, so both output forms follow the sorted order.
    if (args.Has("--sort")) boats.SortBy(args.Value("--sort"));

    std::vector<int> columns;
    // The column positions are looked up once by name and reused for every row.
    for (const char* name : kListColumns) columns.push_back(boats.ColumnIndex(name));
    if (args.Flag("--json")) {
        JsonOut json;
        json.writer.StartArray();
        for (size_t r = 0; r < boats.RowCount(); ++r) {
            json.writer.StartObject();
            for (int c : columns) {
                const Column& column = boats.Columns()[static_cast<size_t>(c)];
                json.writer.Key(column.Name.c_str());
                const Cell& cell = boats.Value(r, c);
                // JSON keeps the full ISO 8601 text for date cells, while the table form shows the
                // shortened one.
                const std::string text =
                    column.Type == ColumnType::DateTime && std::holds_alternative<double>(cell)
                        ? FormatIso8601(std::get<double>(cell))
                        : CellText(cell);
                json.String(text);
            }
            json.writer.EndObject();
        }
        json.writer.EndArray();
        out << json.Text() << "\n";
        return 0;
    }
    std::ostringstream table;
    for (int c : columns) {
        const Column& column = boats.Columns()[static_cast<size_t>(c)];
        // Headers are padded to each column's display width so they line up with the cells below.
        table << Pad(column.Label(), static_cast<size_t>(column.DisplayWidth)) << ' ';
    }
    table << "\n";
    for (size_t r = 0; r < boats.RowCount(); ++r) {
        for (int c : columns) {
            table << Pad(CellText(boats.Value(r, c)),
                         static_cast<size_t>(boats.Columns()[static_cast<size_t>(c)].DisplayWidth))
                  << ' ';
        }
        table << "\n";
    }
    // The closing line counts every row, e.g. "12 boats".
    table << boats.RowCount() << " boats\n";
    // The whole table passes through TerminalText before it reaches the stream.
    out << TerminalText(table.str());
    return 0;
}

namespace {

// Writes one line per failure as "boat: problem" and returns the number of failures, which callers
// use for the exit status.
size_t Print(const TCollectionCheck& check, std::ostream& out) {
    for (const TCollectionCheck::Failure& f : check.Failures()) {
        out << TerminalText(f.boat + ": " + f.problem) << "\n";
    }
    return check.Failures().size();
}

}  // namespace

size_t CheckCurves(const DataTable& boats, const std::string& code, std::ostream& out) {
    const int rmsColumn = boats.ColumnIndex("RMS");
    TCollectionCheck check(code);
    // Each row's RMS text is checked with its row index, against the single code the check was
    // built with.
    for (size_t r = 0; r < boats.RowCount(); ++r) check.CheckText(r, boats.Text(r, rmsColumn));
    return Print(check, out);
}

namespace {

// The check by position, as the browser's "Check next" makes it: the curve at that place of each
// boat's own curve list.
int CheckByPosition(const std::string& file, const std::string& positionText, std::ostream& out) {
    int position = 0;
    // The position is counted from 1 on the command line and passed on as position - 1.
    if (!TryStrToInt(positionText, position) || position < 1) {
        throw UsageError("--position needs a whole number from 1, not \"" + positionText + "\"");
    }
    TDMRMS rms;
    rms.LoadRMS(file);
    const DataTable& boats = rms.Boats();
    const int rmsColumn = boats.ColumnIndex("RMS");
    // The factory gives the code list a fresh TQVRBoat whenever it needs one.
    CurveCodes codes([] { return std::make_unique<TQVRBoat>(); });
    RecordFields fields;
    size_t failures = 0;
    for (size_t r = 0; r < boats.RowCount(); ++r) {
        std::string who;
        const std::string problem =
            CheckCurveAtPosition(boats.Text(r, rmsColumn), position - 1, codes, fields, who);
        if (problem.empty()) continue;
        ++failures;
        // Rows are reported counting from 1, with the boat's identification added when the check
        // filled it in.
        out << "row " << r + 1 << (who.empty() ? "" : " " + who) << ": " << problem << "\n";
    }
    out << failures << " of " << boats.RowCount()
        << " boats fail the check of the curve at position " << position << "\n";
    // The exit status is 1 when any boat fails, 0 otherwise.
    return failures ? 1 : 0;
}

}  // namespace

int CheckCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--curve", "--position"}, {});
    if (args.Positional().size() != 1) throw UsageError("check needs exactly one FILE");
    if (args.Has("--position")) {
        // The two ways of choosing the curve exclude each other.
        if (args.Has("--curve")) throw UsageError("check takes --curve or --position, not both");
        return CheckByPosition(args.Positional()[0], args.Value("--position"), out);
    }
    // Each boat is checked as it loads, by the first boat's first curve when no code is given,
    // as the browser does.
    TCollectionCheck check(args.Value("--curve"));
    TDMRMS rms;
    // The check is handed to the loader so each boat is checked while the file loads.
    rms.LoadRMS(args.Positional()[0], &check);
    // An error the first boat raised during the load is rethrown as it was captured.
    if (check.FirstBoatError()) std::rethrow_exception(check.FirstBoatError());
    // An empty code after loading means neither --curve nor the first boat supplied a curve.
    if (check.Code().empty()) throw Exception("There is no curve to check");

    const size_t failures = Print(check, out);
    out << failures << " of " << rms.Boats().RowCount() << " boats fail the check of curve "
        << check.Code() << "\n";
    // As with the positional check, any failure makes the exit status 1.
    return failures ? 1 : 0;
}

}  // namespace qvr::cli
