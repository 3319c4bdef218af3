// Sorted selection and refine on a catalog of items with attributes, against
// pugixml's XPath with the sort a host would add (the key strings taken
// once, then std::stable_sort), all in one process, the cases alternating
// round by round. Prints the best and the median of the rounds, and the
// growth from a tenth of the items to all of them.
//
//   select_bench [items (300000)] [rounds (5)] [--one-by-one | --one-by-one-all]
//
// --one-by-one also times the same calls with one addition per match (the
// list's reference insertion), for the figures before the batched placement,
// but for its refine of every item (a scan of the list per candidate,
// seconds at this size), which --one-by-one-all adds.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "rzxml.h"
#include "select/select_calls.h"

namespace {

// <item id='i17' cat='7' price='412.80' name='Item number 17'/>, prices
// from a fixed sequence with many repeats; about 72 characters an item.
std::string AttrsCatalog(int items) {
    std::string s = "<?xml version='1.0'?>\n<catalog>\n";
    uint32_t seed = 12345;
    char line[160];
    for (int i = 0; i < items; ++i) {
        seed = seed * 1103515245u + 12345u;
        unsigned cents = (seed >> 8) % 100000;
        snprintf(line, sizeof line, "  <item id='i%d' cat='%d' price='%u.%02u' name='Item number %d'/>\n", i, i % 10,
                 cents / 100, cents % 100, i);
        s += line;
    }
    s += "</catalog>\n";
    return s;
}

using Clock = std::chrono::steady_clock;

struct Case {
    std::string name;
    std::function<size_t()> run;  // the count it found, to check and to keep it honest
    std::vector<double> ms;
};

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

RZXMLListElement* NewList() {
    RZXMLListElement* list = CreateRZXMLListElement();
    if (list == nullptr) abort();
    return list;
}

// XPath, then each price string taken once, then a stable sort by it.
size_t PugiSorted(const pugi::xpath_query& query, const pugi::xml_document& doc) {
    pugi::xpath_node_set nodes = query.evaluate_node_set(doc);
    std::vector<std::pair<const char*, pugi::xml_node>> keyed;
    keyed.reserve(nodes.size());
    for (const pugi::xpath_node& n : nodes) keyed.emplace_back(n.node().attribute("price").value(), n.node());
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return strcmp(a.first, b.first) < 0; });
    return keyed.size();
}

}  // namespace

int main(int argc, char** argv) {
    int items = argc > 1 && argv[1][0] != '-' ? atoi(argv[1]) : 300000;
    int rounds = argc > 2 && argv[2][0] != '-' ? atoi(argv[2]) : 5;
    bool oneByOneAll = argc > 1 && strcmp(argv[argc - 1], "--one-by-one-all") == 0;
    bool oneByOne = oneByOneAll || (argc > 1 && strcmp(argv[argc - 1], "--one-by-one") == 0);

    std::string utf8 = AttrsCatalog(items);
    std::u16string utf16(utf8.begin(), utf8.end());
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    if (!root->Parse(utf16.c_str(), &position, static_cast<int32_t>(utf16.size()))) abort();
    RZXMLElement* catalog = root->GetChildCount() > 0 ? root : nullptr;
    if (catalog == nullptr) abort();
    pugi::xml_document doc;
    if (!doc.load_buffer(utf8.data(), utf8.size())) abort();
    pugi::xpath_query tenthQuery("//item[@cat='3']");
    pugi::xpath_query allQuery("//item");
    printf("%d items, %.1f MB of UTF-16; best and median of %d rounds, ms\n", items,
           static_cast<double>(utf16.size() * 2) / 1e6, rounds);

    // Sources for the refines, made once: the tenth and all items, in
    // document order.
    RZXMLListElement* tenth = NewList();
    RZXMLListElement* all = NewList();
    tenth->Select(u"item", catalog, true, u"attrib.cat.value='3'", nullptr);
    all->Select(u"item", catalog, true, nullptr, nullptr);

    auto selectCase = [&](const char16_t* condition, const char16_t* key, rzxml::Placement placement) {
        return [=]() {
            RZXMLListElement* list = NewList();
            rzxml::RunSelect(*list, u"item", catalog, true, condition, key, placement);
            size_t n = static_cast<size_t>(list->GetCount());
            DeleteRZXMLListElement(list);
            return n;
        };
    };
    auto refineCase = [&](RZXMLListElement* source, const char16_t* key, rzxml::Placement placement) {
        return [=]() {
            RZXMLListElement* list = NewList();
            rzxml::RunRefine(*list, source, u"attrib.price", key, placement);
            size_t n = static_cast<size_t>(list->GetCount());
            DeleteRZXMLListElement(list);
            return n;
        };
    };
    using rzxml::Placement;
    const char16_t* tenthCondition = u"attrib.cat.value='3'";
    std::vector<Case> cases;
    cases.push_back({"rzxml select tenth", selectCase(tenthCondition, nullptr, Placement::Batched), {}});
    cases.push_back({"pugixml xpath tenth", [&]() { return tenthQuery.evaluate_node_set(doc).size(); }, {}});
    cases.push_back({"rzxml select tenth by price", selectCase(tenthCondition, u"price", Placement::Batched), {}});
    cases.push_back({"pugixml xpath+sort tenth", [&]() { return PugiSorted(tenthQuery, doc); }, {}});
    cases.push_back({"rzxml select all by price", selectCase(nullptr, u"price", Placement::Batched), {}});
    cases.push_back({"pugixml xpath+sort all", [&]() { return PugiSorted(allQuery, doc); }, {}});
    cases.push_back({"rzxml refine tenth", refineCase(tenth, nullptr, Placement::Batched), {}});
    cases.push_back({"rzxml refine all", refineCase(all, nullptr, Placement::Batched), {}});
    cases.push_back({"rzxml refine tenth by price", refineCase(tenth, u"price", Placement::Batched), {}});
    cases.push_back({"rzxml refine all by price", refineCase(all, u"price", Placement::Batched), {}});
    if (oneByOne) {
        cases.push_back({"one-by-one select tenth by price",
                         selectCase(tenthCondition, u"price", Placement::OneByOneReference),
                         {}});
        cases.push_back(
            {"one-by-one select all by price", selectCase(nullptr, u"price", Placement::OneByOneReference), {}});
        cases.push_back({"one-by-one refine tenth", refineCase(tenth, nullptr, Placement::OneByOneReference), {}});
        cases.push_back(
            {"one-by-one refine tenth by price", refineCase(tenth, u"price", Placement::OneByOneReference), {}});
    }
    if (oneByOneAll) {
        cases.push_back({"one-by-one refine all", refineCase(all, nullptr, Placement::OneByOneReference), {}});
        cases.push_back(
            {"one-by-one refine all by price", refineCase(all, u"price", Placement::OneByOneReference), {}});
    }

    for (int r = 0; r < rounds; ++r) {
        for (Case& c : cases) {
            Clock::time_point start = Clock::now();
            size_t found = c.run();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (found == 0) abort();
            c.ms.push_back(ms);
        }
    }
    for (const Case& c : cases) printf("%-36s %9.2f %9.2f\n", c.name.c_str(), Best(c.ms), Median(c.ms));

    auto best = [&](const char* name) {
        for (const Case& c : cases) {
            if (c.name == name) return Best(c.ms);
        }
        return 0.0;
    };
    printf("\nspeed against pugixml (its time / rzxml's, best):\n");
    printf("  select tenth                       %6.2f\n", best("pugixml xpath tenth") / best("rzxml select tenth"));
    printf("  select tenth by price              %6.2f\n",
           best("pugixml xpath+sort tenth") / best("rzxml select tenth by price"));
    printf("  select all by price                %6.2f\n",
           best("pugixml xpath+sort all") / best("rzxml select all by price"));
    printf("growth from the tenth to all (10x the matches; at most 11 is n log n):\n");
    printf("  select by price                    %6.2f\n",
           best("rzxml select all by price") / best("rzxml select tenth by price"));
    printf("  refine                             %6.2f\n", best("rzxml refine all") / best("rzxml refine tenth"));
    printf("  refine by price                    %6.2f\n",
           best("rzxml refine all by price") / best("rzxml refine tenth by price"));

    DeleteRZXMLListElement(tenth);
    DeleteRZXMLListElement(all);
    DeleteRZXMLElement(root);
    return 0;
}
