// TSelectBoats without its window: the boat selection dialog's certificate table (TDMRMS, which
// it owns) and the set of selected boats. A boat is known by its key "YachtName;SailNo;BIN",
// compared ignoring letter case, so rows with equal keys are selected together and the selection
// survives any order the grid shows.
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sources/collection_loader.h"

namespace qvr {

class BoatSelection {
public:
    // The dialog's grid: column (a certificate-table column, or the computed "Selected"), width
    // in characters, title.
    struct GridColumn {
        const char* Field;
        int Width;
        const char* Title;
    };
    static const std::vector<GridColumn>& GridColumns();
    // The mark of a selected row in the "Selected" column.
    static constexpr const char* SelectedMark = "\u2022";

    // Loads a certificate collection into the table (TDMRMS::LoadRMS). The selection stays. An
    // error propagates and leaves the table as it was.
    void Load(const std::string& FileName);
    const DataTable& Boats() const { return FDM.Boats(); }

    // "%s;%s;%s" of yacht name, sail number and identity number.
    static std::string KeyOf(std::string_view yachtName, std::string_view sailNo,
                             std::string_view bin);
    // The key of a row of any table with the text columns YachtName, SailNo and BIN; a missing
    // one fails with "Field 'BIN' not found".
    static std::string KeyOf(const DataTable& table, size_t row);

    // Toggles a key: removed when selected (in any letter case), added otherwise.
    void DoSelect(std::string_view key);
    // Toggles the key of a row of the table.
    void DoSelect(size_t row) { DoSelect(KeyOf(Boats(), row)); }
    bool IsSelected(std::string_view key) const;
    bool IsSelected(size_t row) const { return IsSelected(KeyOf(Boats(), row)); }
    // The computed "Selected" column: SelectedMark for a selected row, empty otherwise.
    std::string SelectedText(size_t row) const { return IsSelected(row) ? SelectedMark : ""; }
    size_t SelectedCount() const { return FSelected.size(); }

    // The RMS text of every selected row, in the order of `shown` (the table's rows in the order
    // the grid shows them, all of them), or else in the table's order.
    std::vector<std::string> SelectedRMS(std::span<const size_t> shown = {}) const;

private:
    TDMRMS FDM;
    std::set<std::string> FSelected;  // keys with letter case folded
};

}  // namespace qvr
