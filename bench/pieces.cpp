/*
 * Runs a section's pieces either directly or, under the untouched heap, one after another in child
 * processes. A child is this same program with --piece: it records what the work produces and
 * prints it, and the parent reads those lines from a pipe and replays them into its own grids and
 * tables. Piece names must therefore come out the same in parent and child.
 */
#include "pieces.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace bench {

std::string SelfPath() {
    char path[4096];
    // readlink adds no terminator; one byte is held back for the zero set below.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "rzxml_bench";
    path[length] = '\0';
    return path;
}

std::string PieceName(const Piece& piece) {
    return piece.part.empty() ? ShapeName(piece.shape) : std::string(ShapeName(piece.shape)) + ":" + piece.part;
}

std::vector<Piece> EveryShape(const std::vector<std::string>& parts) {
    std::vector<Piece> pieces;
    for (Shape shape : kShapes) {
        for (const std::string& part : parts) pieces.push_back({shape, part});
    }
    return pieces;
}

namespace {

void Replay(const std::string& line, const std::vector<ShapeGrid*>& grids, const std::vector<Table*>& tables) {
    std::vector<std::string> fields = SplitRecord(line);
    if (fields.size() >= 2 && fields[0] == "row") {
        for (Table* table : tables) {
            // The cells start at the third field, after "row" and the table's key.
            if (table->Key() == fields[1]) table->Row(std::vector<std::string>(fields.begin() + 2, fields.end()));
        }
        return;
    }
    for (ShapeGrid* grid : grids) {
        if (grid->Replay(fields)) return;
    }
}

// Runs one piece in a fresh process and replays its records.
void RunApart(const Options& options, const char* section, const Piece& piece, const std::vector<ShapeGrid*>& grids,
              const std::vector<Table*>& tables) {
    char numbers[64];
    // 17 significant digits bring a double back exactly, so the child works with the same size.
    std::snprintf(numbers, sizeof numbers, " --size %.17g --rounds %d", options.megabytes, options.rounds);
    // exec replaces the shell, so pclose reports the program's own status.
    const std::string command = "exec '" + SelfPath() + "' " + section + " --heap " + HeapName(options) + numbers +
                                " --piece " + PieceName(piece);
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        std::fprintf(stderr, "cannot start %s\n", command.c_str());
        return;
    }
    std::string line;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        // Only lines ended by a newline are replayed.
        Replay(line, grids, tables);
        line.clear();
    }
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", command.c_str(), status);
    }
}

}  // namespace

void RunPieces(const Options& options, const char* section, const std::vector<Piece>& pieces,
               const std::function<void(const Piece&)>& work, const std::vector<ShapeGrid*>& grids,
               const std::vector<Table*>& tables) {
    if (!options.piece.empty()) {
        // Has to precede the work, whose output must become records.
        StartRecording();
        for (const Piece& piece : pieces) {
            if (PieceName(piece) == options.piece) work(piece);
        }
        return;
    }
    for (const Piece& piece : pieces) {
        if (options.heap == Heap::Untouched) {
            RunApart(options, section, piece, grids, tables);
        } else {
            work(piece);
        }
    }
}

}  // namespace bench
