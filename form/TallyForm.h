// The tally view without its toolkit, which both windows' tally windows
// show: what the user tallies by, the table of groups (or of the drawing's
// faults) with its headings, sorted by the column the user clicked, the
// rows copied as tab-separated text, and the entities a row stands for,
// which the picture highlights.
//
// The tally is of the whole order list, or of an area's entities once the
// picture window has an area; the main window's grids keep counting the
// whole selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "count/Faults.h"
#include "count/Tally.h"
#include "form/TallyArea.h"
#include "gaibu/JwwGaibu.h"

namespace jww::tally {

// The tables the view offers, in the order of its choice box.
struct TTallyChoice {
    std::u16string_view caption;
    TTallyOptions options;  // empty `by`: the faults
};
const std::vector<TTallyChoice>& TallyChoices();

class TTallyForm {
public:
    explicit TTallyForm(const TJGdata& jg);  // the store must outlive the form

    // The table of TallyChoices()[choice]; with fold / precision for the
    // tallies that take them.
    void Choose(int32_t choice);
    int32_t Choice() const { return choice_; }
    void SetFold(bool fold);
    void SetPrecision(int32_t precision);
    bool Fold() const { return fold_; }
    int32_t Precision() const { return precision_; }
    // The area the tally covers; none for the whole list.
    void SetArea(const std::optional<TArea>& area);
    const std::optional<TArea>& Area() const { return area_; }

    // The table as shown: row 0 the headings, then one row for each group
    // (fault), in the order sorted; no total row, which the line above the
    // table gives.
    int32_t ColumnCount() const { return static_cast<int32_t>(headings_.size()); }
    int32_t RowCount() const { return 1 + static_cast<int32_t>(order_.size()); }
    std::u16string Cell(int32_t row, int32_t col) const;
    // Whether a column holds numbers (shown right-aligned).
    bool NumericColumn(int32_t col) const;

    // A click on a column's heading: sorted by it, ascending; the same
    // column again, descending. -1 is the order of the keys.
    void SortBy(int32_t col);
    int32_t SortColumn() const { return sortColumn_; }
    bool Descending() const { return descending_; }

    // The entities of a shown row (1 .. RowCount() - 1), ascending; none
    // for row 0 or a row outside the table.
    std::vector<int32_t> RowEntities(int32_t row) const;
    // The rows top .. bottom (1-based, as shown) of every column, as
    // tab-separated text; with `headings`, led by the heading line.
    std::u16string RowsAsText(int32_t top, int32_t bottom, bool headings,
                              std::u16string_view lineBreak = u"\n") const;
    // What the line above the table says: the choice, the groups, the
    // entities and their total length and area where they apply, and the
    // area if there is one.
    std::u16string Summary() const;

    const TTally& Tally() const { return tally_; }
    const TFaults& Faults() const { return faults_; }
    bool ShowsFaults() const { return showsFaults_; }

private:
    void Rebuild();
    void Sort();
    std::u16string NumberText(double v) const;

    const TJGdata& jg_;
    int32_t choice_ = 0;
    bool fold_ = false;
    int32_t precision_ = 3;
    std::optional<TArea> area_;
    std::vector<int32_t> within_;

    bool showsFaults_ = false;
    TTally tally_;
    TFaults faults_;
    std::vector<std::u16string> headings_;
    std::vector<int32_t> order_;  // the groups (faults) in the order shown
    int32_t sortColumn_ = -1;
    bool descending_ = false;
};

}  // namespace jww::tally
