// FindReadingNotes: which notes a text gets, where, in what order, and
// what their sentences say; and that each noted change is real, by what
// the library writes back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

using rzxml::NoteKind;

// The part of a note that the place tests compare. Lines and columns both count from 1: the
// DOCTYPE at the very start of a text is expected at 1:1.
struct Expected {
    NoteKind kind;
    std::size_t line;
    std::size_t column;
};

// EXPECT_EQ on two vectors of Expected compares them element by element with this, so a missing,
// extra or reordered note fails the test as well as a misplaced one.
bool operator==(const Expected& a, const Expected& b) {
    return a.kind == b.kind && a.line == b.line && a.column == b.column;
}

// gtest finds this operator by the argument's type and prints a failed list as kind@line:column;
// without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << rzxml::NoteKindName(e.kind) << "@" << e.line << ":" << e.column;
}

// Reduces each note to its kind and place and keeps the order in which FindReadingNotes returned
// them. Sentences and unit offsets are left out here and have tests of their own.
std::vector<Expected> Found(std::u16string_view text) {
    std::vector<Expected> found;
    for (const rzxml::ReadingNote& note : rzxml::FindReadingNotes(text)) {
        found.push_back({note.kind, note.location.line, note.location.column});
    }
    return found;
}

// The text is a plain pointer, so its view ends at the first NUL; a case with a NUL inside would
// be cut short there. An empty list of notes means that the text must yield none.
struct NoteCase {
    const char16_t* text;
    std::vector<Expected> notes;
};

TEST(HppReadingNotes, KindsAndPlaces) {
    const std::vector<NoteCase> cases = {
        // Plain XML the library reads and writes back alike.
        {u"<?xml version='1.0'?>\n<a x='1' y='&#x41;'>\n  <b>t&amp;u&#xD83D;&#xDE00;</b>\n</a>\n", {}},
        {u"\xFEFF<?xml version='1.0'?><a/>", {}},
        // Where the tree differs from what XML reads.
        {u"<a>&#65;&#X41;&#x00000041;</a>",
         {{NoteKind::UnreadCharacterReference, 1, 4},
          {NoteKind::UnreadCharacterReference, 1, 9},
          {NoteKind::UnreadCharacterReference, 1, 15}}},
        {u"<a><!-- <b> --></a>", {{NoteKind::Comment, 1, 4}, {NoteKind::AngleInComment, 1, 9}}},
        {u"<a k='v '>t\t</a>", {{NoteKind::TrailingSpaceInValue, 1, 8}, {NoteKind::TrailingSpaceInText, 1, 12}}},
        // Where a save writes something else.
        {u"<a>&nbsp;</a>", {{NoteKind::UnknownEntity, 1, 4}}},
        {u"<a t='R&D'>AT&T &#; &amp</a>",
         {{NoteKind::BareAmpersand, 1, 8},
          {NoteKind::BareAmpersand, 1, 14},
          {NoteKind::BareAmpersand, 1, 17},
          {NoteKind::BareAmpersand, 1, 21}}},
        {u"<a>&#xZZ;</a>", {{NoteKind::LooseCharacterReference, 1, 4}}},
        {u"<a>&#xD800;x</a>", {{NoteKind::SurrogateReference, 1, 4}}},
        {u"<a>&#x0;</a>", {{NoteKind::NoCharacterReference, 1, 4}}},
        {u"<a>&#x1F600;</a>", {{NoteKind::WideCharacterReference, 1, 4}}},
        {u"<a><?pi x > y?></a>", {{NoteKind::ProcessingInstruction, 1, 4}, {NoteKind::EarlyInstructionEnd, 1, 11}}},
        {u"<a b c='1'/>", {{NoteKind::AttributeWithoutValue, 1, 4}}},
        {u"<a 1b='x'/>", {{NoteKind::PassedOverInTag, 1, 4}}},
        // Exactly the same name: x and X differ, and so do tags.
        {u"<a x='1' X='2' x='3'><b x='4'/></a>", {{NoteKind::DuplicateAttribute, 1, 16}}},
        {u"<p>one<em>two</em>three</p>", {{NoteKind::TextAfterChild, 1, 19}}},
        {u"<a><![CDATA[x]]></a>", {{NoteKind::CharacterData, 1, 4}}},
        {u"<!DOCTYPE a [<!ENTITY e 'x'>]>\n<a/>", {{NoteKind::Doctype, 1, 1}}},
        {u"<a><!ELEMENT a ANY></a>", {{NoteKind::Declaration, 1, 4}}},
        // Only the declaration at the very start is the library's to drop.
        {u"<?xml-stylesheet href='s'?><a/>", {{NoteKind::ProcessingInstruction, 1, 1}}},
        {u"\n<?xml version='1.0'?><a/>", {{NoteKind::ProcessingInstruction, 2, 1}}},
        // Columns in characters: two multi-unit characters and a line
        // break come before the note on line 3.
        {u"<a>\n\xE9\xD83D\xDE00\n  \xD83D\xDE00&#65;</a>", {{NoteKind::UnreadCharacterReference, 3, 4}}},
        // A run's own note takes its place before the references it holds.
        {u"<a><b/>x &bogus; \n</a>",
         {{NoteKind::TextAfterChild, 1, 8}, {NoteKind::UnknownEntity, 1, 10}, {NoteKind::TrailingSpaceInText, 1, 17}}},
        // Reading stops with the root.
        {u"<a/><b>&#65;</b><!-- c -->", {}},
    };
    for (const NoteCase& c : cases) {
        // The text goes out as UTF-8 so that a failure shows which case it was.
        EXPECT_EQ(Found(c.text), c.notes) << rzxml::Utf16ToUtf8(c.text);
    }
}

TEST(HppReadingNotes, EveryKindHasItsOwnStableName) {
    // This list is kept by hand: a kind added to NoteKind is checked here only once it is added to
    // the list too.
    const NoteKind kinds[] = {
        NoteKind::UnreadCharacterReference,
        NoteKind::AngleInComment,
        NoteKind::TrailingSpaceInText,
        NoteKind::TrailingSpaceInValue,
        NoteKind::UnknownEntity,
        NoteKind::BareAmpersand,
        NoteKind::LooseCharacterReference,
        NoteKind::SurrogateReference,
        NoteKind::NoCharacterReference,
        NoteKind::WideCharacterReference,
        NoteKind::EarlyInstructionEnd,
        NoteKind::AttributeWithoutValue,
        NoteKind::PassedOverInTag,
        NoteKind::DuplicateAttribute,
        NoteKind::TextAfterChild,
        NoteKind::CharacterData,
        NoteKind::Comment,
        NoteKind::Doctype,
        NoteKind::Declaration,
        NoteKind::ProcessingInstruction,
    };
    std::set<std::string> names;
    for (NoteKind kind : kinds) {
        const std::string name = rzxml::NoteKindName(kind);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos) << name;
        // This word would pass the letter check above, so it has to be ruled out separately.
        EXPECT_NE(name, "unknown");
        names.insert(name);
    }
    // The set drops repeats, so two kinds sharing one name would leave it smaller than the array.
    EXPECT_EQ(names.size(), std::size(kinds));
    EXPECT_STREQ(rzxml::NoteKindName(NoteKind::TrailingSpaceInValue), "trailing-space-in-value");
    EXPECT_STREQ(rzxml::NoteKindName(NoteKind::BareAmpersand), "bare-ampersand");
    EXPECT_STREQ(rzxml::NoteKindName(NoteKind::DuplicateAttribute), "duplicate-attribute");
}

// Input is UTF-16 and the expected sentence UTF-8, so one character is spelled differently in the
// two: \xE9 in the text becomes \xC3\xA9 in the sentence.
struct SentenceCase {
    const char16_t* text;
    std::string sentence;  // the first note's
};

// The numbers in the sentences follow from the reference quoted. 8364 is hexadecimal 20AC, the
// form the sentence suggests. Keeping the low 16 bits turns 110041 into 0041, read as U+0041, and
// turns 10000 into 0, so that reference is dropped. 00000041 has eight digits, one over the limit
// of seven.
TEST(HppReadingNotes, SentencesQuoteWhatTheyAreAbout) {
    const std::vector<SentenceCase> cases = {
        {u"<a>&#8364;</a>", "&#8364; is not read as a character reference and stays as text; write &#x20AC;"},
        {u"<a>&#x00000041;</a>",
         "&#x00000041; is not read as a character reference (the library reads at most seven digits) and stays as "
         "text; write &#x41;"},
        {u"<a>&#x110041;</a>", "&#x110041; names no character: the library reads it as U+0041"},
        {u"<a>&#x10000;</a>",
         "&#x10000; is dropped: the library keeps only the low 16 bits of a reference; write the character itself "
         "(U+10000)"},
        {u"<a>&#x 41;</a>", "&#x 41; is not a character reference: the library reads it as U+0041"},
        {u"<a>&caf\xE9;</a>",
         "&caf\xC3\xA9; is not an entity the library reads (it knows amp, lt, gt, quot and apos): it stays as text, "
         "written back as &amp;caf\xC3\xA9;"},
        {u"<a><!-- 1 > 0 --></a>", "a comment is dropped: the library reads past it and writes none back"},
        {u"<a \xD83D\xDE00 b='x'/>", "\"\xF0\x9F\x98\x80\" cannot begin an attribute name: the library passes over it"},
        {u"<a name x='1'/>",
         "attribute name has no value of its own: the library gives it the next quoted value and drops what stands "
         "before that value"},
        {u"<a \xE9t\xE9='1' \xE9t\xE9='2'/>",
         "\"\xC3\xA9\" cannot begin an attribute name: the library passes over it"},
        {u"<a id='1' id='2'/>",
         "attribute id is given again in the same tag: the library keeps both and writes both back, which is not "
         "well-formed XML"},
        {u"<a>fish & chips</a>",
         "an \"&\" that begins no reference: the library keeps it as text and writes it back as &amp;"},
        {u"<!DOCTYPE a><a/>",
         "a DOCTYPE declaration is dropped: the library reads past it, and the entities it declares are not read"},
        {u"<a><?pi?></a>", "a processing instruction is dropped: the library reads past it and writes none back"},
    };
    for (const SentenceCase& c : cases) {
        const std::vector<rzxml::ReadingNote> notes = rzxml::FindReadingNotes(c.text);
        // ASSERT rather than EXPECT, because the next line indexes the first element. It ends the
        // whole test, so later cases do not run after such a failure.
        ASSERT_FALSE(notes.empty()) << c.sentence;
        // Only the first note is compared; a new case must be built so that the note it is about
        // comes before any other.
        EXPECT_EQ(notes[0].text(), c.sentence);
    }
}

// Many attributes in one tag: the names are kept in a set, and a repeat
// far from the first is still found, once per repeat.
TEST(HppReadingNotes, RepeatsAmongManyAttributes) {
    std::u16string text = u"<a";
    // Adds n0 to n499, all different, so none of these may be noted by itself.
    for (int i = 0; i < 500; ++i) text += u" n" + rzxml::Utf8ToUtf16(std::to_string(i)) + u"='v'";
    text += u" n7='v' n499='v'/>";
    const std::vector<rzxml::ReadingNote> notes = rzxml::FindReadingNotes(text);
    // Exactly two: one for each repeat and none for the distinct names. It must hold before the
    // elements are indexed below.
    ASSERT_EQ(notes.size(), 2u);
    // The space at the end of the prefix matters: without it, n70 would match as well.
    EXPECT_EQ(notes[0].text().substr(0, 13), "attribute n7 ");
    EXPECT_EQ(notes[1].text().substr(0, 15), "attribute n499 ");
    // unit is an offset in UTF-16 units into the text. The inner find matches only at the repeats,
    // since the first n7 is followed by n8; searching for n499 from there skips its first
    // occurrence and lands on the second.
    EXPECT_EQ(notes[1].unit, text.find(u"n499", text.find(u"n7='v' n499")));
}

// A document saves as it was read exactly when it has no note: each noted
// text is one that the library writes back otherwise.
TEST(HppReadingNotes, SavesAsReadOnlyWithoutNotes) {
    const rzxml::Library library = rzxml::Library::Linked();
    // These go the whole way: no note that changes the save, a successful parse, and output equal
    // to the input unit for unit.
    const std::u16string same[] = {u"<a x='1'>t<b/></a>", u"<a>&amp;&lt;</a>", u"<a/>"};
    const std::u16string changed[] = {u"<a>AT&T</a>",          u"<a x='1' x='2'/>",        u"<a><!-- c --></a>",
                                      u"<a><?pi?></a>",        u"<a>t<b/>u</a>",           u"<a k='v '/>",
                                      u"<a><![CDATA[x]]></a>", u"<!DOCTYPE a><a>&#65;</a>"};
    for (const std::u16string& text : same) {
        EXPECT_TRUE(rzxml::SavesAsRead(rzxml::FindReadingNotes(text))) << rzxml::Utf16ToUtf8(text);
        rzxml::ParseResult parsed = library.Parse(text);
        ASSERT_TRUE(parsed) << rzxml::Utf16ToUtf8(text);
        // The result owns the tree and ToText gets a bare pointer into it, so parsed has to stay
        // alive through this call.
        EXPECT_EQ(rzxml::detail::ToText(parsed.root.get()).value_or(u""), text);
    }
    // Here only the verdict drawn from the notes is checked; the texts are neither parsed nor
    // written back.
    for (const std::u16string& text : changed) {
        EXPECT_FALSE(rzxml::SavesAsRead(rzxml::FindReadingNotes(text))) << rzxml::Utf16ToUtf8(text);
    }
}

// A million levels: nothing recurses, and the note at the bottom is placed
// by one walk.
TEST(HppReadingNotes, AMillionLevelsDeep) {
    constexpr std::size_t kDepth = 1000000;
    std::u16string text;
    // Each level takes seven units, three for the opening tag and four for the closing one; the 16
    // leave room for the text between them.
    text.reserve(kDepth * 7 + 16);
    for (std::size_t i = 0; i < kDepth; ++i) text += u"<a>";
    text += u"AT&T ";
    for (std::size_t i = 0; i < kDepth; ++i) text += u"</a>";
    EXPECT_EQ(Found(text), (std::vector<Expected>{{NoteKind::BareAmpersand, 1, 3 * kDepth + 3},
                                                  {NoteKind::TrailingSpaceInText, 1, 3 * kDepth + 5}}));
}

}  // namespace
