// Markdown tables and number formats for the report.
#ifndef RZXML_BENCH_TABLE_H
#define RZXML_BENCH_TABLE_H

#include <string>
#include <vector>

namespace bench {

class Table {
public:
    explicit Table(std::vector<std::string> header) : header_(std::move(header)) {}
    void Row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    void Print() const;  // to stdout, then a blank line

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// value with the given decimals; "-" for a value that is not a number.
std::string Fixed(double value, int decimals);
// Three significant digits, enough for speeds that span three decades.
std::string Significant(double value);
// "1.23x"
std::string Times(double ratio);

}  // namespace bench

#endif
