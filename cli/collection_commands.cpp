// qvr list and qvr check: a certificate collection as a table, and the curve check over it.
#include <ostream>

#include "certificates/extended_boat.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json_out.h"
#include "cli/text_table.h"
#include "engine/datetime.h"
#include "engine/errors.h"
#include "sources/collection_loader.h"

namespace qvr::cli {
namespace {

const char* const kListColumns[] = {"SailNo",    "YachtName", "YClass", "CertType",
                                    "IssueDate", "RefNo",     "BIN"};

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
    if (args.Has("--sort")) boats.SortBy(args.Value("--sort"));

    std::vector<int> columns;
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
    for (int c : columns) {
        const Column& column = boats.Columns()[static_cast<size_t>(c)];
        out << Pad(column.Label(), static_cast<size_t>(column.DisplayWidth)) << ' ';
    }
    out << "\n";
    for (size_t r = 0; r < boats.RowCount(); ++r) {
        for (int c : columns) {
            out << Pad(CellText(boats.Value(r, c)),
                       static_cast<size_t>(boats.Columns()[static_cast<size_t>(c)].DisplayWidth))
                << ' ';
        }
        out << "\n";
    }
    out << boats.RowCount() << " boats\n";
    return 0;
}

size_t CheckCurves(const DataTable& boats, const std::string& code, std::ostream& out) {
    const int rmsColumn = boats.ColumnIndex("RMS");
    size_t failures = 0;
    for (size_t r = 0; r < boats.RowCount(); ++r) {
        std::string problem;
        std::string who = "row " + std::to_string(r + 1);
        try {
            const auto boat = TQVRBoat::Create<TQVRBoat2>(boats.Text(r, rmsColumn));
            who += " " + boat->SailNo + " " + boat->YachtName;
            const TQVRCurve* curve = boat->FindCurve(code);
            if (!curve) throw Exception("The boat has no curve \"" + code + "\"");
            curve->Check();
        } catch (const std::exception& e) {
            problem = DescribeError(e);
        }
        if (problem.empty()) continue;
        ++failures;
        out << who << ": " << problem << "\n";
    }
    return failures;
}

int CheckCommand(const std::vector<std::string>& argv, std::ostream& out) {
    const Args args(argv, {"--curve"}, {});
    if (args.Positional().size() != 1) throw UsageError("check needs exactly one FILE");
    TDMRMS rms;
    rms.LoadRMS(args.Positional()[0]);
    const DataTable& boats = rms.Boats();
    const int rmsColumn = boats.ColumnIndex("RMS");

    std::string code = args.Value("--curve");
    if (code.empty() && boats.RowCount() > 0) {
        // As the browser does: the first curve of the first boat.
        const auto first = TQVRBoat::Create<TQVRBoat2>(boats.Text(0, rmsColumn));
        if (!first->Curves().empty()) code = first->Curves().front()->FileCode();
    }
    if (code.empty()) throw Exception("There is no curve to check");

    const size_t failures = CheckCurves(boats, code, out);
    out << failures << " of " << boats.RowCount() << " boats fail the check of curve " << code
        << "\n";
    return failures ? 1 : 0;
}

}  // namespace qvr::cli
