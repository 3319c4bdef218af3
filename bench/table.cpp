#include "table.h"

#include <cmath>
#include <cstdio>

namespace bench {

void Table::Print() const {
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

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Significant(double value) {
    if (!std::isfinite(value)) return "-";
    const double magnitude = std::fabs(value);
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
