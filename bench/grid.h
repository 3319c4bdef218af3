// A table with one column per shape, filled shape by shape as the
// measurements come in and printed once all are done.
#ifndef RZXML_BENCH_GRID_H
#define RZXML_BENCH_GRID_H

#include <array>
#include <map>
#include <string>
#include <vector>

#include "generate.h"

namespace bench {

class ShapeGrid {
public:
    explicit ShapeGrid(std::string corner) : corner_(std::move(corner)) {}
    void Put(const std::string& row, Shape shape, const std::string& text);
    // Adds a last column, e.g. the target a row is held to.
    void Extra(const std::string& header, const std::string& row, const std::string& text);
    void Print() const;
    bool Empty() const { return rows_.empty(); }
    const std::string& Key() const { return corner_; }
    // Puts what a record of Put or Extra (table.h) says; false when the
    // record is of neither kind or for another grid.
    bool Replay(const std::vector<std::string>& fields);

private:
    void Touch(const std::string& row);
    std::string corner_;
    std::string extraHeader_;
    std::vector<std::string> rows_;
    std::map<std::string, std::array<std::string, 4>> cells_;
    std::map<std::string, std::string> extra_;
};

}  // namespace bench

#endif
