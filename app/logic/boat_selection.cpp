/*
 * Backs the boat selection window without any widgets. Load replaces the certificate table only
 * after a file has been read in full. A boat is picked by toggling its case-folded key in a set,
 * so the selection does not depend on row order or on a reload. SelectedRMS then gathers the RMS
 * text of the selected rows.
 */
#include "app/logic/boat_selection.h"

#include "engine/errors.h"
#include "engine/input_file.h"
#include "engine/letter_case.h"
#include "engine/text.h"

namespace qvr {
namespace {

// A missing column raises an Exception that names it, for example "Field 'RMS' not found", instead
// of returning -1 for callers to index with.
int RequireColumn(const DataTable& table, const char* name) {
    const int column = table.ColumnIndex(name);
    if (column < 0) throw Exception(std::string("Field '") + name + "' not found");
    return column;
}

}  // namespace

const std::vector<BoatSelection::GridColumn>& BoatSelection::GridColumns() {
    static const std::vector<GridColumn> columns = {
        {"Selected", 7, "Selected"}, {"SailNo", 11, "SailNo"},     {"YachtName", 27, "Yacht Name"},
        {"YClass", 20, "Class"},     {"CertType", 8, "Cert.Type"}, {"IssueDate", 18, "IssueDate"},
        {"RefNo", 14, "RefNo"},      {"BIN", 14, "BIN"},
    };
    return columns;
}

void BoatSelection::Load(const std::string& FileName) {
    // Read aside first: a file that fails part way must not leave half a table.
    TDMRMS loaded;
    // The file is checked before parsing begins. The table is moved into FDM only after LoadRMS
    // returns, so an exception from either call leaves the current table and the selection as they
    // were.
    RequireRegularFile(FileName);
    loaded.LoadRMS(FileName);
    FDM = std::move(loaded);
}

std::string BoatSelection::KeyOf(std::string_view yachtName, std::string_view sailNo,
                                 std::string_view bin) {
    std::string key;
    // Reserves room for the three parts and the two ";" separators. For example, yacht "Aria",
    // sail "GER 1" and BIN "123" give "Aria;GER 1;123".
    key.reserve(yachtName.size() + sailNo.size() + bin.size() + 2);
    key.append(yachtName).append(";").append(sailNo).append(";").append(bin);
    return key;
}

std::string BoatSelection::KeyOf(const DataTable& table, size_t row) {
    return KeyOf(table.Text(row, RequireColumn(table, "YachtName")),
                 table.Text(row, RequireColumn(table, "SailNo")),
                 table.Text(row, RequireColumn(table, "BIN")));
}

void BoatSelection::DoSelect(std::string_view key) {
    // insert reports whether the folded key was new. If it was already there, the same iterator
    // erases it, so two calls leave the selection unchanged.
    const auto [at, added] = FSelected.insert(FoldCase(key));
    if (!added) FSelected.erase(at);
}

bool BoatSelection::IsSelected(std::string_view key) const {
    return FSelected.count(FoldCase(key)) > 0;
}

std::vector<std::string> BoatSelection::SelectedRMS(std::span<const size_t> shown) const {
    const DataTable& boats = FDM.Boats();
    const int rms = RequireColumn(boats, "RMS");
    std::vector<std::string> texts;
    for (size_t r = 0; r < boats.RowCount(); ++r) {
        // When shown is empty, rows are visited in table order. Otherwise the r-th row the grid
        // shows is visited, so the texts come out in grid order.
        const size_t row = shown.empty() ? r : shown[r];
        if (IsSelected(row)) texts.push_back(boats.Text(row, rms));
    }
    return texts;
}

}  // namespace qvr
