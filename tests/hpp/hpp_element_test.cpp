// rzxml::Element: reading and walking, the null handle, building and
// removing (with the removal rule inside range-for), copies and moves
// between trees, numbers in body texts, deep comparison, writing, any
// depth, and failing allocations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rzxml.hpp"
#include "support/failing_allocator.h"
#include "support/small_stack.h"
#include "support/tree_check.h"
#include "support/temp_path.h"

namespace {

// The document's text, or "(none)".
std::string Text(const rzxml::Element& element) { return element.ToText().value_or("(none)"); }

// Reports a failed parse in the calling test but still returns the document, so the test goes on
// with whatever tree there is. Ownership of the tree passes to the caller, and handles taken from
// the result need that document kept alive.
rzxml::Document Read(std::u16string_view text) {
    rzxml::Document doc;
    const rzxml::LoadResult read = doc.Parse(text);
    EXPECT_TRUE(read) << read.Description();
    return doc;
}

// The tag names of the children, joined by blanks.
std::string ChildNames(const rzxml::Element& parent) {
    std::string names;
    // A blank goes in front of each name once the string has something in it, so a nameless child
    // after a named one shows up as an extra blank.
    for (const rzxml::Element child : parent.children()) names += (names.empty() ? "" : " ") + child.name();
    return names;
}

TEST(HppElement, ReadsNamesTextsAndAttributes) {
    const rzxml::Document doc = Read(u"<shop v='1'><item id='7' Id='8'>caf\u00E9</item><item id='9'/></shop>");
    const rzxml::Element shop = doc.root();
    EXPECT_EQ(shop.name(), "shop");
    EXPECT_EQ(shop.name_utf16(), u"shop");
    const rzxml::Element item = shop.child("item");
    EXPECT_EQ(item.text(), "caf\xC3\xA9");
    EXPECT_EQ(item.text_utf16(), u"caf\u00E9");
    EXPECT_EQ(item.attribute("id").value(), "7");
    EXPECT_EQ(item.attribute(u"Id").value(), "8");  // exact names: the library's lookup
    // The element has id and Id. ID differs from both, and the lookup does not fall back to
    // ignoring case.
    EXPECT_FALSE(item.attribute("ID"));
    EXPECT_FALSE(item.attribute(""));
    EXPECT_FALSE(item.attribute("\xFF"));
    std::string pairs;
    // The attributes come in the order of the document.
    for (const rzxml::Attribute at : item.attributes()) pairs += at.name() + "=" + at.value() + ";";
    EXPECT_EQ(pairs, "id=7;Id=8;");
    EXPECT_EQ(doc.root().child("item").attribute("id").as_int(0), 7);
    EXPECT_EQ(item.parent(), shop);
    EXPECT_FALSE(shop.parent());
    // get() gives the library's own element pointer, the same one its GetChild answers, so both
    // interfaces can be used on one tree.
    EXPECT_EQ(item.get(), shop.get()->GetChild(0));
}

TEST(HppElement, WalksChildrenAndSiblings) {
    const rzxml::Document doc = Read(u"<r><a/><b/><a i='2'/><c/></r>");
    const rzxml::Element r = doc.root();
    EXPECT_EQ(ChildNames(r), "a b a c");
    EXPECT_EQ(r.child_count(), 4);
    EXPECT_EQ(r.children().size(), 4);
    const rzxml::Element a = r.first_child();
    const rzxml::Element c = r.last_child();
    EXPECT_EQ(a.name(), "a");
    EXPECT_EQ(c.name(), "c");
    EXPECT_EQ(a.next_sibling().name(), "b");
    EXPECT_EQ(c.previous_sibling().attribute("i").as_int(0), 2);
    EXPECT_FALSE(a.previous_sibling());
    EXPECT_FALSE(c.next_sibling());
    // The search by name skips b and finds the second a. Starting again from there it answers
    // null, since it neither wraps round nor comes back to the element it started from.
    EXPECT_EQ(a.next_sibling("a").attribute("i").value(), "2");
    EXPECT_FALSE(a.next_sibling("a").next_sibling("a"));
    // Only siblings are searched: r is the parent's name and does not count.
    EXPECT_FALSE(a.next_sibling("r"));
    EXPECT_EQ(r.child("c"), c);
    EXPECT_FALSE(r.child("C"));
    // The index counts from 0 among the parent's children. The root has no parent and answers -1.
    const int32_t indexes[] = {a.index(), a.next_sibling().index(), c.index(), r.index()};
    EXPECT_EQ(std::vector<int32_t>(std::begin(indexes), std::end(indexes)), (std::vector<int32_t>{0, 1, 3, -1}));
    // A root has no siblings; a childless element no children.
    EXPECT_FALSE(r.next_sibling());
    EXPECT_FALSE(c.first_child());
    EXPECT_FALSE(c.last_child());
    EXPECT_TRUE(c.children().empty());
}

TEST(HppElement, DescendantsInDocumentOrderWithoutItself) {
    const rzxml::Document doc = Read(u"<r><a><b/><c><d/></c></a><e/></r>");
    std::string names;
    // Each element comes before its own children, and the root the walk starts from is left out.
    for (const rzxml::Element element : doc.root().descendants()) names += element.name();
    EXPECT_EQ(names, "abcde");
    names.clear();
    // The walk must end with the subtree. After d, the last element below c, it may not climb on
    // to e, which follows a in the same document.
    for (const rzxml::Element element : doc.root().child("a").child("c").descendants()) names += element.name();
    EXPECT_EQ(names, "d");
}

TEST(HppElement, NullHandleAnswersEmptyAndChangesNothing) {
    const rzxml::Element none;
    // A real tree for the arguments, so that each refusal below can only come from the null
    // target.
    rzxml::Document other = Read(u"<x/>");
    EXPECT_FALSE(none);
    EXPECT_EQ(none.name(), "");
    EXPECT_EQ(none.text_utf16(), u"");
    EXPECT_FALSE(none.attribute("id"));
    EXPECT_FALSE(none.first_attribute());
    EXPECT_TRUE(none.attributes().empty());
    EXPECT_FALSE(none.parent());
    EXPECT_EQ(none.children().begin(), none.children().end());
    EXPECT_EQ(none.descendants().begin(), none.descendants().end());
    EXPECT_FALSE(none.child("a") || none.first_child() || none.last_child() || none.next_sibling() ||
                 none.previous_sibling() || none.next_sibling("a"));
    EXPECT_EQ(none.child_count(), 0);
    EXPECT_EQ(none.index(), -1);
    // The reading calls give back the fallback they were handed, which is why each has a different
    // one here.
    EXPECT_EQ(none.as_int(5), 5);
    EXPECT_EQ(none.as_long(6), 6);
    EXPECT_EQ(none.as_double(0.5), 0.5);
    EXPECT_FALSE(none.as_bool(false));
    EXPECT_FALSE(none.append_child("a") || none.prepend_child("a") || none.insert_child(0, "a"));
    EXPECT_FALSE(none.append_copy(other.root()) || none.insert_copy(1, other.root()));
    EXPECT_FALSE(none.append_move(other.root()));
    EXPECT_FALSE(none.remove_child(other.root()));
    EXPECT_EQ(none.remove_children(), 0);
    EXPECT_EQ(none.remove_children("x"), 0);
    EXPECT_FALSE(none.set_text("t") || none.set_text(1) || none.set_attribute("k", "v") || none.set_attribute("k", 2));
    EXPECT_FALSE(none.remove_attribute("k"));
    // Two null handles are equal, while a null handle and an element are not, in either order.
    EXPECT_TRUE(none.equals(rzxml::Element()));
    EXPECT_FALSE(none.equals(other.root()));
    EXPECT_FALSE(other.root().equals(none));
    EXPECT_FALSE(none.ToText());
    EXPECT_FALSE(none.ToTextUtf16());
    EXPECT_EQ(none.outline(), "");
    rzxml::Result error;
    // The optional says only that there is no text; the reason comes through the error argument.
    EXPECT_FALSE(none.ToText({}, &error));
    EXPECT_EQ(error.status, rzxml::Status::InvalidArgument);
    // The folder does not exist either, so InvalidArgument instead of WriteError shows that the
    // handle is checked before the file is opened.
    EXPECT_EQ(none.SaveFile("/nonexistent/never-written.xml").status, rzxml::Status::InvalidArgument);
    rzxml::ElementPtr kept = other.release();
    EXPECT_FALSE(none.adopt(std::move(kept)));
    EXPECT_TRUE(kept);  // a refused tree stays with the caller
    // The whole chain of a missing path is a chain of null handles.
    EXPECT_EQ(none.child("a").child("b").attribute("id").as_int(-1), -1);
    // The temporary document lives to the end of the full expression, and the handles taken from
    // it are not kept beyond that.
    EXPECT_EQ(rzxml::Document().root().child("item").attribute("id").as_int(3), 3);
}

TEST(HppElement, ConvertsFromPointersAndOwningHandles) {
    rzxml::Document doc;
    ASSERT_TRUE(doc.create_root(u"r"));
    const rzxml::ElementPtr root = doc.release();
    // The handle is made from the owning pointer without taking the tree from it; root still owns
    // the element and frees it.
    const rzxml::Element fromOwner = root;
    const rzxml::Element fromPointer = root.get();
    EXPECT_EQ(fromOwner, fromPointer);
    EXPECT_EQ(fromOwner, root.get());
    EXPECT_NE(fromOwner, rzxml::Element());
    EXPECT_EQ(fromOwner.get(), root.get());
}

TEST(HppElement, NewChildrenGoWhereAskedClamped) {
    // An index below 0 counts as 0 and one past the end as the end, so 3 and 99 both append to the
    // three children. A wrong index is never a reason to refuse.
    const struct {
        int32_t index;
        const char* children;
    } cases[] = {
        {-5, "n a b c"}, {0, "n a b c"}, {1, "a n b c"}, {2, "a b n c"}, {3, "a b c n"}, {99, "a b c n"},
    };
    for (const auto& c : cases) {
        rzxml::Document doc = Read(u"<r><a/><b/><c/></r>");
        const rzxml::Element made = doc.root().insert_child(c.index, "n");
        ASSERT_TRUE(made) << c.index;
        EXPECT_EQ(ChildNames(doc.root()), c.children) << c.index;
        EXPECT_EQ(made.parent(), doc.root());
        EXPECT_EQ(made.name(), "n");
        EXPECT_EQ(made.get()->tag->emptyElement, 1);  // <n/> until it gains content
    }
    rzxml::Document doc = Read(u"<r><m/></r>");
    // Names may be given as UTF-16 literals, UTF-8 literals or std::string, and all pass through
    // the same argument type.
    EXPECT_EQ(doc.root().prepend_child(u"first").name(), "first");
    EXPECT_EQ(doc.root().append_child(std::string("last")).name(), "last");
    EXPECT_EQ(Text(doc.root()), "<r><first/><m/><last/></r>");
}

TEST(HppElement, RefusedNamesChangeNothing) {
    rzxml::Document doc = Read(u"<r><a/></r>");
    // The empty name, a byte that is no UTF-8, and a NUL inside a name in both encodings. The
    // lengths are given so that the NULs are not taken for the end of the string.
    const rzxml::StringArg refused[] = {"", "\xFF", std::string("a\0b", 3), std::u16string(u"\0", 1)};
    for (const rzxml::StringArg& name : refused) {
        EXPECT_FALSE(doc.root().append_child(name));
        EXPECT_FALSE(doc.root().insert_child(0, name));
        EXPECT_FALSE(doc.root().child(name));
        EXPECT_FALSE(doc.root().set_attribute(name, "v"));
        // An argument can be refused as a name and still convert, so only those that fail ok() are
        // tried as a value. Any other would be stored as attribute k and upset the text checked at
        // the end.
        if (!name.ok()) {
            EXPECT_FALSE(doc.root().set_attribute("k", name));
        }
        EXPECT_EQ(doc.root().remove_children(name), 0);
    }
    EXPECT_EQ(Text(doc.root()), "<r><a/></r>");
}

TEST(HppElement, GainingContentEndsTheSelfClosingTag) {
    rzxml::Document doc = Read(u"<r><a/><b/><c/></r>");
    ASSERT_TRUE(doc.root().child("a").append_child("x"));
    ASSERT_TRUE(doc.root().child("b").set_text("t"));
    ASSERT_TRUE(doc.root().child("c").set_attribute("k", "v"));  // an attribute is no content
    EXPECT_EQ(Text(doc.root()), "<r><a><x/></a><b>t</b><c k='v'/></r>");
    rzxml::Document read;
    ASSERT_TRUE(read.Load(*doc.ToText()));
    // Compare also looks at whether an empty element was written as one tag or two, so reading the
    // text back must restore that form as well as the content.
    EXPECT_TRUE(read.root().equals(doc.root(), rzxml::EmptyElements::Compare));
}

TEST(HppElement, CopiesComeFromAnyTree) {
    rzxml::Document target = Read(u"<r><a/><b/></r>");
    const rzxml::Document source = Read(u"<s k='1'><t>x</t></s>");
    const rzxml::Element appended = target.root().append_copy(source.root());
    ASSERT_TRUE(appended);
    // The handle answers the new copy, equal in content but a different element from the source.
    EXPECT_NE(appended, source.root());
    EXPECT_TRUE(appended.equals(source.root()));
    // Traced through: the children start as a b s. The copy in front gives t a b s, index 2 gives
    // t a t b s, -1 counts as 0 and gives t t a t b s, and 50 is cut to the end, which is index 6.
    EXPECT_EQ(target.root().prepend_copy(source.root().child("t")).index(), 0);
    EXPECT_EQ(target.root().insert_copy(2, source.root().child("t")).index(), 2);
    EXPECT_EQ(target.root().insert_copy(-1, source.root().child("t")).index(), 0);
    EXPECT_EQ(target.root().insert_copy(50, source.root().child("t")).index(), 6);
    EXPECT_EQ(ChildNames(target.root()), "t t a t b s t");
    EXPECT_EQ(Text(source.root()), "<s k='1'><t>x</t></s>");  // the source is untouched
    // A copy of an ancestor into its own subtree is made before it goes in.
    const rzxml::Element self = target.root().child("a").append_copy(target.root());
    ASSERT_TRUE(self);
    EXPECT_EQ(ChildNames(self), "t t a t b s t");
    EXPECT_FALSE(target.root().append_copy(rzxml::Element()));
}

TEST(HppElement, MovesBetweenTreesAndWithinOne) {
    rzxml::Document target = Read(u"<r><a/></r>");
    rzxml::Document source = Read(u"<s><m k='1'><n/></m><after/></s>");
    // A move across trees takes the element out of the source, unlike append_copy, which leaves
    // the source alone.
    const rzxml::Element moved = target.root().child("a").append_move(source.root().child("m"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(Text(target.root()), "<r><a><m k='1'><n/></m></a></r>");
    EXPECT_EQ(Text(source.root()), "<s><after/></s>");
    EXPECT_EQ(moved.parent(), target.root().child("a"));

    // Into a later sibling of the source: the removal replaces that sibling
    // by a copy, and the answer is the element in the tree as it is now.
    rzxml::Document doc = Read(u"<r><x/><y><z/></y><w/></r>");
    const rzxml::Element into = doc.root().child("y").child("z").append_move(doc.root().child("x"));
    ASSERT_TRUE(into);
    EXPECT_EQ(Text(doc.root()), "<r><y><z><x/></z></y><w/></r>");
    // The path is walked up from the answer and compared with the tree as it stands: x is in z, z
    // in y, and y is now the first child. A handle to a replaced element would fail here.
    EXPECT_EQ(into.parent().parent(), doc.root().first_child());
    EXPECT_EQ(into.parent().parent().parent(), doc.root());
    // Into an earlier sibling.
    const rzxml::Element back = doc.root().child("y").append_move(doc.root().child("w"));
    EXPECT_EQ(back.parent(), doc.root().child("y"));
    EXPECT_EQ(Text(doc.root()), "<r><y><z><x/></z><w/></y></r>");

    // To the end of its own parent: a reordering.
    rzxml::Document order = Read(u"<r><a i='1'/><b/><c/></r>");
    // Taking the element out and putting it back last gives b c a, and its attribute comes along.
    const rzxml::Element last = order.root().append_move(order.root().first_child());
    EXPECT_EQ(ChildNames(order.root()), "b c a");
    EXPECT_EQ(last, order.root().last_child());
    EXPECT_EQ(last.attribute("i").value(), "1");

    // Refused: itself, an ancestor, a parentless root, null.
    const rzxml::Element z = doc.root().child("y").child("z");
    EXPECT_FALSE(z.append_move(z));
    EXPECT_FALSE(z.append_move(doc.root().child("y")));
    EXPECT_FALSE(z.append_move(doc.root()));
    // This root belongs to a document and has no parent to be taken out of. Whole trees go in
    // through adopt, which takes over the ownership.
    EXPECT_FALSE(z.append_move(source.root()));
    EXPECT_FALSE(z.append_move(rzxml::Element()));
    EXPECT_EQ(Text(doc.root()), "<r><y><z><x/></z><w/></y></r>");
}

TEST(HppElement, AdoptsParentlessTreesAsTheyAre) {
    rzxml::Document doc = Read(u"<r/>");
    // Shares the library of doc, so both trees come from the same one.
    rzxml::Document made(doc.library());
    ASSERT_TRUE(made.create_root(u"t"));
    rzxml::ElementPtr tree = made.release();
    // Kept to show that adopting links in the very same element and makes no copy.
    RZXMLElement* raw = tree.get();
    const rzxml::Element adopted = doc.root().adopt(std::move(tree));
    EXPECT_EQ(adopted.get(), raw);  // no copy
    // After success the tree belongs to its new parent, so the pointer must be empty or the tree
    // would be freed twice.
    EXPECT_FALSE(tree);
    rzxml::Document other = Read(u"<o><p/></o>");
    RZXMLElement* otherRoot = other.root().get();
    // A whole document can be given as well. It loses its root and is empty afterwards.
    EXPECT_EQ(doc.root().adopt(std::move(other)).get(), otherRoot);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(Text(doc.root()), "<r><t/><o><p/></o></r>");
    // The root was read as a self-closing tag, and adopting a child must clear that mark.
    EXPECT_EQ(doc.root().get()->tag->emptyElement, 0);
    // A refused document keeps its tree.
    rzxml::Document kept = Read(u"<k/>");
    EXPECT_FALSE(rzxml::Element().adopt(std::move(kept)));
    EXPECT_EQ(kept.root().name(), "k");
    // A tree cannot take itself in.
    rzxml::Document self = Read(u"<s/>");
    rzxml::ElementPtr own = self.release();
    // std::move only allows the tree to be taken. As the call is refused, nothing is taken, and
    // own must still hold the tree and free it.
    EXPECT_FALSE(rzxml::Element(own).adopt(std::move(own)));
    EXPECT_TRUE(own);
}

TEST(HppElement, RemoveChildAnswersTheNextSibling) {
    rzxml::Document doc = Read(u"<r><a/><b/><c/></r>");
    const rzxml::Element next = doc.root().remove_child(doc.root().child("a"));
    EXPECT_EQ(next.name(), "b");
    EXPECT_EQ(next, doc.root().first_child());
    // Null is the answer both for removing the last child and for a refusal, so success can be
    // told only from the children that are left.
    EXPECT_FALSE(doc.root().remove_child(doc.root().child("c")));  // the last: nothing after it
    EXPECT_EQ(ChildNames(doc.root()), "b");
    // Not a child of this element: refused.
    rzxml::Document other = Read(u"<o><b/></o>");
    EXPECT_FALSE(doc.root().remove_child(other.root().child("b")));
    // An element is no child of itself, so this is refused as well.
    EXPECT_FALSE(doc.root().remove_child(doc.root()));
    EXPECT_EQ(ChildNames(other.root()), "b");
    EXPECT_EQ(ChildNames(doc.root()), "b");
}

TEST(HppElement, RemovingInsideRangeForGoesOn) {
    // Each case decides by visit number or by child whether to remove, and gives the children left
    // over and the names seen. The lambdas capture nothing, so they convert to plain function
    // pointers.
    const struct {
        const char* what;
        bool (*removes)(int visit, const rzxml::Element& child);
        const char* left;
        const char* seen;
    } cases[] = {
        {"every other", [](int visit, const rzxml::Element&) { return visit % 2 == 0; }, "b d", "abcde"},
        {"all", [](int, const rzxml::Element&) { return true; }, "", "abcde"},
        {"by name", [](int, const rzxml::Element& child) { return child.name() == "c"; }, "a b d e", "abcde"},
        {"none", [](int, const rzxml::Element&) { return false; }, "a b c d e", "abcde"},
    };
    for (const auto& c : cases) {
        rzxml::Document doc = Read(u"<r><a/><b/><c/><d/><e/></r>");
        std::string seen;
        int visit = 0;
        for (const rzxml::Element child : doc.root().children()) {
            seen += child.name();
            // Removes the child the loop stands on. With "every other", visits 0, 2 and 4 remove
            // a, c and e. The loop must still go on to the child that follows and neither skip it
            // nor stop, so all five are seen.
            if (c.removes(visit++, child)) doc.root().remove_child(child);
        }
        EXPECT_EQ(ChildNames(doc.root()), c.left) << c.what;
        EXPECT_EQ(seen, c.seen) << c.what;
    }
    // Appending while iterating: the new children are visited too.
    rzxml::Document doc = Read(u"<r><a/></r>");
    std::string seen;
    for (const rzxml::Element child : doc.root().children()) {
        seen += child.name();
        // At a there is one child, so n is added; at the first n there are two, so another is
        // added; at the second there are three and it ends. That gives "ann", and without the
        // limit the loop would not end.
        if (doc.root().child_count() < 3) doc.root().append_child("n");
    }
    EXPECT_EQ(seen, "ann");
}

TEST(HppElement, RemoveChildrenKeepsTheLibrarysRule) {
    rzxml::Document doc = Read(u"<r><a/><b/><a/></r>");
    // A copy of an element without a tag comes with a nameless tag.
    const rzxml::ElementPtr bare = doc.library().NewElement();
    // AppendChildCopy is called on the raw element, since the handle's own calls refuse an empty
    // name and could not make such children.
    ASSERT_TRUE(doc.root().get()->AppendChildCopy(bare.get()) && doc.root().get()->AppendChildCopy(bare.get()));
    EXPECT_EQ(doc.root().remove_children("a"), 2);
    EXPECT_EQ(doc.root().remove_children("a"), 0);
    EXPECT_EQ(doc.root().remove_children("B"), 0);  // exact names
    // The two blanks are the separators in front of two nameless children, which shows that both
    // are still there after the removals by name.
    ASSERT_EQ(ChildNames(doc.root()), "b  ");
    // Taking one tag back leaves one child tagless, one nameless.
    RZXMLElement* tagless = doc.root().get()->GetChild(1);
    // The tag is taken out of the element and null is put in its place. The owning pointer now
    // frees the tag, so it is neither leaked nor freed with the element.
    const rzxml::TagPtr taken = doc.library().Own(std::exchange(tagless->tag, nullptr));
    // Called without a name, this removes only children that have one, so b goes and the count is
    // 1.
    EXPECT_EQ(doc.root().remove_children(), 1);  // the tagless and nameless children stay
    EXPECT_EQ(doc.root().remove_children(), 0);
    ASSERT_EQ(doc.root().child_count(), 2);
    EXPECT_EQ(doc.root().first_child().name() + doc.root().last_child().name(), "");
}

TEST(HppElement, BodyTextsAndNumbers) {
    rzxml::Document doc = Read(u"<r><n>42</n><d>2.5</d><b>Yes</b><bad> 1</bad></r>");
    const rzxml::Element r = doc.root();
    EXPECT_EQ(r.child("n").as_int(0), 42);
    EXPECT_EQ(r.child("n").as_long(0), 42);
    EXPECT_EQ(r.child("d").as_double(0), 2.5);
    EXPECT_TRUE(r.child("b").as_bool(false));
    // The leading blank makes this no number. The whole text has to fit, so "2.5" is no integer
    // either, and both answer the fallback.
    EXPECT_EQ(r.child("bad").as_int(-1), -1);
    EXPECT_EQ(r.child("d").as_int(-1), -1);
    EXPECT_TRUE(r.child("n").set_text(-7));
    EXPECT_EQ(r.child("n").text(), "-7");
    EXPECT_TRUE(r.child("d").set_text(0.25));
    EXPECT_EQ(r.child("d").as_double(0), 0.25);
    EXPECT_TRUE(r.child("b").set_text(false));
    EXPECT_EQ(r.child("b").text(), "false");
    EXPECT_TRUE(r.child("bad").set_text(u"caf\u00E9 & <"));
    // The tree holds the characters as they were given; escaping happens only on writing.
    EXPECT_EQ(r.child("bad").text(), "caf\xC3\xA9 & <");
    // Half of a two-byte character. The refusal must come before the old text is dropped, which
    // the next line checks.
    EXPECT_FALSE(r.child("bad").set_text("\xC3"));
    EXPECT_EQ(r.child("bad").text(), "caf\xC3\xA9 & <");
    EXPECT_TRUE(r.child("bad").set_text(""));
    EXPECT_EQ(r.child("bad").get()->bodyText, nullptr);  // an empty text removes it
    // The last element was read with separate start and end tags, so without its text it is still
    // written as a pair and does not turn into a self-closing tag.
    EXPECT_EQ(Text(r), "<r><n>-7</n><d>0.25</d><b>false</b><bad></bad></r>");
}

TEST(HppElement, AttributesSetByTheLibrarysCaseRule) {
    rzxml::Document doc = Read(u"<e id='1'/>");
    const rzxml::Element e = doc.root();
    EXPECT_TRUE(e.set_attribute("ID", "2"));  // matches id ignoring ASCII case
    // The value is replaced and the spelling already in the document stays, with no second
    // attribute added.
    EXPECT_EQ(Text(e), "<e id='2'/>");
    EXPECT_TRUE(e.set_attribute(u"n", 3));
    EXPECT_TRUE(e.set_attribute("f", 0.5));
    EXPECT_TRUE(e.set_attribute("t", true));
    // C++ prefers turning a char pointer into bool over building an argument object from it, so
    // without care in the overloads this would store "true".
    EXPECT_TRUE(e.set_attribute("s", "x"));  // a string literal is no bool
    EXPECT_EQ(Text(e), "<e id='2' n='3' f='0.5' t='true' s='x'/>");
    EXPECT_FALSE(e.remove_attribute("ID"));  // removal takes the exact name
    EXPECT_TRUE(e.remove_attribute("n"));
    EXPECT_FALSE(e.remove_attribute("n"));
    EXPECT_EQ(Text(e), "<e id='2' f='0.5' t='true' s='x'/>");
    // Without a tag there is no table to make one with.
    const rzxml::ElementPtr bare = doc.library().NewElement();
    EXPECT_FALSE(rzxml::Element(bare).set_attribute("k", "v"));
    EXPECT_FALSE(rzxml::Element(bare).remove_attribute("k"));
    // The refused calls must not have made a tag on the way.
    EXPECT_EQ(bare->tag, nullptr);
}

TEST(HppElement, EqualsComparesTreesDeeply) {
    // Two documents and the expected answer in each mode. The modes differ only where an empty
    // element is written once as one tag and once as two.
    const struct {
        std::u16string a, b;
        bool ignoring, comparing;  // equal with EmptyElements::Ignore, ::Compare
    } cases[] = {
        {u"<r a='1' b='2'><c>t</c></r>", u"<r a='1' b='2'><c>t</c></r>", true, true},
        {u"<r a='1' b='2'/>", u"<r b='2' a='1'/>", false, false},  // attribute order counts
        {u"<r a='1'/>", u"<r a='2'/>", false, false},
        {u"<r a='1'/>", u"<r A='1'/>", false, false},
        {u"<r a='1'/>", u"<r a='1' b='2'/>", false, false},
        {u"<r><c/></r>", u"<r><c></c></r>", true, false},  // emptyElement both ways
        {u"<r><c></c></r>", u"<r><c/></r>", true, false},
        {u"<r/>", u"<r></r>", true, false},
        {u"<r>x</r>", u"<r>y</r>", false, false},
        {u"<r><c/></r>", u"<r><c/><c/></r>", false, false},
        {u"<r><c/><d/></r>", u"<r><d/><c/></r>", false, false},
        {u"<r><c><d/></c></r>", u"<r><c><e/></c></r>", false, false},
        {u"<r/>", u"<s/>", false, false},
    };
    for (const auto& c : cases) {
        const rzxml::Document a = Read(c.a);
        const rzxml::Document b = Read(c.b);
        EXPECT_EQ(a.root().equals(b.root()), c.ignoring) << rzxml::Utf16ToUtf8(c.a + u" " + c.b);
        // Compared the other way round too, because a comparison that walked only one side would
        // miss the extra child or attribute of the other.
        EXPECT_EQ(b.root().equals(a.root()), c.ignoring) << rzxml::Utf16ToUtf8(c.a + u" " + c.b);
        EXPECT_EQ(a.root().equals(b.root(), rzxml::EmptyElements::Compare), c.comparing)
            << rzxml::Utf16ToUtf8(c.a + u" " + c.b);
    }
    // Tag presence.
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::ElementPtr bare = library.NewElement();
    const rzxml::ElementPtr tagged = library.Own(rzxml_test::MakeElement(u"r"));
    // An element without a tag differs from one that has a tag, while two without a tag are equal.
    EXPECT_FALSE(rzxml::Element(bare).equals(tagged));
    EXPECT_TRUE(rzxml::Element(bare).equals(library.NewElement()));
}

TEST(HppElement, WritesTextsFilesAndOutlines) {
    const rzxml::Document doc = Read(u"<shop><item id='7'>caf\u00E9</item><item/></shop>");
    const rzxml::Element shop = doc.root();
    EXPECT_EQ(shop.ToText(), "<shop><item id='7'>caf\xC3\xA9</item><item/></shop>");
    EXPECT_EQ(shop.ToTextUtf16(), u"<shop><item id='7'>caf\u00E9</item><item/></shop>");
    EXPECT_EQ(shop.child("item").ToText(), "<item id='7'>caf\xC3\xA9</item>");
    rzxml::SaveOptions indented;
    indented.indent = 2;
    indented.declaration = true;
    EXPECT_EQ(shop.ToText(indented),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<shop>\n  <item id='7'>caf\xC3\xA9</item>\n"
              "  <item/>\n</shop>");
    rzxml::SaveOptions utf16;
    utf16.encoding = rzxml::Encoding::Utf16LE;
    // The length is given because each second byte is a NUL: two bytes of mark and seven units of
    // two bytes make 16.
    EXPECT_EQ(shop.child("item").next_sibling().ToText(utf16), std::string("\xFF\xFE<\0i\0t\0e\0m\0/\0>\0", 16));
    EXPECT_EQ(shop.outline(), "1shop\n2item\n2item\n");
    // The depth is counted from the root of the tree and not from the element asked, so the item
    // says 2 here as well.
    EXPECT_EQ(shop.child("item").outline(), "2item\n");

    const std::string path = rzxml_test::UniqueTempPath("hpp_element_save.xml");
    for (const rzxml::SaveOptions& options : {rzxml::SaveOptions(), indented, utf16}) {
        const rzxml::Result saved = shop.SaveFile(path, options);
        ASSERT_TRUE(saved) << saved.Description();
        std::string bytes;
        ASSERT_TRUE(rzxml::ReadFile(path.c_str(), &bytes));
        // File and string must hold the same bytes, including the declaration and the byte order
        // mark where the options bring one.
        EXPECT_EQ(bytes, shop.ToText(options));
        rzxml::Document back;
        ASSERT_TRUE(back.LoadFile(path));
        // The white space that indenting adds between elements must not come back as content, or
        // the indented round would differ from the original.
        EXPECT_TRUE(back.root().equals(shop));
    }
    std::remove(path.c_str());
    EXPECT_EQ(shop.SaveFile("/nonexistent/folder/x.xml").status, rzxml::Status::WriteError);
}

// A body text beside children is written through a scratch element that
// save.hpp makes with the table of exports, which a handle does not have:
// such a save either writes the right text or is refused, and never calls
// through the empty table.
TEST(HppElement, BodyTextsBesideChildrenAreWritten) {
    const rzxml::Document doc = Read(u"<r>t &amp; u<c>v</c></r>");
    rzxml::SaveOptions indented;
    indented.indent = 1;
    // With indent, the text stays right behind the start tag and only the child goes on a line of
    // its own, so the body text does not gain white space in front.
    const struct {
        rzxml::SaveOptions options;
        const char* text;
    } cases[] = {{rzxml::SaveOptions(), "<r>t &amp; u<c>v</c></r>"}, {indented, "<r>t &amp; u\n <c>v</c>\n</r>"}};
    const std::string path = rzxml_test::UniqueTempPath("hpp_element_body_text.xml");
    for (const auto& c : cases) {
        rzxml::Result error;
        // If the write is refused, the error's description takes the place of the text, and the
        // failed comparison shows the reason.
        EXPECT_EQ(doc.root().ToText(c.options, &error).value_or(error.description), c.text);
        const rzxml::Result saved = doc.root().SaveFile(path, c.options);
        ASSERT_TRUE(saved) << saved.Description();
        std::string bytes;
        ASSERT_TRUE(rzxml::ReadFile(path.c_str(), &bytes));
        EXPECT_EQ(bytes, c.text);
    }
    std::remove(path.c_str());
}

// A chain of depth elements below a root r, each named d.
rzxml::Document Chain(int depth) {
    rzxml::Document doc;
    rzxml::Element at = doc.create_root("r");
    // Each new element becomes the parent of the next, so the chain is built going down without
    // searching the tree or recursing.
    for (int i = 0; i < depth; ++i) at = at.append_child("d");
    return doc;
}

TEST(HppElement, AMillionDeepThroughDescendantsAndEquals) {
    // Deep enough that a function calling itself once per level would run out of stack.
    constexpr int kDepth = 1000000;
    const rzxml::Document a = Chain(kDepth);
    const rzxml::Document b = Chain(kDepth);
    rzxml::Document c = Chain(kDepth);
    rzxml::Element deepest = c.root();
    while (deepest.first_child()) deepest = deepest.first_child();
    // c differs from a only at the very bottom, so equals has to go down the whole chain to find
    // it.
    ASSERT_TRUE(deepest.set_attribute("k", "v"));
    // Only the walking and comparing run on the small stack; the chains are built before and freed
    // after it.
    rzxml_test::RunOnSmallStack([&] {
        int count = 0;
        // The root is named r and is not part of its own descendants, so the count is exactly the
        // depth.
        for (const rzxml::Element element : a.root().descendants()) count += element.name() == "d";
        EXPECT_EQ(count, kDepth);
        EXPECT_TRUE(a.root().equals(b.root(), rzxml::EmptyElements::Compare));
        EXPECT_FALSE(a.root().equals(c.root()));
    });
}

TEST(HppElement, WithoutMemoryBuildingLeavesTheTreeAsItWas) {
    using rzxml_test::SweepAllocationFailures;
    const std::string before = "<r k='1'><a/><b/></r>";
    const int64_t total =
        SweepAllocationFailures([&] { return std::make_shared<rzxml::Document>(Read(u"<r k='1'><a/><b/></r>")); },
                                [](const std::shared_ptr<rzxml::Document>& doc, bool) {
                                    const rzxml::Element r = doc->root();
                                    const rzxml::Element appended = r.append_child("n");
                                    // Each step that succeeds is undone, and one that fails should
                                    // have changed nothing. Either way the tree must write the
                                    // same text in the end, wherever the allocation failed.
                                    if (appended) r.remove_child(appended);
                                    const rzxml::Element inserted = r.insert_child(1, "m");
                                    if (inserted) r.remove_child(inserted);
                                    if (r.set_attribute("j", "2")) r.remove_attribute("j");
                                },
                                [&](const std::shared_ptr<rzxml::Document>& doc, bool) {
                                    EXPECT_EQ(rzxml::Utf16ToUtf8(*rzxml::detail::ToText(doc->root().get())), before);
                                });
    EXPECT_GT(total, 0);
    // Each call alone with no memory at all.
    rzxml::Document doc = Read(u"<r k='1'><a/><b/></r>");
    // The raw address is kept, since the same text alone would not show that an element had been
    // replaced by an equal copy.
    const RZXMLElement* b = doc.root().child("b").get();
    {
        // The block ends the shortage before the checks, which need memory to write the text.
        rzxml_test::NoMemory noMemory;
        EXPECT_FALSE(doc.root().append_child("n"));
        EXPECT_FALSE(doc.root().insert_child(0, "n"));
        EXPECT_FALSE(doc.root().set_attribute("j", "2"));
        // The first call would add an attribute and this one would replace a value. Here the old
        // value must be kept until the new one has been made.
        EXPECT_FALSE(doc.root().set_attribute("k", "2"));
        EXPECT_FALSE(doc.root().set_text("t"));
    }
    EXPECT_EQ(rzxml::Utf16ToUtf8(*rzxml::detail::ToText(doc.root().get())), before);
    EXPECT_EQ(doc.root().child("b").get(), b);  // no sibling was replaced on the way
}

TEST(HppElement, WithoutMemoryCopiesAndMovesChangeNothing) {
    rzxml::Document doc = Read(u"<r><a/><b k='1'><c/></b></r>");
    rzxml::Document other = Read(u"<o/>");
    // Written out before the shortage starts, as writing allocates too.
    const std::string before = Text(doc.root());
    {
        rzxml_test::NoMemory noMemory;
        EXPECT_FALSE(doc.root().child("a").append_copy(doc.root().child("b")));
        EXPECT_FALSE(doc.root().insert_copy(0, doc.root().child("b")));
        EXPECT_FALSE(doc.root().prepend_copy(other.root()));
        // A move that fails must leave the element where it was, both within one tree and across
        // two. Taking it out before its new place is secured would lose it.
        EXPECT_FALSE(doc.root().child("a").append_move(doc.root().child("b")));
        EXPECT_FALSE(other.root().append_move(doc.root().child("b")));
    }
    EXPECT_EQ(Text(doc.root()), before);
    EXPECT_EQ(Text(other.root()), "<o/>");
}

}  // namespace
