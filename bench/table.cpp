/*
 * Collects rows of text cells and writes them to stdout in one of two forms, chosen by a
 * process-wide flag. While the flag is off, rows wait in memory until Print writes them as one
 * Markdown table. Once it is on, each row leaves at once as a record that SplitRecord can turn
 * back into fields, and Print writes nothing. Nothing here clears the flag, so set it before
 * adding the first row to be recorded.
 */
#include "table.h"

#include <cmath>
#include <cstdio>

namespace bench {

namespace {
bool recording = false;
}  // namespace

void StartRecording() { recording = true; }
bool Recording() { return recording; }

void PrintRecord(const std::vector<std::string>& fields) {
    std::string line = "@";
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : "\t") + fields[i];
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::vector<std::string> SplitRecord(const std::string& line) {
    std::vector<std::string> fields;
    // An empty result means the line is no record; a bare "@" still gives one empty field.
    if (line.empty() || line[0] != '@') return fields;
    std::size_t start = 1;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // "@row\tA\t1" yields "row", then "A", then, with no tab left, the rest "1". A line break
        // still at the end would stay in that last field.
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

void Table::Row(std::vector<std::string> cells) {
    if (recording) {
        std::vector<std::string> fields{"row", Key()};
        fields.insert(fields.end(), cells.begin(), cells.end());
        PrintRecord(fields);
    }
    // The record above copies the cells, so this move has to come last.
    rows_.push_back(std::move(cells));
}

void Table::Print() const {
    if (recording) return;  // a piece's process: its records are what counts
    auto line = [](const std::vector<std::string>& cells) {
        std::string text = "|";
        for (const std::string& cell : cells) text += " " + cell + " |";
        std::printf("%s\n", text.c_str());
    };
    line(header_);
    std::string rule = "|";
    for (std::size_t i = 0; i < header_.size(); ++i) rule += "---|";
    std::printf("%s\n", rule.c_str());
    for (const auto& row : rows_) line(row);
    std::printf("\n");
    std::fflush(stdout);
}

std::string LoadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (file == nullptr) return "unknown";
    double load = 0;
    const bool read = std::fscanf(file, "%lf", &load) == 1;
    std::fclose(file);
    return read ? Fixed(load, 1) : "unknown";
}

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Significant(double value) {
    if (!std::isfinite(value)) return "-";
    const double magnitude = std::fabs(value);
    // The unrounded magnitude picks the decimals: 123.4 gives "123", 12.34 gives "12.3" and 0.5
    // gives "0.500", while 9.996 rounds up to "10.00".
    return Fixed(value, magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : magnitude >= 1 ? 2 : 3);
}

std::string Times(double ratio) {
    // Three significant digits below 0.01, so a ratio far from 1 does not read as zero.
    if (std::isfinite(ratio) && ratio > 0 && ratio < 0.01) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3gx", ratio);
        return text;
    }
    return Fixed(ratio, 2) + "x";
}

}  // namespace bench
