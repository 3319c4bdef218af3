// Markdown tables and number formats for the report.
#ifndef RZXML_BENCH_TABLE_H
#define RZXML_BENCH_TABLE_H

#include <string>
#include <vector>

namespace bench {

class Table {
public:
    explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
    void Row(std::vector<std::string> cells);
    void Print() const;  // to stdout, then a blank line
    const std::string& Key() const { return header_[0]; }

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// In a process that runs one piece of a section (pieces.h), every row of
// a table and every cell of a grid is also printed as a record, a line of
// tab-separated fields starting with '@', for the section's process to
// replay; nothing the tables hold contains a tab or a line break.
void StartRecording();
bool Recording();
void PrintRecord(const std::vector<std::string>& fields);
std::vector<std::string> SplitRecord(const std::string& line);  // empty unless a record

// value with the given decimals; "-" for a value that is not a number.
std::string Fixed(double value, int decimals);
// Three significant digits, enough for speeds that span three decades.
std::string Significant(double value);
// "1.23x"
std::string Times(double ratio);
// The one-minute load average, to read the figures against; "unknown"
// where the system does not say.
std::string LoadAverage();

}  // namespace bench

#endif
