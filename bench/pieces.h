// A section's work split into pieces (one shape, one table), each of which
// can run in a fresh process of its own. The untouched heap needs that:
// glibc raises its thresholds for good the first time a large block is
// freed, so whatever ran before in the process would decide the regime of
// what runs next. A piece run apart prints what it puts into grids and
// tables as records on its standard output; the section's process replays
// them into its own grids and tables and prints those as usual.
#ifndef RZXML_BENCH_PIECES_H
#define RZXML_BENCH_PIECES_H

#include <functional>
#include <string>
#include <vector>

#include "generate.h"
#include "grid.h"
#include "sections.h"
#include "table.h"

namespace bench {

struct Piece {
    Shape shape;
    std::string part;  // which table of the section; "" when the section has one per shape
};

// This program's own file, to start it again.
std::string SelfPath();

// The name of a piece on the command line: "wide" or "wide:parse".
std::string PieceName(const Piece& piece);

// Every shape with each of the parts, shape by shape.
std::vector<Piece> EveryShape(const std::vector<std::string>& parts);

// Runs work for each piece: in this process, or, under the untouched heap,
// each in a fresh process started as `self section --piece NAME` with the
// same options, whose records go into grids and tables (matched by their
// corner and first header). A process that is itself a piece runs only
// that piece, recording.
void RunPieces(const Options& options, const char* section, const std::vector<Piece>& pieces,
               const std::function<void(const Piece&)>& work, const std::vector<ShapeGrid*>& grids,
               const std::vector<Table*>& tables = {});

}  // namespace bench

#endif
