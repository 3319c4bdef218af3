// rzxml::Document: parsing and loading into it (the result's position,
// location and the partial tree), making and releasing roots, writing,
// selecting into handles, and keeping a library opened at run time open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "rzxml.hpp"
#include "support/temp_path.h"

namespace {

// Stands in "(none)" for a document that has no text to give, so a comparison fails with a
// readable value instead of reading an empty optional.
std::string Text(const rzxml::Document& doc) { return doc.ToText().value_or("(none)"); }

TEST(HppDocumentHandle, ParseLoadAndLoadFileFillTheDocument) {
    rzxml::Document doc;
    EXPECT_TRUE(doc.empty());
    rzxml::LoadResult parsed = doc.Parse(u"<a><b/></a>");
    ASSERT_TRUE(parsed) << parsed.Description();
    // The position is an index counted from zero and lies on the last character of the root: the
    // text has 11 characters, so the closing ">" is at 10.
    EXPECT_EQ(parsed.position, 10);
    EXPECT_FALSE(parsed.HasContentAfterRoot());
    EXPECT_EQ(doc.root().name(), "a");
    EXPECT_FALSE(doc.empty());

    // A second load into the same document replaces the tree of the first. The byte order mark in
    // front must be skipped, and the name and value come back as UTF-8 whatever the input was.
    const rzxml::LoadResult loaded = doc.Load("\xEF\xBB\xBF<r v='caf\xC3\xA9'/>");
    ASSERT_TRUE(loaded) << loaded.Description();
    EXPECT_EQ(doc.root().attribute("v").value(), "caf\xC3\xA9");

    const std::string path = rzxml_test::UniqueTempPath("hpp_document_handle.xml");
    ASSERT_TRUE(rzxml::WriteFile(path.c_str(), "<f>\n  <g/>\n</f>\n<!-- after -->\n"));
    const rzxml::LoadResult file = doc.LoadFile(path);
    ASSERT_TRUE(file) << file.Description();
    EXPECT_EQ(doc.root().child("g").name(), "g");
    // The file is removed so that loading the very same path again must fail with ReadError.
    std::remove(path.c_str());
    const rzxml::LoadResult missing = doc.LoadFile(path);
    EXPECT_EQ(missing.status, rzxml::Status::ReadError);
    EXPECT_TRUE(doc.notes().empty());
}

// What the library reads as it must but a save would not give back: the
// layer tells the host, with the place, when asked.
TEST(HppDocumentHandle, NotesSayWhatASaveWouldNotGiveBack) {
    // One document that triggers a note, the kind of that note, and its expected place, with line
    // and column counted from 1.
    struct Case {
        const char* document;
        rzxml::NoteKind kind;
        std::size_t line, column;
    };
    // Columns count characters, not bytes. In the second case the accented letter takes two bytes
    // but one column, so the "p" of "permet" is at 42; the blank before it is passed over. In the
    // ampersand case "<r>AT" fills columns 1 to 5, which puts the "&" at 6.
    const Case cases[] = {
        {"<m>\n<match type=\"string\" value=\"From \" offset=\"0\"/></m>", rzxml::NoteKind::TrailingSpaceInValue, 2,
         33},
        {"<p>L'eina de l\xC3\xADnia <em>appstreamcli</em> permet</p>", rzxml::NoteKind::TextAfterChild, 1, 42},
        {"<r><![CDATA[a<b]]></r>", rzxml::NoteKind::CharacterData, 1, 4},
        {"<!DOCTYPE r>\n<r/>", rzxml::NoteKind::Doctype, 1, 1},
        {"<r><!-- c --></r>", rzxml::NoteKind::Comment, 1, 4},
        {"<r>AT&T</r>", rzxml::NoteKind::BareAmpersand, 1, 6},
        {"<a x=\"1\" x=\"2\"/>", rzxml::NoteKind::DuplicateAttribute, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        rzxml::Document doc;
        rzxml::LoadOptions notes;
        notes.notes = true;
        ASSERT_TRUE(doc.Load(c.document, notes));
        const auto& found = doc.notes();
        // The search goes by kind, so a case still passes if the document gives rise to other
        // notes as well.
        const auto note =
            std::find_if(found.begin(), found.end(), [&](const rzxml::ReadingNote& n) { return n.kind == c.kind; });
        ASSERT_NE(note, found.end()) << rzxml::NoteKindName(c.kind);
        EXPECT_EQ(note->location.line, c.line);
        EXPECT_EQ(note->location.column, c.column);
        EXPECT_FALSE(note->text().empty());
        // False here because something would be lost. After the load without notes below it is
        // false again, for the other reason: nothing was recorded to answer from.
        EXPECT_FALSE(doc.saves_as_read());
        // Not asked for: no notes, and nothing known.
        ASSERT_TRUE(doc.Load(c.document));
        EXPECT_TRUE(doc.notes().empty());
        EXPECT_FALSE(doc.saves_as_read());
    }
    // A document the library gives back as it stands, from a file as well.
    rzxml::Document plain;
    rzxml::LoadOptions notes;
    notes.notes = true;
    const std::string path = rzxml_test::UniqueTempPath("hpp_document_notes.xml");
    ASSERT_TRUE(rzxml::WriteFile(path.c_str(), "<?xml version=\"1.0\"?>\n<a b=\"1\">\n  <c>d &amp; e</c>\n</a>\n"));
    ASSERT_TRUE(plain.LoadFile(path, notes));
    EXPECT_TRUE(plain.notes().empty());
    EXPECT_TRUE(plain.saves_as_read());
    ASSERT_TRUE(rzxml::WriteFile(path.c_str(), "<a>\n\n  <!-- two lines down --></a>"));
    ASSERT_TRUE(plain.LoadFile(path, notes));
    ASSERT_EQ(plain.notes().size(), 1u);
    EXPECT_EQ(plain.notes()[0].location.line, 3u);
    EXPECT_EQ(plain.notes()[0].location.column, 3u);
    std::remove(path.c_str());
}

TEST(HppDocumentHandle, FailuresKeepThePartialTreeAndSayWhere) {
    rzxml::Document doc;
    const rzxml::LoadResult failed = doc.Parse(u"<a>\n  <b></c>\n</a>");
    EXPECT_EQ(failed.status, rzxml::Status::Malformed);
    EXPECT_EQ(failed.location.line, 2u);
    EXPECT_NE(failed.description, "");
    EXPECT_FALSE(doc.empty());  // what the library read before it stopped
    EXPECT_EQ(doc.root().name(), "a");

    // Content after the root is not a failure: the parse succeeds and reports it. The second
    // element starts at index 5, counted from 0, which is column 6, counted from 1.
    const rzxml::LoadResult second = doc.Parse(u"<a/> <b/>");
    ASSERT_TRUE(second);
    ASSERT_TRUE(second.HasContentAfterRoot());
    EXPECT_EQ(second.contentAfterRoot, 5u);
    EXPECT_EQ(second.location.column, 6u);

    // The three bytes of the start tag come first, so the bad byte is at offset 3.
    const rzxml::LoadResult bad = doc.Load("<a>\xFF</a>");
    EXPECT_EQ(bad.status, rzxml::Status::BadEncoding);
    EXPECT_EQ(bad.offset, 3u);
}

TEST(HppDocumentHandle, CreateRootReleaseAndMoves) {
    rzxml::Document doc;
    // The handle does not own the element. It stays usable below because moves and release pass
    // the same element on without copying it.
    const rzxml::Element root = doc.create_root(u"shop");
    ASSERT_TRUE(root);
    EXPECT_EQ(root, doc.root());
    EXPECT_FALSE(doc.create_root(""));
    EXPECT_FALSE(doc.create_root("\xFF"));
    EXPECT_EQ(doc.root(), root);  // a refused name keeps the tree
    // append_child answers the new element, so the attribute goes on the item and not on the root.
    root.append_child("item").set_attribute("id", 1);
    EXPECT_EQ(Text(doc), "<shop><item id='1'/></shop>");

    rzxml::Document moved = std::move(doc);
    EXPECT_EQ(moved.root(), root);
    EXPECT_TRUE(doc.empty());
    // The move takes the library along with the tree, so the source is left with neither.
    EXPECT_FALSE(doc.library().Valid());
    rzxml::Document assigned;
    // The target has a tree of its own first, so the assignment must replace that tree and not
    // just fill an empty document.
    assigned.create_root("old");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.root(), root);

    // From here on the pointer owns the tree and frees it at the end of the test, while the
    // document is empty and has nothing to write.
    rzxml::ElementPtr tree = assigned.release();
    EXPECT_EQ(tree.get(), root.get());
    EXPECT_TRUE(assigned.empty());
    EXPECT_FALSE(assigned.root());
    EXPECT_FALSE(assigned.ToText());
}

TEST(HppDocumentHandle, WritesTheRoot) {
    rzxml::Document doc;
    ASSERT_TRUE(doc.Parse(u"<r><i>1</i></r>"));
    EXPECT_EQ(doc.ToText(), "<r><i>1</i></r>");
    EXPECT_EQ(doc.ToTextUtf16(), u"<r><i>1</i></r>");
    const std::string path = rzxml_test::UniqueTempPath("hpp_document_handle_save.xml");
    rzxml::SaveOptions options;
    options.byteOrderMark = true;
    ASSERT_TRUE(doc.SaveFile(path, options));
    std::string bytes;
    // ReadFile gives the raw bytes without decoding them, so the byte order mark the options asked
    // for can be seen.
    ASSERT_TRUE(rzxml::ReadFile(path.c_str(), &bytes));
    EXPECT_EQ(bytes, "\xEF\xBB\xBF<r><i>1</i></r>");
    std::remove(path.c_str());
}

TEST(HppDocumentHandle, SelectsIntoHandles) {
    rzxml::Document doc;
    ASSERT_TRUE(doc.Parse(u"<c><b y='2001' g='a'/><b y='1999' g='b'><b y='2010' g='a'/></b><x/></c>"));
    // Without the recursive option only direct children of the root are searched, so the b of 2010
    // nested in the second b is not counted.
    const rzxml::ElementSelection children = doc.Select("b");
    ASSERT_TRUE(children) << children.Description();
    EXPECT_EQ(children.size(), 2);
    std::string years;
    for (const rzxml::Element b : children) years += b.attribute("y").value() + " ";
    EXPECT_EQ(years, "2001 1999 ");

    rzxml::SelectOptions all;
    all.recursive = true;
    all.condition = u"attrib.g.value='a'";
    // The condition leaves out 1999, whose g is "b". Of the two that remain, descending order puts
    // the nested 2010 before 2001, the reverse of the order in the document.
    all.sortKey = "y DESC";
    const rzxml::ElementSelection sorted = doc.Select("b", all);
    ASSERT_TRUE(sorted) << sorted.Description();
    ASSERT_EQ(sorted.size(), 2);
    EXPECT_EQ(sorted[0].attribute("y").as_int(0), 2010);
    EXPECT_EQ(sorted[1].attribute("y").as_int(0), 2001);
    // An index outside the selection, on either side, answers a null handle.
    EXPECT_FALSE(sorted[2]);
    EXPECT_FALSE(sorted[-1]);

    // Refine filters the earlier selection and does not search the tree again: of 2010 and 2001
    // only the latter is below 2005, and it is the same element as before.
    const rzxml::ElementSelection refined = doc.Refine(sorted, "attrib.y.value<'2005'");
    ASSERT_TRUE(refined) << refined.Description();
    ASSERT_EQ(refined.size(), 1);
    EXPECT_EQ(refined[0], sorted[1]);

    // The search starts below the second b. That element itself also matches the name but is not
    // part of the answer.
    const rzxml::ElementSelection below = doc.Select(doc.root().child("b").next_sibling(), "b");
    ASSERT_EQ(below.size(), 1);
    EXPECT_EQ(below[0].attribute("y").value(), "2010");

    // Refusals keep the Result part.
    EXPECT_EQ(doc.Select("it'em").status, rzxml::Status::BadPattern);
    rzxml::SelectOptions badCondition;
    // The condition language takes attrib.g.value, as used above, and not the "@" form.
    badCondition.condition = "@g='a'";
    EXPECT_EQ(doc.Select("b", badCondition).status, rzxml::Status::BadCondition);
    EXPECT_EQ(doc.Select("\xFF").status, rzxml::Status::BadEncoding);
    EXPECT_EQ(doc.Select(rzxml::Element(), "b").status, rzxml::Status::InvalidArgument);
    // Finding nothing is a success with an empty selection, unlike the refusals above.
    const rzxml::ElementSelection none = doc.Select("zzz");
    EXPECT_TRUE(none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
}

TEST(HppDocumentHandle, LibraryCopiesShareTheOpenedObject) {
    rzxml::Result opened;
    rzxml::Library library = rzxml::Library::Open(RZXML_LIBRARY_PATH, &opened);
    ASSERT_TRUE(library.Valid()) << opened.Description();
    // Both copies refer to one opened object, so the object must outlive whichever copy goes
    // first.
    rzxml::Library copy = library;
    library = rzxml::Library(rzxml::Api());  // the first one goes; the copy keeps the object open
    EXPECT_TRUE(copy.Valid());
    EXPECT_TRUE(copy.CheckVersion());
    EXPECT_TRUE(copy.NewElement());
    EXPECT_TRUE(rzxml::Document(copy).create_root(u"r"));
    rzxml::Library moved = std::move(copy);
    EXPECT_FALSE(copy.Valid());  // moved from: empty, as before
    EXPECT_TRUE(moved.Parse(u"<a/>"));
}

TEST(HppDocumentHandle, KeepsALibraryOpenedAtRunTimeOpen) {
    // The document holds the only reference to the shared object, so every
    // call below reaches code that stays mapped only because it does.
    rzxml::Result opened;
    rzxml::Document doc(rzxml::Library::Open(RZXML_LIBRARY_PATH, &opened));
    ASSERT_TRUE(doc.library().Valid()) << opened.Description();
    ASSERT_TRUE(doc.Parse(u"<r><i id='3'/></r>"));
    EXPECT_EQ(doc.root().child("i").attribute("id").as_int(0), 3);
    EXPECT_TRUE(doc.root().append_child("j").set_text(4));
    EXPECT_EQ(doc.Select("j").size(), 1);
    EXPECT_EQ(Text(doc), "<r><i id='3'/><j>4</j></r>");
    // The move must carry the library along with the tree, or writing the text next would have
    // nothing to call.
    rzxml::Document last = std::move(doc);
    EXPECT_EQ(Text(last), "<r><i id='3'/><j>4</j></r>");
    last = rzxml::Document(rzxml::Library::Open(RZXML_LIBRARY_PATH));  // the old tree goes before its library
    EXPECT_TRUE(last.empty());
    EXPECT_TRUE(last.create_root("again"));
}

TEST(HppDocumentHandle, AnUnopenedLibraryIsRefusedNotCalled) {
    // The braces matter: with parentheses C++ would read this line as the declaration of a
    // function. The Api holds no functions, so each call must notice that and answer LibraryError,
    // or a null handle, before it calls through the table.
    rzxml::Document doc{rzxml::Library(rzxml::Api())};
    EXPECT_EQ(doc.Parse(u"<a/>").status, rzxml::Status::LibraryError);
    EXPECT_EQ(doc.Load("<a/>").status, rzxml::Status::LibraryError);
    EXPECT_FALSE(doc.create_root("a"));
    EXPECT_EQ(doc.Select("a").status, rzxml::Status::LibraryError);
    EXPECT_TRUE(doc.empty());
}

}  // namespace
