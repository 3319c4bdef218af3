/*
 * Collects cells by row and shape and prints them as one table. When recording is on, Put and
 * Extra also emit each value as a record and Print stays silent; Replay feeds such a record back
 * through the same two methods, so another grid with the same corner ends up with the same cells.
 */
#include "grid.h"

#include <algorithm>

#include "table.h"

namespace bench {

void ShapeGrid::Touch(const std::string& row) {
    // Rows print in the order first mentioned, which the sorted map alone would lose. A cell never
    // filled shows a dash.
    if (std::find(rows_.begin(), rows_.end(), row) == rows_.end()) {
        rows_.push_back(row);
        cells_[row].fill("-");
    }
}

void ShapeGrid::Put(const std::string& row, Shape shape, const std::string& text) {
    if (Recording()) PrintRecord({"put", corner_, row, ShapeName(shape), text});
    Touch(row);
    // The enum value is the column, so Shape and kShapes must list the shapes in the same order.
    cells_[row][static_cast<std::size_t>(shape)] = text;
}

void ShapeGrid::Extra(const std::string& header, const std::string& row, const std::string& text) {
    if (Recording()) PrintRecord({"extra", corner_, header, row, text});
    Touch(row);
    extraHeader_ = header;
    extra_[row] = text;
}

bool ShapeGrid::Replay(const std::vector<std::string>& fields) {
    if (fields.size() != 5 || fields[1] != corner_) return false;
    Shape shape;
    if (fields[0] == "put" && ShapeFromName(fields[3], &shape)) {
        Put(fields[2], shape, fields[4]);
        return true;
    }
    if (fields[0] == "extra") {
        Extra(fields[2], fields[3], fields[4]);
        return true;
    }
    return false;
}

void ShapeGrid::Print() const {
    if (Recording()) return;  // a piece's process: its records are what counts
    std::vector<std::string> header{corner_};
    for (Shape shape : kShapes) header.push_back(ShapeName(shape));
    if (!extraHeader_.empty()) header.push_back(extraHeader_);
    Table table(header);
    for (const std::string& row : rows_) {
        std::vector<std::string> cells{row};
        for (const std::string& cell : cells_.at(row)) cells.push_back(cell);
        if (!extraHeader_.empty()) {
            auto found = extra_.find(row);
            cells.push_back(found == extra_.end() ? "" : found->second);
        }
        table.Row(cells);
    }
    table.Print();
}

}  // namespace bench
