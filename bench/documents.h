// Benchmark documents, generated so every library reads the same text:
// a catalog of records (attributes, entity references, body text), a
// deeply nested chain and a wide flat list. The text is ASCII, so the
// UTF-8 form for the peers and the UTF-16 form for rzxml hold the same
// characters.
#ifndef RZXML_BENCH_DOCUMENTS_H
#define RZXML_BENCH_DOCUMENTS_H

#include <string>

namespace bench {

inline std::string CatalogDocument(int records) {
    std::string s = "<?xml version='1.0'?>\n<catalog name='bench'>\n";
    for (int i = 0; i < records; ++i) {
        std::string n = std::to_string(i);
        s += "  <book id='b" + n + "' category='" + (i % 3 == 0 ? "fiction" : "science") +
             "' price='" + std::to_string(10 + (i * 37) % 90) + "'>\n";
        s += "    <title>Title number " + n + " &amp; friends</title>\n";
        s += "    <author>Author " + std::to_string(i % 97) + "</author>\n";
        s += "    <summary>A &lt;short&gt; summary of book " + n +
             ", with a few words of body text to read.</summary>\n";
        s += "  </book>\n";
    }
    s += "</catalog>\n";
    return s;
}

inline std::string DeepDocument(int depth) {
    std::string s;
    s.reserve(static_cast<size_t>(depth) * 7);
    for (int i = 0; i < depth; ++i) s += "<d>";
    for (int i = 0; i < depth; ++i) s += "</d>";
    return s;
}

inline std::string WideDocument(int siblings) {
    std::string s = "<list>";
    for (int i = 0; i < siblings; ++i) s += "<item k='" + std::to_string(i % 100) + "'/>";
    s += "</list>";
    return s;
}

inline std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace bench

#endif
