// The document model reached the way a host reaches it: librzxml.so is
// loaded with dlopen, the nine exports are found with dlsym, and objects are
// used only through the header's classes: their virtual operations and
// public data members. Nothing of the library is linked in.
#include <gtest/gtest.h>
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "host/loaded_library.h"
#include "rzxml.h"

namespace {

// The symbol table test compares the library with exactly this set, so an export added or removed
// there has to change here as well.
const char* const kExports[] = {
    "CheckVersion",           "CreateRZXMLAttribute",   "CreateRZXMLElement",
    "CreateRZXMLListElement", "CreateRZXMLTag",         "DeleteRZXMLAttribute",
    "DeleteRZXMLElement",     "DeleteRZXMLListElement", "DeleteRZXMLTag",
};

// SetUp looks these up in this order, so deletes[i] is the function named kDeleteNames[i], and
// index 1 is the one deleteAny takes.
const char* const kDeleteNames[] = {"DeleteRZXMLAttribute", "DeleteRZXMLElement", "DeleteRZXMLListElement",
                                    "DeleteRZXMLTag"};

// A null string becomes "(null)", so it can be compared and printed like the others instead of
// being read through a null pointer.
std::u16string Text(const WideChar* s) { return s == nullptr ? u"(null)" : std::u16string(s); }

// Units from 0x80 up become '?', so two different names can give the same result; the names used
// in these tests are ASCII.
std::string Narrow(const WideChar* s) {
    std::string out;
    for (const char16_t ch : Text(s)) out += ch < 0x80 ? static_cast<char>(ch) : '?';
    return out;
}

// Adds the four delete functions and two tree helpers to the loaded library. Nothing here releases
// the objects a test creates: each test deletes its own roots, chains, tags and lists.
class Host : public rzxml_test::LoadedLibrary {
protected:
    void SetUp() override {
        LoadedLibrary::SetUp();
        for (int i = 0; i < 4; ++i) deletes[i] = Find<DeleteFn>(kDeleteNames[i]);
        deleteAny = deletes[1];
    }

    // The element owns the tag set here, so deleting the element, or the tree it was appended to,
    // is enough. The tag must not be deleted separately.
    RZXMLElement* Named(const char16_t* name) {
        RZXMLElement* element = createElement(nullptr);
        element->tag = createTag();  // hosts give elements their tags in place
        element->tag->SetName(name);
        return element;
    }

    // The element's children's tag names, "~" for a child without a tag.
    static std::string ChildNames(RZXMLElement* element) {
        std::string out;
        for (int32_t i = 0; i < element->GetChildCount(); ++i) {
            RZXMLElement* child = element->GetChild(i);
            if (!out.empty()) out += ",";
            // A tag whose name is null gives "(null)" and a missing tag gives "~", so a child that
            // gains an empty tag shows up as a change.
            out += child->tag == nullptr ? "~" : Narrow(child->GetTagName());
        }
        return out;
    }

    DeleteFn deletes[4] = {};
    DeleteFn deleteAny = nullptr;
};

TEST_F(Host, LoadsAllNineExports) {
    for (const char* name : kExports) EXPECT_NE(rzxml_test::FindSymbol(library, name), nullptr) << name;
}

// The fourth unit shows that order decides and not the digits alone: a space or '.' there is
// accepted whatever follows, while 'a' or 'A' is refused. Length counts too, since the strings of
// 15 and 17 units and the empty one are refused, as is null.
TEST_F(Host, CheckVersion) {
    struct Case {
        const char16_t* version;
        int32_t expected;
    } const cases[] = {
        {RZXML_INTERFACE_VERSION, 1},
        {u"0001001099999998", 1},
        {u"0000000000000000", 1},
        {u"0001001199999999", 0},
        {u"1001001099999999", 0},
        {u"000100109999999", 0},
        {u"00010010999999990", 0},
        {u"", 0},
        {nullptr, 0},
        {u"000 zzzzzzzzzzzz", 1},
        {u"000.ZZZZZZZZZZZZ", 1},
        {u"000a001099999999", 0},
        {u"000A001099999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(checkVersion(c.version), c.expected) << Narrow(c.version);
}

TEST_F(Host, DeleteExportsAreOneRoutine) {
    // The addresses themselves are compared, so four separate functions with the same behaviour
    // would fail. The other tests rely on this when they release every kind of object through
    // deleteAny.
    for (DeleteFn d : deletes) EXPECT_EQ(reinterpret_cast<void*>(d), reinterpret_cast<void*>(deletes[0]));
}

// Any of the four names releases any of the four kinds, with whatever it
// owns (LeakSanitizer, in the sanitize build, sees anything left over).
TEST_F(Host, EveryDeleteNameReleasesEveryKind) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kDeleteNames[i]);
        RZXMLAttribute* chain = createAttribute();
        ASSERT_NE(chain, nullptr);
        chain->SetAttribute(u"a", u"1");
        // A second name adds a second node, so deleting the head has a chain to release and not
        // just one object.
        chain->SetAttribute(u"b", u"2");
        deletes[i](chain);

        RZXMLTag* tag = createTag();
        ASSERT_NE(tag, nullptr);
        tag->SetName(u"t");
        tag->SetAttribute(u"k", u"v");
        deletes[i](tag);

        RZXMLElement* root = Named(u"root");
        root->SetBodyText(u"text");
        // This makes a child without a tag and puts a named element below it. AppendChild takes
        // the element itself and not a copy, so deleting the root has to reach it two levels down.
        root->AppendChildCopy(nullptr)->AppendChild(Named(u"deep"));
        deletes[i](root);

        RZXMLListElement* list = createList();
        ASSERT_NE(list, nullptr);
        deletes[i](list);
    }
}

TEST_F(Host, DeleteOfNullDoesNothing) {
    for (DeleteFn d : deletes) d(nullptr);
}

TEST_F(Host, FactoriesMakeEmptyObjects) {
    RZXMLAttribute* attribute = createAttribute();
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->name, nullptr);
    EXPECT_EQ(attribute->next, nullptr);
    RZXMLTag* tag = createTag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetName(), nullptr);
    EXPECT_EQ(tag->firstAttribute, nullptr);
    // Null means that there is nothing to copy; given an element, the same function returns a deep
    // copy of it.
    RZXMLElement* element = createElement(nullptr);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->children, nullptr);
    EXPECT_EQ(element->tag, nullptr);
    EXPECT_EQ(element->childCount, 0);
    RZXMLListElement* list = createList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    deleteAny(attribute);
    deleteAny(tag);
    deleteAny(element);
    deleteAny(list);
}

TEST_F(Host, AttributeChain) {
    RZXMLAttribute* head = createAttribute();
    EXPECT_TRUE(head->SetAttribute(u"id", u"1"));
    EXPECT_TRUE(head->SetAttribute(u"size", u"2"));
    // Setting a value ignores case, so "ID" finds the node "id" and changes its value from 1 to 3
    // while the name keeps its first spelling. HasAttribute compares exactly, which is why it
    // denies "ID" below.
    EXPECT_TRUE(head->SetAttribute(u"ID", u"3"));
    EXPECT_FALSE(head->SetAttribute(nullptr, u"4"));
    EXPECT_EQ(Text(head->name), u"id");
    EXPECT_EQ(head->nameLength, 2);
    EXPECT_EQ(Text(head->GetValue()), u"3");
    EXPECT_EQ(head->valueLength, 1);
    EXPECT_FALSE(head->HasAttribute(u"ID"));
    EXPECT_TRUE(head->HasAttribute(u"size"));
    EXPECT_EQ(Text(head->GetValueByName(u"size")), u"2");
    RZXMLAttribute* added = head->NewAttribute();
    ASSERT_NE(added, nullptr);
    // The chain held id and size, so the new node is the third, two steps from the head. It
    // belongs to the chain and goes when the head is deleted.
    EXPECT_EQ(head->GetNext()->GetNext(), added);
    added->SetName(u"x");
    added->SetValue(nullptr);
    EXPECT_EQ(added->GetValue(), nullptr);
    EXPECT_TRUE(head->AppendAttribute(nullptr));
    head->ReservedSlot();
    deleteAny(head);
}

TEST_F(Host, Tag) {
    RZXMLTag* tag = createTag();
    EXPECT_TRUE(tag->SetAttribute(nullptr, u"v"));  // a nameless first attribute
    EXPECT_EQ(tag->GetAttributeCount(), 1);
    EXPECT_EQ(tag->GetAttributeName(0), nullptr);
    EXPECT_TRUE(tag->SetAttribute(u"a", u"1"));  // fills it
    EXPECT_TRUE(tag->SetAttribute(u"b", u"2"));
    EXPECT_TRUE(tag->SetAttribute(u"c", u"3"));
    // A null name was accepted while the tag had no attributes; now that named ones exist it is
    // refused and the count stays at 3.
    EXPECT_FALSE(tag->SetAttribute(nullptr, u"v"));
    EXPECT_EQ(tag->GetAttributeCount(), 3);
    // A negative index reads the first attribute, whereas an index past the end, such as 3 here,
    // gives null.
    EXPECT_EQ(Text(tag->GetAttributeName(-1)), u"a");
    EXPECT_EQ(Text(tag->GetAttributeValue(2)), u"3");
    EXPECT_EQ(tag->GetAttributeValue(3), nullptr);
    RZXMLAttribute* a = tag->firstAttribute;
    // Removing b replaces this node, so afterwards c serves only as an address to compare and must
    // not be read through.
    RZXMLAttribute* c = a->next->next;
    EXPECT_TRUE(tag->RemoveAttribute(u"b"));
    EXPECT_EQ(tag->firstAttribute, a);
    EXPECT_NE(tag->firstAttribute->next, c);  // a copy took c's place
    EXPECT_EQ(Text(tag->GetAttributeValueByName(u"c")), u"3");
    // A null name removes all that is left, here a and c.
    EXPECT_TRUE(tag->RemoveAttribute(nullptr));
    EXPECT_EQ(tag->firstAttribute, nullptr);
    tag->SetName(u"item");
    EXPECT_EQ(Text(tag->GetName()), u"item");
    EXPECT_EQ(tag->nameLength, 4);
    tag->SetEmptyElement(1);
    EXPECT_EQ(tag->IsEmptyElement(), 1);
    EXPECT_TRUE(tag->ReservedSlot());
    deleteAny(tag);
}

TEST_F(Host, ElementTree) {
    RZXMLElement* root = Named(u"r");
    RZXMLElement* x = Named(u"x");
    EXPECT_TRUE(root->AppendChild(x));
    EXPECT_EQ(root->GetChild(0), x);
    EXPECT_EQ(x->GetParent(), root);
    EXPECT_FALSE(root->AppendChild(nullptr));
    RZXMLElement* tagless = root->AppendChildCopy(nullptr);
    ASSERT_NE(tagless, nullptr);
    EXPECT_EQ(tagless->parent, root);
    EXPECT_EQ(tagless->GetTagName(), nullptr);
    RZXMLElement* y = Named(u"y");
    EXPECT_TRUE(root->AppendChild(y));
    // Positions out of range are clamped to the ends. The children x,~,y become y,x,~,y with -5,
    // and then y,x,~,y,x with 99.
    EXPECT_TRUE(root->InsertChildCopy(-5, y));
    EXPECT_TRUE(root->InsertChildCopy(99, x));
    EXPECT_EQ(ChildNames(root), "y,x,~,y,x");
    EXPECT_EQ(root->childCount, 5);
    EXPECT_EQ(root->children[1], x);  // inserting keeps the children
    EXPECT_EQ(root->children[3], y);

    // Both children named x go, at indexes 1 and 4. From here on the test reads the children from
    // root again and no longer uses x, y or tagless, because removal can replace the objects
    // behind them.
    EXPECT_TRUE(root->RemoveChildren(u"x"));
    EXPECT_EQ(ChildNames(root), "y,(null),y");
    EXPECT_EQ(root->GetChild(1)->GetTagName(), nullptr);  // moved: now an empty tag
    ASSERT_NE(root->GetChild(1)->tag, nullptr);
    // Names are compared exactly, so "X" removes nothing, yet the call still returns true: the
    // result does not tell whether a child was removed.
    EXPECT_TRUE(root->RemoveChildren(u"X"));
    EXPECT_EQ(root->GetChildCount(), 3);
    EXPECT_FALSE(root->RemoveChild(3));
    EXPECT_FALSE(root->RemoveChild(-1));
    RZXMLElement* first = root->GetChild(0);
    EXPECT_TRUE(root->RemoveChild(2));
    EXPECT_EQ(root->GetChild(0), first);
    // With null the named children go, here y at index 0.
    EXPECT_TRUE(root->RemoveChildren(nullptr));
    EXPECT_EQ(ChildNames(root), "(null)");  // the tag without a name stays
    EXPECT_TRUE(root->RemoveChild(0));
    // The array is given up with its last child, so children is null again, as in a new element.
    EXPECT_EQ(root->children, nullptr);
    EXPECT_EQ(root->childCount, 0);
    deleteAny(root);
}

TEST_F(Host, BodyTextAndAttributeQueries) {
    RZXMLElement* e = Named(u"e");
    e->SetBodyText(u"text");
    EXPECT_EQ(Text(e->bodyText), u"text");
    EXPECT_EQ(e->bodyTextLength, 4);
    e->SetBodyText(nullptr);
    EXPECT_EQ(e->bodyText, nullptr);
    EXPECT_EQ(e->bodyTextLength, 0);
    e->tag->SetAttribute(u"k", u"v");
    EXPECT_EQ(Text(e->GetAttributeName(0)), u"k");
    // Unlike the tag's own GetAttributeName, which reads the first attribute for -1, the element's
    // gives null.
    EXPECT_EQ(e->GetAttributeName(-1), nullptr);
    EXPECT_EQ(Text(e->GetAttributeValue(0)), u"v");
    EXPECT_EQ(Text(e->GetAttributeValueByName(u"k")), u"v");
    EXPECT_TRUE(e->HasAttribute(u"k"));
    EXPECT_FALSE(e->HasAttribute(nullptr));
    // An element without a tag answers attribute queries with null or false, so callers need not
    // check the tag first.
    RZXMLElement* bare = createElement(nullptr);
    EXPECT_EQ(bare->GetAttributeValueByName(u"k"), nullptr);
    EXPECT_FALSE(bare->HasAttribute(u"k"));
    deleteAny(e);
    deleteAny(bare);
}

TEST_F(Host, DeepCopies) {
    RZXMLElement* root = Named(u"r");
    root->SetBodyText(u"top");
    RZXMLElement* a = Named(u"a");
    root->AppendChild(a);
    a->tag->SetAttribute(u"k", u"v");
    a->AppendChildCopy(nullptr);
    RZXMLElement* copy = createElement(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_NE(copy->children[0], a);
    EXPECT_EQ(copy->children[0]->parent, copy);
    EXPECT_EQ(Text(copy->children[0]->GetAttributeValueByName(u"k")), u"v");
    EXPECT_NE(copy->children[0]->children[0]->tag, nullptr);  // copies always have a tag
    EXPECT_EQ(Text(copy->bodyText), u"top");
    EXPECT_NE(copy->bodyText, root->bodyText);
    EXPECT_TRUE(root->InsertChildCopy(0, root));  // a copy of the tree as it was
    EXPECT_EQ(ChildNames(root), "r,a");
    // The inserted copy holds only a. Had it been taken after the insertion, it would contain a
    // copy of itself.
    EXPECT_EQ(ChildNames(root->GetChild(0)), "a");
    // The original goes first, so the check that follows fails if the copy shares any part of the
    // tree with it.
    deleteAny(root);
    EXPECT_EQ(ChildNames(copy), "a");
    deleteAny(copy);
}

// The dynamic symbol table holds the nine exports, as functions, and nothing
// else. (The DLL's export table is checked from outside, with objdump.)
#if !defined(_WIN32)
TEST(HostExports, DynamicSymbolsAreExactlyTheNineExports) {
    // The path is quoted because popen runs the command through a shell, where a space would
    // otherwise split it in two.
    std::string command = std::string(RZXML_NM) + " -D --defined-only '" + RZXML_LIBRARY_PATH + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::set<std::string> functions;
    std::vector<std::string> others;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        // Each width in the sscanf format is one less than its buffer, which leaves room for the
        // terminator: 63 of 64, 7 of 8 and 399 of 400.
        char address[64], type[8], name[400];
        // A line that does not split into three fields is kept as it is, so unexpected output
        // fails the test instead of being dropped.
        if (sscanf(line, "%63s %7s %399s", address, type, name) != 3) {
            others.push_back(line);
        } else if (std::string(type) == "T") {
            // T is the letter nm prints for a global symbol in the code section; a symbol of any
            // other type goes to others.
            functions.insert(name);
        } else {
            others.push_back(std::string(type) + " " + name);
        }
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(functions, std::set<std::string>(std::begin(kExports), std::end(kExports)));
    // The message is built only when the expectation fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(others.empty()) << others.front();
}

#endif

}  // namespace
