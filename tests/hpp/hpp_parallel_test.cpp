// Reading one text on several threads: the split read gives the tree, the
// result and the position of one Parse, member for member, on tricky
// markup, with a cut at every item, on failures at every place, and on a
// host's executor; several such reads run at once (Concurrency.).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "rzxml.hpp"
#include "support/member_dump.h"

namespace {

using rzxml::detail::ReadSplit;

// Every public member of the tree; the array capacities, which are the
// library's bookkeeping, left out.
std::string Members(const RZXMLElement* root) {
    if (root == nullptr) return "(none)";
    static const std::regex kCapacity("/[0-9]+>");
    return std::regex_replace(rzxml_test::DumpMembers(root), kCapacity, ">");
}

rzxml::ParallelOptions Threads(unsigned threads) {
    rzxml::ParallelOptions options;
    options.threads = threads;
    options.threshold = 0;
    return options;
}

// The item starts the plan finds, each a place where a range may begin.
std::vector<std::size_t> ItemStarts(const std::u16string& text) {
    rzxml::split::Plan plan;
    std::vector<std::size_t> every;
    for (std::size_t i = 0; i < text.size(); ++i) every.push_back(i);
    if (!rzxml::split::MakePlan(text, 1, &every, &plan)) return {};
    std::vector<std::size_t> starts;
    for (const rzxml::split::Range& range : plan.ranges) starts.push_back(range.begin);
    return starts;
}

// A split read with cuts equals one Parse; true when the split read did not give up.
bool SplitEqualsWhole(const std::u16string& text, const std::vector<std::size_t>& cuts) {
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::ParseResult whole = library.ParseTerminated(text.c_str(), text.size());
    rzxml::detail::SplitRead split = ReadSplit(library.api(), text.c_str(), text.size(), Threads(3), &cuts);
    if (!split.root) return false;
    EXPECT_TRUE(whole) << "a split read of a text that one Parse refuses";
    EXPECT_EQ(static_cast<int32_t>(split.position), whole.position);
    EXPECT_EQ(Members(split.root.get()), Members(whole.root.get()));
    return true;
}

// Tricky markup at the root's level and inside its items.
const char16_t* const kTricky[] = {
    u"<r><a/><b/></r>",
    u"<?xml version='1.0'?>\n<!DOCTYPE r [<!ENTITY x 'y'>]>\n<r>\n  <a>1</a>\n  <b>2</b>\n</r>\n",
    u"<r>  lead <a/> mid &amp; more <b/>  tail  </r>",
    u"<r> <a/> <b/> x <c/> </r>",
    u"<r>\n<a/>\n</r>",
    u"<r><a/>&#x20;<b/>&#x41;&lt;<c/></r>",
    u"<r><a>x</a><![CDATA[ <b> ]] > </r> ]]><c/></r>",
    u"<r><![CDATA[first]]><![CDATA[]]></r>",
    u"<r><!-- a > b --> <a/> <!-- <c> --> <b/></r>",
    u"<r><a><!-- </a> --></a><b/></r>",
    u"<r><a v='>' w=\"</a>\"/><b v='&apos;&#x27;'/></r>",
    u"<r><a v='&#x'b;' w='x'/><c/></r>",
    u"<r><?pi <a> ?><a/><?pi?>text<b/><? ></r>",
    u"<r><!DOCTYPE <a> <b>><a/></r>",
    u"<r>&amp<a/>&#x; <b/>&#x41;</r>",
    u"<r><a></a><b></b><a><a><a/></a></a></r>",
    u"<r x='1'   y=\"2\" ><a /><b\t/><c   z='3'/></r> trailing <!-- c -->",
    u"<r><a / ><b/></a><c/></r>",
    u"<r><CDATA/><a>t</a></r>",
    u"<r><a/>x<b/>y</r><second/>",
    u"<r>\t\r\n<a/>\t\r\n<b/>\t\r\n</r>",
};

TEST(HppParallel, TrickyMarkupSplitAtEveryItem) {
    for (const char16_t* entry : kTricky) {
        const std::u16string text(entry);
        SCOPED_TRACE(rzxml::Utf16ToUtf8(text));
        const std::vector<std::size_t> starts = ItemStarts(text);
        ASSERT_FALSE(starts.empty()) << "the plan finds no item";
        EXPECT_TRUE(SplitEqualsWhole(text, starts)) << "every cut at once";
        for (const std::size_t start : starts) EXPECT_TRUE(SplitEqualsWhole(text, {start})) << "cut at " << start;
    }
}

// The plan of the pass over the whole text: its verdict and every part.
std::string PlanOf(bool made, const rzxml::split::Plan& plan) {
    if (!made) return "(not cut)";
    std::string out = rzxml::Utf16ToUtf8(plan.outline) + " end " + std::to_string(plan.rootEnd) + " items " +
                      std::to_string(plan.items) + ":";
    for (const rzxml::split::Range& range : plan.ranges) {
        out += " " + std::to_string(range.begin) + "-" + std::to_string(range.end) + "/" + std::to_string(range.items);
    }
    return out;
}

std::string SerialPlan(const std::u16string& text, std::size_t perRange) {
    rzxml::split::Plan plan;
    const bool made = rzxml::split::MakePlan(text, perRange, nullptr, &plan);
    return PlanOf(made, plan);
}

std::string ChunkedPlan(const std::u16string& text, std::size_t perRange, const std::vector<std::size_t>& bounds) {
    rzxml::split::Plan plan;
    const bool made = rzxml::split::MakePlanInChunks(text, perRange, nullptr, bounds, &plan);
    return PlanOf(made, plan);
}

// Chunks whose guess is wrong: the first tag-like "<" of the chunk inside a
// comment, CDATA, a value, an instruction, an internal subset or a
// reference; the pass must then scan the chunk itself.
const char16_t* const kMisleading[] = {
    u"<r><a/><!-- <a> </a> <b/> --><b>x</b></r>",
    u"<r><a/><![CDATA[ <a> </a> <b/> ]]><b>x</b><![CDATA[</r>]]></r>",
    u"<r><a v='<b> </a>' w=\"</r><c/>\"/><b/></r>",
    u"<r><?pi <a> </a> </r> ?><b/><? <c/> ?></r>",
    u"<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e '<a></a>'>]><r><a/><b/></r>",
    u"<r><a/>&#x<b/>;<c/></r>",
    u"<r><a v='&#x<b/>;'/><c/></r>",
    u"<r><a v='&#x<b/>;'/>text<c/></r>",
    u"<r><a><b v='&#x<b/>;'/>x</a><c/></r>",
    u"<r><a><b><c/></b></a></r> trailing <d> </e> <!-- open",
    u"<r><a></a></r></b></c><d/>",
    u"<r><a/></r><x><y/></x>",
    u"<r> <a/> </r",
    u"<r><a><b/></a><!-- -- > <c/> --><d/></r>",
    u"<r><!DOCTYPE <a> <b>><a/><b/></r>",
};

// Roots with few children, some of them large: such a child is read as the
// root is, its children in ranges of their own and its tag and body text
// from its outline.
std::u16string Kids(int count, const std::u16string& between) {
    std::u16string out;
    for (int i = 0; i < count; ++i) {
        out += u"<k n='" + rzxml::Utf8ToUtf16(std::to_string(i)) + u"'>v&amp;" + rzxml::Utf8ToUtf16(std::to_string(i)) +
               u"</k>" + between;
    }
    return out;
}

std::vector<std::u16string> FewLargeChildren() {
    return {
        u"<r><c a='1'>" + Kids(40, u"") + u"</c></r>",
        u"<r>\n<c>" + Kids(20, u"\n") + u"</c>\n<c>" + Kids(20, u"\n") + u"</c>\n</r>",
        u"<r> lead <c b='x'> t1 " + Kids(30, u" run &lt; ") + u" tail </c> after <s/></r>",
        u"<r><s/><c><![CDATA[<k>]]>" + Kids(30, u"<!-- <k> --><?pi <k ?>") + u"<e/></c><s>x</s></r>",
        u"<r><c><c>" + Kids(30, u"") + u"</c><c>" + Kids(30, u"") + u"</c></c></r>",
        u"<r><c>" + Kids(30, u"") + u"&#x20;</c></r>",
        u"<r><c>\t" + Kids(30, u"\t") + u"</c>&#x41;</r>",
    };
}

// How many of the root's items a plan reads as roots of their own.
std::size_t LargeItemsPlanned(const std::u16string& text, unsigned threads) {
    const std::size_t perRange = std::max<std::size_t>(1, text.size() / (threads * rzxml::detail::kRangesPerThread));
    rzxml::split::Plan plan;
    plan.ranges.reserve(text.size() + 1);
    plan.large.reserve(text.size());
    if (!rzxml::split::MakePlan(text, perRange, nullptr, &plan, rzxml::split::RangesDone(), 2 * perRange)) return 0;
    return plan.large.size();
}

TEST(HppParallel, LargeChildrenAreCutBetweenTheirChildren) {
    const rzxml::Library library = rzxml::Library::Linked();
    for (const std::u16string& text : FewLargeChildren()) {
        SCOPED_TRACE(rzxml::Utf16ToUtf8(text));
        const rzxml::ParseResult whole = library.ParseTerminated(text.c_str(), text.size());
        ASSERT_TRUE(whole);
        for (const unsigned threads : {3u, 8u}) {
            EXPECT_GE(LargeItemsPlanned(text, threads), 1u) << threads;
            rzxml::detail::SplitRead split = ReadSplit(library.api(), text.c_str(), text.size(), Threads(threads));
            ASSERT_TRUE(split.root) << "read whole on " << threads;
            EXPECT_EQ(static_cast<int32_t>(split.position), whole.position);
            EXPECT_EQ(Members(split.root.get()), Members(whole.root.get())) << threads;
        }
        // Cut at every child of the large items, and at each one alone.
        std::vector<std::size_t> every;
        for (std::size_t at = 0; at < text.size(); ++at) every.push_back(at);
        EXPECT_TRUE(SplitEqualsWhole(text, every)) << "every cut at once";
        for (std::size_t at = text.find(u"<k"); at != std::u16string::npos; at = text.find(u"<k", at + 1)) {
            EXPECT_TRUE(SplitEqualsWhole(text, {at})) << "cut at " << at;
        }
    }
}

TEST(HppParallel, FailuresInsideALargeChildAreOneParsesFailures) {
    const rzxml::Library library = rzxml::Library::Linked();
    const std::u16string good = FewLargeChildren()[2];
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const char16_t bad : {u'<', u'>', u'\'', u'&', u'/'}) {
            std::u16string text = good;
            text[at] = bad;
            const rzxml::ParseResult whole = library.ParseTerminated(text.c_str(), text.size());
            for (const unsigned threads : {3u, 8u}) {
                // The tasks run at once, on this thread, but for one damage
                // on three threads: the same plans, quicker.
                rzxml::ParallelOptions options = Threads(threads);
                if (threads == 8 || bad != u'<') options.executor = [](std::function<void()> task) { task(); };
                const rzxml::ParseResult split = library.ParseTerminated(text.c_str(), text.size(), options);
                ASSERT_EQ(split.status, whole.status) << at;
                ASSERT_EQ(split.position, whole.position) << at;
                ASSERT_EQ(Members(split.root.get()), Members(whole.root.get())) << at;
            }
        }
    }
}

// Texts that are read whole: nothing to cut, or a root that is not an
// element with an end tag.
TEST(HppParallel, TextsWithoutItemsAreReadWhole) {
    const rzxml::Library library = rzxml::Library::Linked();
    for (const char16_t* entry : {u"<r/>", u"<![CDATA[x]]>", u"<r>text</r>", u"", u"text", u"</r>", u"<r><a>",
                                  u"<r><a/>&#x<b/>;<c/></r>", u"<r><a / ><b/></r>", u"<r>&amp<a/>&#x<; <b/></r>"}) {
        const std::u16string text(entry);
        EXPECT_FALSE(ReadSplit(library.api(), text.c_str(), text.size(), Threads(4)).root) << rzxml::Utf16ToUtf8(text);
        const rzxml::ParseResult whole = library.ParseTerminated(text.c_str(), text.size());
        const rzxml::ParseResult split = library.ParseTerminated(text.c_str(), text.size(), Threads(4));
        EXPECT_EQ(split.status, whole.status);
        EXPECT_EQ(split.position, whole.position);
        EXPECT_EQ(Members(split.root.get()), Members(whole.root.get()));
    }
}

// A document of many items with text, attributes, references and nesting.
std::u16string Sample(int items) {
    std::u16string text = u"<?xml version='1.0'?>\n<catalog kind='x'>\n";
    for (int i = 0; i < items; ++i) {
        const std::u16string n = rzxml::Utf8ToUtf16(std::to_string(i));
        switch (i % 4) {
            case 0: text += u"  <book id='" + n + u"' note='a &gt; b'><title>T&amp;" + n + u"</title></book>\n"; break;
            case 1: text += u"  <empty n=\"" + n + u"\"/>\n"; break;
            case 2: text += u"  <deep><d><d><d>" + n + u"</d></d>tail</d></deep> loose &lt;" + n + u" text\n"; break;
            default: text += u"  <![CDATA[<raw " + n + u">]]><!-- c > -->\n"; break;
        }
    }
    return text + u"</catalog>\n";
}

TEST(HppParallel, FailureAtEveryPlaceIsOneParsesFailure) {
    const std::u16string good = Sample(4);
    const rzxml::Library library = rzxml::Library::Linked();
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const char16_t bad : {u'<', u'>', u'\'', u'&', u'/'}) {
            std::u16string text = good;
            text[at] = bad;
            const rzxml::ParseResult whole = library.ParseTerminated(text.c_str(), text.size());
            const rzxml::ParseResult split = library.ParseTerminated(text.c_str(), text.size(), Threads(3));
            ASSERT_EQ(split.status, whole.status) << at;
            ASSERT_EQ(split.position, whole.position) << at;
            ASSERT_EQ(Members(split.root.get()), Members(whole.root.get())) << at;
        }
        const std::u16string cut = good.substr(0, at);
        const rzxml::ParseResult whole = library.ParseTerminated(cut.c_str(), cut.size());
        const rzxml::ParseResult split = library.ParseTerminated(cut.c_str(), cut.size(), Threads(3));
        ASSERT_EQ(split.status, whole.status) << at;
        ASSERT_EQ(split.position, whole.position) << at;
        ASSERT_EQ(Members(split.root.get()), Members(whole.root.get())) << at;
    }
}

TEST(HppParallel, LongDocumentThroughTheDocument) {
    const std::u16string text = Sample(4000);
    rzxml::Document single;
    ASSERT_TRUE(single.Parse(text));
    rzxml::LoadOptions options;
    options.parallel = Threads(4);
    rzxml::Document split;
    const rzxml::LoadResult result = split.Parse(text, options);
    ASSERT_TRUE(result) << result.Description();
    EXPECT_EQ(result.position, static_cast<int32_t>(text.rfind(u'>')));
    EXPECT_EQ(Members(split.root().get()), Members(single.root().get()));
    // And the split read did not give up and read the text whole.
    EXPECT_TRUE(ReadSplit(rzxml::Library::Linked().api(), text.c_str(), text.size(), Threads(4)).root);
    // Load takes the same options.
    const std::string bytes = rzxml::Utf16ToUtf8(text);
    rzxml::Document loaded;
    ASSERT_TRUE(loaded.Load(bytes, options));
    EXPECT_EQ(Members(loaded.root().get()), Members(single.root().get()));
}

// Small documents of the benchmark's four shapes: many elements with
// attributes, prose with elements inside it and text between the root's
// children, many tiny siblings, and a few long chains.
std::u16string Shape(int shape) {
    std::u16string text;
    switch (shape) {
        case 0:
            text = u"<?xml version='1.0'?>\n<catalog>\n";
            for (int i = 0; i < 500; ++i) {
                text += u"<item id='i" + rzxml::Utf8ToUtf16(std::to_string(i)) +
                        u"' sku=\"8\" name='caf\u00E9 &amp; &#x20AC;'><note>n&lt;</note></item>\n";
            }
            return text + u"</catalog>";
        case 1:
            text = u"<article lang='en'>\n";
            for (int i = 0; i < 300; ++i) {
                text += u"<p id='p'>body text &quot;<a href='#'>link</a> more \U0001D11E</p> between &#x20; runs\n";
            }
            return text + u"  </article>";
        case 2:
            text = u"<list>";
            for (int i = 0; i < 3000; ++i) text += u"<c i='" + rzxml::Utf8ToUtf16(std::to_string(i)) + u"' v='&amp;'/>";
            return text + u"</list>";
        default:
            text = u"<deep>";
            for (int chain = 0; chain < 28; ++chain) {
                for (int i = 0; i < 200; ++i) text += u"<d>";
                text += u"caf\u00E9";
                for (int i = 0; i < 200; ++i) text += u"</d>";
            }
            return text + u"</deep>";
    }
}

// Every chunk cut the pass may meet: one cut at every place, two cuts at
// every pair of places, and a cut at every unit at once, at several range
// sizes; the chunked plan is the serial plan.
TEST(HppParallel, ChunkedPreScanPlansAsTheSerialOne) {
    std::vector<std::u16string> texts(std::begin(kMisleading), std::end(kMisleading));
    texts.insert(texts.end(), std::begin(kTricky), std::end(kTricky));
    texts.push_back(Sample(3));
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(rzxml::Utf16ToUtf8(text));
        for (const std::size_t perRange : {std::size_t{1}, std::size_t{9}, text.size()}) {
            const std::string serial = SerialPlan(text, perRange);
            std::vector<std::size_t> every;
            for (std::size_t at = 1; at < text.size(); ++at) every.push_back(at);
            ASSERT_EQ(ChunkedPlan(text, perRange, every), serial) << "a chunk at every unit";
            for (std::size_t a = 0; a < text.size(); ++a) {
                ASSERT_EQ(ChunkedPlan(text, perRange, {a}), serial) << "one cut at " << a;
                for (std::size_t b = a + 1; b < text.size(); ++b) {
                    ASSERT_EQ(ChunkedPlan(text, perRange, {a, b}), serial) << "cuts at " << a << " and " << b;
                }
            }
        }
    }
}

// The chunks take over where their guess holds: on the shapes, their plan
// is the serial one at chunks of every size.
TEST(HppParallel, ChunkedPreScanOnTheShapes) {
    for (int shape = 0; shape < 4; ++shape) {
        const std::u16string text = Shape(shape);
        const std::string serial = SerialPlan(text, 997);
        for (const std::size_t size : {std::size_t{7}, std::size_t{64}, std::size_t{1000}, std::size_t{4099}}) {
            std::vector<std::size_t> bounds;
            for (std::size_t at = size; at < text.size(); at += size) bounds.push_back(at);
            EXPECT_EQ(ChunkedPlan(text, 997, bounds), serial) << shape << " in chunks of " << size;
        }
    }
}

// Long documents whose chunks on the threads begin inside a construct that
// spans several of them (a comment full of tags, CDATA, a value holding
// "<", an instruction, an internal subset before the root, an item nested
// deeper than a chunk): read as one Parse reads them, through the threads'
// pre-scan and not given up.
TEST(HppParallel, ChunksBeginningInsideLongConstructs) {
    const std::size_t chunk = rzxml::detail::kChunkUnits;
    const auto many = [](const std::u16string& piece, std::size_t units) {
        std::u16string out;
        while (out.size() < units) out += piece;
        return out;
    };
    const auto times = [](const std::u16string& piece, std::size_t count) {
        std::u16string out;
        for (std::size_t i = 0; i < count; ++i) out += piece;
        return out;
    };
    const std::u16string items = many(u"<i a='1'>t</i>\n", chunk);
    const std::u16string texts[] = {
        u"<r>" + items + u"<!--" + many(u"<a></a></r><b/>", 3 * chunk) + u"-->" + items + u"</r>",
        u"<r>" + items + u"<![CDATA[" + many(u"<a></a></r><b/>", 3 * chunk) + u"]]>" + items + u"</r>",
        u"<r>" + items + u"<i v='" + many(u"<a></a></r><b/>", 3 * chunk) + u"'/>" + items + u"</r>",
        u"<r>" + items + u"<?pi " + many(u"<a </a </r <b/ ", 3 * chunk) + u"?>" + items + u"</r>",
        u"<!DOCTYPE r [" + many(u"<!ENTITY e '<a></a>'>", 3 * chunk) + u"]><r>" + items + items + u"</r>",
        u"<r>" + items + times(u"<d>", chunk / 2) + times(u"</d>", chunk / 2) + items + u"</r>",
        u"<r>" + items + u"<i>" + many(u"<d>x</d>", 3 * chunk) + u"</i>" + items + u"</r>",
        // The same inside one large child of the root, which has a pass of its own.
        u"<r><c>" + items + u"<!--" + many(u"<a></a></c><b/>", 3 * chunk) + u"-->" + items + u"</c></r>",
        u"<r><c>" + items + u"<![CDATA[" + many(u"<a></a></c><b/>", 3 * chunk) + u"]]>" + items + u"</c></r>",
        u"<r><c>" + items + u"<i v='" + many(u"<a></a></c><b/>", 3 * chunk) + u"'/>" + items + u"</c></r>",
        u"<r><c>" + items + times(u"<d>", chunk / 2) + times(u"</d>", chunk / 2) + items + u"</c></r>",
    };
    const rzxml::Library library = rzxml::Library::Linked();
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(&text - texts);
        const std::string serial = SerialPlan(text, text.size() / 16);
        std::vector<std::size_t> bounds;
        for (std::size_t at = chunk; at < text.size(); at += chunk) bounds.push_back(at);
        EXPECT_EQ(ChunkedPlan(text, text.size() / 16, bounds), serial);
        const rzxml::ParseResult whole = library.ParseTerminated(text.c_str(), text.size());
        ASSERT_TRUE(whole);
        rzxml::detail::SplitRead split = ReadSplit(library.api(), text.c_str(), text.size(), Threads(5));
        ASSERT_TRUE(split.root) << "read whole";
        EXPECT_EQ(static_cast<int32_t>(split.position), whole.position);
        EXPECT_EQ(Members(split.root.get()), Members(whole.root.get()));
    }
    // A reference over a "<" in the root's own text, chunks after the
    // first: the pass fails there, as the serial one does, and the text is
    // read whole.
    const std::u16string covered = u"<r>" + items + items + u"&#x<i/>;" + items + u"</r>";
    EXPECT_EQ(SerialPlan(covered, 1000), "(not cut)");
    EXPECT_FALSE(ReadSplit(library.api(), covered.c_str(), covered.size(), Threads(5)).root);
}

TEST(HppParallel, TheFourShapesOnSeveralThreads) {
    const rzxml::Library library = rzxml::Library::Linked();
    for (int shape = 0; shape < 4; ++shape) {
        const std::u16string text = Shape(shape);
        const rzxml::ParseResult whole = library.Parse(text);
        ASSERT_TRUE(whole) << shape;
        for (const unsigned threads : {2u, 4u, 8u}) {
            rzxml::detail::SplitRead split = ReadSplit(library.api(), text.c_str(), text.size(), Threads(threads));
            ASSERT_TRUE(split.root) << shape << " on " << threads << " threads was read whole";
            EXPECT_EQ(static_cast<int32_t>(split.position), whole.position) << shape;
            EXPECT_EQ(Members(split.root.get()), Members(whole.root.get())) << shape << " on " << threads;
        }
    }
}

TEST(HppParallel, BelowTheThresholdOrOnOneOrTwoThreadsNothingIsSplit) {
    const std::u16string text = Sample(40);
    int tasks = 0;
    rzxml::ParallelOptions options = Threads(4);
    options.executor = [&tasks](std::function<void()> task) {
        ++tasks;
        task();
    };
    options.threshold = text.size() + 1;
    const rzxml::Library library = rzxml::Library::Linked();
    EXPECT_TRUE(library.Parse(text, options));
    EXPECT_EQ(tasks, 0);
    options.threshold = 0;
    options.threads = 1;
    EXPECT_TRUE(library.Parse(text, options));
    EXPECT_EQ(tasks, 0);
    options.threads = 2;  // one thread would plan while the other reads: no faster
    EXPECT_TRUE(library.Parse(text, options));
    EXPECT_EQ(tasks, 0);
    // On four, the executor runs tasks (at once, here: the planning thread
    // reads each range as the pre-scan completes it).
    options.threads = 4;
    const rzxml::ParseResult split = library.Parse(text, options);
    EXPECT_TRUE(split);
    EXPECT_GT(tasks, 0);
    EXPECT_EQ(Members(split.root.get()), Members(library.Parse(text).root.get()));
}

TEST(Concurrency, SplitReadsOnAHostsThreadsAndManyAtOnce) {
    const std::u16string text = Sample(3000);
    const rzxml::Library library = rzxml::Library::Linked();
    const std::string expected = Members(library.Parse(text).root.get());
    std::atomic<int> ran{0};
    rzxml::ParallelOptions options = Threads(4);
    options.executor = [&ran](std::function<void()> task) {
        ++ran;
        std::thread(std::move(task)).detach();
    };
    std::vector<std::thread> hosts;
    std::vector<std::string> got(4);
    for (int h = 0; h < 4; ++h) {
        hosts.emplace_back([&, h] {
            const rzxml::ParseResult result = library.Parse(text, h % 2 == 0 ? options : Threads(3));
            got[h] = Members(result.root.get());
        });
    }
    for (std::thread& host : hosts) host.join();
    for (const std::string& members : got) EXPECT_EQ(members, expected);
    EXPECT_GE(ran.load(), 2);  // each read on the executor handed it tasks
}

// Chunks scanned ahead on the threads and a large child of the root read
// as the root is, several reads at once.
TEST(Concurrency, ChunksAheadAndALargeChildOnThreads) {
    const std::u16string text = u"<r><s/>\n<c a='1'>" + Kids(12000, u"\n") + u"</c>\n<s>t</s></r>";
    ASSERT_GT(text.size(), 4 * rzxml::detail::kChunkUnits);
    ASSERT_GE(LargeItemsPlanned(text, 4), 1u);
    const rzxml::Library library = rzxml::Library::Linked();
    const std::string expected = Members(library.Parse(text).root.get());
    std::vector<std::thread> hosts;
    std::vector<std::string> got(3);
    std::vector<char> split(3, 0);
    for (int h = 0; h < 3; ++h) {
        hosts.emplace_back([&, h] {
            rzxml::detail::SplitRead read = ReadSplit(library.api(), text.c_str(), text.size(), Threads(4 + h));
            split[h] = read.root != nullptr;
            got[h] = Members(read.root.get());
        });
    }
    for (std::thread& host : hosts) host.join();
    for (int h = 0; h < 3; ++h) {
        EXPECT_TRUE(split[h]) << "read whole";
        EXPECT_EQ(got[h], expected);
    }
}

}  // namespace

namespace {

#if defined(RZXML_HPP_SPLIT_DECODE)

// UTF-8 of one to four bytes a character, long enough for many chunks.
std::string Utf8Sample(int items = 3000) {
    std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n<r>\n";
    for (int i = 0; i < items; ++i) {
        text += "<t n='" + std::to_string(i) + "'>a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
        text.append(static_cast<std::size_t>(i % 5), 'x');
        text += "</t>\n";
    }
    return text + "</r>\n";
}

// A file name of this process's own: the same tests may run at once in
// other builds' executables.
std::string UniquePath(const std::string& name) {
    std::random_device random;
    return testing::TempDir() + std::to_string(random()) + "-" + name;
}

// The chunks of threads, decoded one after the other on this thread: the
// same cuts, without starting a thread for each of many small files.
rzxml::ParallelOptions CutsOf(unsigned threads) {
    rzxml::ParallelOptions options = Threads(threads);
    options.executor = [](const std::function<void()>& task) { task(); };
    return options;
}

std::u16string SplitDecoded(const std::string& path, const rzxml::ParallelOptions& options) {
    rzxml::detail::UnitRoom room;
    std::u16string_view view;
    rzxml::detail::DocumentForm form;
    if (!rzxml::detail::DecodeFileSplit(path.c_str(), &room, &view, &form, rzxml::kMaxTextUnits, options))
        return u"(refused)";
    return std::u16string(view);
}
std::u16string SplitDecoded(const std::string& path, unsigned threads) { return SplitDecoded(path, Threads(threads)); }

TEST(HppParallel, Utf8FileDecodedOnSeveralThreadsIsTheOneDecodersText) {
    const std::string path = UniquePath("hpp_parallel_utf8.xml");
    // A long file's chunks are read in several pieces, most decoded straight
    // into the text, the last of each through a buffer.
    struct Case {
        std::string bytes;
        std::vector<unsigned> threads;
    };
    const std::string shortFile = Utf8Sample();
    const std::string longFile = Utf8Sample(200000);
    const Case cases[] = {
        {shortFile, {2, 3, 8, 31}},
        {"\xEF\xBB\xBF" + shortFile, {2, 3, 8, 31}},
        {longFile, {2}},
    };
    for (const Case& file : cases) {
        ASSERT_TRUE(rzxml::WriteFile(path.c_str(), file.bytes));
        std::u16string whole;
        ASSERT_TRUE(rzxml::ReadDocument(path.c_str(), &whole));
        for (const unsigned threads : file.threads) EXPECT_TRUE(SplitDecoded(path, threads) == whole) << threads;
        if (file.bytes.size() > shortFile.size() + 3) continue;  // its text alone is what it adds

        const rzxml::Library library = rzxml::Library::Linked();
        const rzxml::ParseResult one = library.LoadFile(path.c_str());
        const rzxml::ParseResult split = library.LoadFile(path.c_str(), nullptr, Threads(4));
        ASSERT_TRUE(split) << split.Description();
        EXPECT_EQ(split.position, one.position);
        EXPECT_EQ(Members(split.root.get()), Members(one.root.get()));
    }
    std::remove(path.c_str());
}

// A fault anywhere is reported as the one decoder reports it: the same
// status, byte offset, line and column.
TEST(HppParallel, Utf8FaultsOnSeveralThreadsAreTheOneDecodersFaults) {
    const std::string path = UniquePath("hpp_parallel_fault.xml");
    const rzxml::Library library = rzxml::Library::Linked();
    // The long file's faults fall in pieces decoded straight into the text.
    struct Case {
        std::string good;
        std::size_t places;
        unsigned threads;
    };
    for (const Case& file : {Case{Utf8Sample(), 23, 4}, Case{Utf8Sample(200000), 3, 2}}) {
        const std::string& good = file.good;
        for (std::size_t at = 1100; at < good.size(); at += good.size() / file.places) {
            for (const std::string& damage : {std::string("\xFF"), std::string("\x80"), std::string("\xC3<"),
                                              std::string(1, '\0'), std::string("\xF0\x9F<")}) {
                std::string bytes = good;
                bytes.replace(at, damage.size(), damage);
                ASSERT_TRUE(rzxml::WriteFile(path.c_str(), bytes));
                std::u16string whole;
                const bool decodes = rzxml::ReadDocument(path.c_str(), &whole);
                // Texts are compared whole, not printed: they are long.
                EXPECT_TRUE(SplitDecoded(path, file.threads) == (decodes ? whole : u"(refused)")) << at;
                const rzxml::ParseResult one = library.LoadFile(path.c_str());
                const rzxml::ParseResult split = library.LoadFile(path.c_str(), nullptr, Threads(file.threads));
                EXPECT_EQ(split.status, one.status) << at;
                EXPECT_EQ(split.offset, one.offset) << at;
                EXPECT_EQ(split.line, one.line) << at;
                EXPECT_EQ(split.column, one.column) << at;
                EXPECT_EQ(split.location.line, one.location.line) << at;
                EXPECT_EQ(split.location.column, one.location.column) << at;
                EXPECT_EQ(Members(split.root.get()), Members(one.root.get())) << at;
            }
        }
    }
    std::remove(path.c_str());
}

// A UTF-16 file's forms: either byte order, with a byte order mark or,
// when the declaration names the order, without one.
struct Utf16Form {
    const char* name;
    bool bigEndian;
    bool mark;
};
constexpr Utf16Form kUtf16Forms[] = {
    {"LE, marked", false, true},
    {"BE, marked", true, true},
    {"LE, declared", false, false},
    {"BE, declared", true, false},
};

std::string Utf16Bytes(const std::u16string& text, const Utf16Form& form) {
    const std::u16string declared =
        std::u16string(u"<?xml version='1.0' encoding='") + (form.bigEndian ? u"UTF-16BE" : u"UTF-16LE") + u"'?>";
    const std::u16string whole = (form.mark ? std::u16string(1, u'\xFEFF') : declared) + text;
    std::string bytes;
    for (const char16_t unit : whole) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += form.bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Pairs everywhere, so that cuts fall beside and between their halves.
std::u16string Utf16Sample(int items) {
    std::u16string text = u"\n<r>";
    for (int i = 0; i < items; ++i) {
        text += u"<t n='" + rzxml::Utf8ToUtf16(std::to_string(i)) + u"'>\U0001F600a\u00E9\U0001D11E";
        text.append(static_cast<std::size_t>(i % 3), u'x');
        text += u"\U00010348</t>\n";
    }
    return text + u"</r>\n";
}

// A long text node of "x" and a pair, over and over: of the chunks cut
// there, those that begin on an "x" have the halves of a pair on either
// side of each boundary between their pieces.
std::u16string Utf16PairsSample(std::size_t repeats) {
    std::u16string text = u"<r>";
    for (std::size_t i = 0; i < repeats; ++i) text += u"x\U0001F600";
    return text + u"</r>";
}

// The split LoadFile of the file at path gives what one LoadFile gives:
// the status, byte offset, line and column of a fault, and the tree.
void ExpectLoadsAlike(const std::string& path, const rzxml::ParallelOptions& options, const std::string& where) {
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::ParseResult one = library.LoadFile(path.c_str());
    const rzxml::ParseResult split = library.LoadFile(path.c_str(), nullptr, options);
    EXPECT_EQ(split.status, one.status) << where;
    EXPECT_EQ(split.offset, one.offset) << where;
    EXPECT_EQ(split.line, one.line) << where;
    EXPECT_EQ(split.column, one.column) << where;
    EXPECT_EQ(split.location.line, one.location.line) << where;
    EXPECT_EQ(split.location.column, one.location.column) << where;
    EXPECT_EQ(split.position, one.position) << where;
    EXPECT_EQ(Members(split.root.get()), Members(one.root.get())) << where;
}

TEST(HppParallel, Utf16FileDecodedOnSeveralThreadsIsTheOneDecodersText) {
    const std::string path = UniquePath("hpp_parallel_utf16.xml");
    for (const Utf16Form& form : kUtf16Forms) {
        // A short file, cut at nearly every unit by some thread count.
        ASSERT_TRUE(rzxml::WriteFile(path.c_str(), Utf16Bytes(Utf16Sample(6), form)));
        std::u16string whole;
        ASSERT_TRUE(rzxml::ReadDocument(path.c_str(), &whole)) << form.name;
        for (unsigned threads = 2; threads <= 40; ++threads) {
            ASSERT_TRUE(SplitDecoded(path, CutsOf(threads)) == whole) << form.name << " cut for " << threads;
        }
        ExpectLoadsAlike(path, Threads(5), form.name);
        // A long one, its chunks read in pieces of a megabyte.
        ASSERT_TRUE(rzxml::WriteFile(path.c_str(), Utf16Bytes(Utf16PairsSample(1200000), form)));
        ASSERT_TRUE(rzxml::ReadDocument(path.c_str(), &whole)) << form.name;
        for (const unsigned threads : {2u, 3u}) {
            ASSERT_TRUE(SplitDecoded(path, threads) == whole) << form.name << " on " << threads;
        }
    }
    std::remove(path.c_str());
}

// A fault at every unit of a short file, split over many thread counts, is
// the one decoder's: the split decoder refuses it and LoadFile reports it
// at the same byte offset, line and column.
TEST(HppParallel, Utf16FaultsOnSeveralThreadsAreTheOneDecodersFaults) {
    const std::string path = UniquePath("hpp_parallel_utf16_fault.xml");
    const std::u16string good = Utf16Sample(3);
    struct Damage {
        const char* name;
        std::u16string units;
    };
    const Damage damages[] = {
        {"NUL", std::u16string(1, u'\0')},
        {"lone high surrogate", u"\xD83Dx"},
        {"lone low surrogate", u"x\xDE00"},
        {"two high surrogates", u"\xD83D\xD83D"},
    };
    for (const Utf16Form& form : kUtf16Forms) {
        for (const Damage& damage : damages) {
            for (std::size_t at = 1; at + damage.units.size() <= good.size(); ++at) {
                std::u16string text = good;
                text.replace(at, damage.units.size(), damage.units);
                ASSERT_TRUE(rzxml::WriteFile(path.c_str(), Utf16Bytes(text, form)));
                for (const unsigned threads : {2u, 3u, 7u, 16u}) {
                    const std::string where = std::string(form.name) + ", " + damage.name + " at " +
                                              std::to_string(at) + " cut for " + std::to_string(threads);
                    ASSERT_TRUE(SplitDecoded(path, CutsOf(threads)) == u"(refused)") << where;
                    ExpectLoadsAlike(path, CutsOf(threads), where);
                }
            }
        }
        // A high surrogate last, then a last unit cut off, with and without
        // that surrogate before it.
        for (const std::string& tail : {std::string("x"), std::string(form.bigEndian ? "\xD8\x3D" : "\x3D\xD8"),
                                        std::string(form.bigEndian ? "\xD8\x3D!" : "\x3D\xD8!")}) {
            ASSERT_TRUE(rzxml::WriteFile(path.c_str(), Utf16Bytes(good, form) + tail));
            for (const unsigned threads : {2u, 5u, 16u}) {
                const std::string where = std::string(form.name) + ", " + std::to_string(tail.size()) + " bytes more";
                ASSERT_TRUE(SplitDecoded(path, CutsOf(threads)) == u"(refused)") << where;
                ExpectLoadsAlike(path, Threads(threads), where);
            }
        }
    }
    std::remove(path.c_str());
}

TEST(Concurrency, FilesDecodedAndReadOnSeveralThreadsAtOnce) {
    const std::string path = UniquePath("hpp_parallel_concurrent.xml");
    for (const std::string& file : {Utf8Sample(), Utf16Bytes(Utf16Sample(3000), kUtf16Forms[1])}) {
        ASSERT_TRUE(rzxml::WriteFile(path.c_str(), file));
        const rzxml::Library library = rzxml::Library::Linked();
        const std::string expected = Members(library.LoadFile(path.c_str()).root.get());
        std::vector<std::string> got(3);
        std::vector<std::thread> hosts;
        for (std::size_t h = 0; h < got.size(); ++h) {
            hosts.emplace_back(
                [&, h] { got[h] = Members(library.LoadFile(path.c_str(), nullptr, Threads(4)).root.get()); });
        }
        for (std::thread& host : hosts) host.join();
        for (const std::string& members : got) EXPECT_EQ(members, expected);
    }
    std::remove(path.c_str());
}

#endif

}  // namespace
