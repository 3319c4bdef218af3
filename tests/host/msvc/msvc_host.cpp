// A host built for the MSVC ABI (clang --target=x86_64-pc-windows-msvc or
// i686-pc-windows-msvc, where every slot is called through thiscall),
// without a C runtime: it links rzxml.lib, also loads rzxml.dll by the full
// path it is given with LoadLibraryW and resolves the nine exports with
// GetProcAddress, then calls every virtual slot of the four classes, reads
// and writes their public members, and releases objects through the
// Delete exports and through `delete` (slot 0 with flags 1). Every check
// that fails prints a line starting with FAIL; the exit status is 0 only
// when none did. Built against a copy of rzxml.h whose destructors take two
// slots, as g++ gives them (the negative control), the calls land one slot
// off and the checks must fail.
#include "rzxml.h"

extern "C" {
// Declared by hand, with handles as void*. On 32-bit x86 a __stdcall callee pops its own arguments
// and its symbol carries their byte count, so each parameter list must keep the real sizes or the
// program fails to link.
__declspec(dllimport) void* __stdcall LoadLibraryW(const wchar_t* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, unsigned long count,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) wchar_t* __stdcall GetCommandLineW();
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) void* __stdcall SetUnhandledExceptionFilter(long(__stdcall* filter)(void*));
}

// What the compiler may call for copies and zeroing even in a freestanding
// program, there being no C runtime to provide them.
extern "C" void* memcpy(void* to, const void* from, decltype(sizeof 0) size) {
    unsigned char* out = static_cast<unsigned char*>(to);
    const unsigned char* in = static_cast<const unsigned char*>(from);
    for (decltype(sizeof 0) i = 0; i < size; ++i) out[i] = in[i];
    return to;
}
extern "C" void* memset(void* to, int value, decltype(sizeof 0) size) {
    unsigned char* out = static_cast<unsigned char*>(to);
    for (decltype(sizeof 0) i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(value);
    return to;
}

namespace {

// Raised by Check alone. HostMain reads it twice: after the lookups, to stop before calling
// through a bad pointer, and at the end for the exit status.
int failures = 0;

void Print(const char* text) {
    unsigned long length = 0;
    while (text[length] != 0) ++length;
    unsigned long written = 0;
    // -11 is the standard output handle, cast because the parameter is unsigned. With a null
    // overlapped argument WriteFile needs a place for the count, so written is passed though
    // nobody reads it.
    WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), text, length, &written, nullptr);
}

// A failure is counted and printed but does not stop the run, so one run can report several. Code
// after a failed check may therefore still use a bad pointer; Crashed turns the resulting fault
// into a failure.
void Check(bool ok, const char* what) {
    if (ok) return;
    ++failures;
    Print("FAIL ");
    Print(what);
    Print("\n");
}

// A call that lands on the wrong slot may well crash: that fails too.
long __stdcall Crashed(void*) {
    Print("FAIL crashed\n");
    // Status 2 tells a crash from failed checks, which give 1. ExitProcess does not return; the
    // return after it only satisfies the signature.
    ExitProcess(2);
    return 0;
}

bool Same(const WideChar* a, const WideChar* b) {
    // Null equals only null, so a missing name or value never passes for an empty string.
    if (a == nullptr || b == nullptr) return a == b;
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    // The loop stops at the first difference or at the end of a, so equality here means both ended
    // together: id against idx stops at 0 and x, which differ.
    return *a == *b;
}

// Text written by a Serialize into buffer[0 .. position).
bool Written(const WideChar* buffer, int32_t position, const WideChar* expected) {
    int32_t i = 0;
    for (; i < position && expected[i] != 0; ++i) {
        if (buffer[i] != expected[i]) return false;
    }
    // Both lengths must agree, and the buffer needs no terminator. With expected text ab, position
    // 3 stops at i = 2 and fails, and position 1 fails because expected still has b.
    return i == position && expected[i] == 0;
}

// The last blank-separated word of the command line, without quotes.
const wchar_t* LastArgument() {
    // Works in place on the process's own command line, cutting it at the closing quote. Blanks
    // inside quotes still split words, so the path passed in must not contain any.
    wchar_t* line = GetCommandLineW();
    wchar_t* last = line;
    for (wchar_t* c = line; *c != 0; ++c) {
        // A blank starts a new word only if something other than a blank or the end follows, so
        // trailing blanks do not yield an empty word.
        if (*c == L' ' && c[1] != 0 && c[1] != L' ') last = c + 1;
    }
    if (*last == L'"') ++last;
    for (wchar_t* c = last; *c != 0; ++c) {
        if (*c == L'"') *c = 0;
    }
    return last;
}

// The DLL's functions as found at run time. Find casts to these types unchecked, so each must
// match the declaration in rzxml.h. The delete members take void*, which lets Elements pass an
// element to deleteTag.
struct Exports {
    int32_t (*checkVersion)(const WideChar*);
    RZXMLAttribute* (*createAttribute)();
    RZXMLElement* (*createElement)(const RZXMLElement*);
    RZXMLListElement* (*createList)();
    RZXMLTag* (*createTag)();
    void (*deleteAttribute)(void*);
    void (*deleteElement)(void*);
    void (*deleteList)(void*);
    void (*deleteTag)(void*);
};

// The import pointers that rzxml.lib gives and the loader fills in: the
// symbols __imp_NAME. On 32-bit x86 a C name's symbol has an underscore in
// front, so the declared name there leaves the first one out.
#if defined(_M_IX86)
#define RZXML_IMPORT_POINTER(name) _imp__##name
#else
#define RZXML_IMPORT_POINTER(name) __imp_##name
#endif
// Declared as plain pointer variables, so reading one gives the function address the loader stored
// there, which HostMain hands to Find as linked.
extern "C" void* RZXML_IMPORT_POINTER(CheckVersion);
extern "C" void* RZXML_IMPORT_POINTER(CreateRZXMLAttribute);
extern "C" void* RZXML_IMPORT_POINTER(CreateRZXMLElement);
extern "C" void* RZXML_IMPORT_POINTER(CreateRZXMLListElement);
extern "C" void* RZXML_IMPORT_POINTER(CreateRZXMLTag);
extern "C" void* RZXML_IMPORT_POINTER(DeleteRZXMLAttribute);
extern "C" void* RZXML_IMPORT_POINTER(DeleteRZXMLElement);
extern "C" void* RZXML_IMPORT_POINTER(DeleteRZXMLListElement);
extern "C" void* RZXML_IMPORT_POINTER(DeleteRZXMLTag);

template <class Fn>
void Find(void* module, const char* name, Fn* slot, void* linked) {
    // The two addresses agree only if the path names the same DLL the loader already bound; a
    // second copy would sit elsewhere in memory. The slot is filled even when the lookup gave
    // null, so callers must look at failures before using it.
    void* found = GetProcAddress(module, name);
    Check(found != nullptr, name);
    Check(found == linked, "rzxml.lib imports the function GetProcAddress finds");
    *slot = reinterpret_cast<Fn>(found);
}

void Attributes(const Exports& x) {
    RZXMLAttribute* first = x.createAttribute();
    Check(first != nullptr && first->name == nullptr && first->next == nullptr, "CreateRZXMLAttribute");
    int32_t position = 0;
    const WideChar text[] = u"id='7'";
    // The text has 6 units and position ends at 5: on the closing quote, the last unit consumed,
    // not past it.
    Check(first->Parse(text, &position, 6) && position == 5, "Attribute::Parse");
    Check(Same(first->GetName(), u"id") && Same(first->GetValue(), u"7"), "Attribute::GetName, GetValue");
    Check(first->nameLength == 2 && first->valueLength == 1, "Attribute members");
    RZXMLAttribute* second = first->NewAttribute();
    Check(second != nullptr && first->GetNext() == second && first->next == second, "Attribute::NewAttribute, GetNext");
    second->SetName(u"kind");
    second->SetValue(u"tool");
    Check(Same(second->name, u"kind") && Same(second->value, u"tool"), "Attribute::SetName, SetValue");
    // Asked of first but answered from second: lookups walk the chain.
    Check(Same(first->GetValueByName(u"kind"), u"tool"), "Attribute::GetValueByName");
    Check(first->HasAttribute(u"kind") && !first->HasAttribute(u"KIND"), "Attribute::HasAttribute");
    first->ReservedSlot();
    // SetAttribute finds kind under the name KIND, although HasAttribute just above told the two
    // apart by case. The stored name stays in lower case, as the serialized text below shows.
    Check(first->SetAttribute(u"KIND", u"food") && Same(second->value, u"food"), "Attribute::SetAttribute");
    RZXMLAttribute* third = x.createAttribute();
    third->SetName(u"n");
    Check(first->AppendAttribute(third) && second->next == third, "Attribute::AppendAttribute");
    // second is already linked behind first, so appending it again would close the chain into a
    // ring.
    Check(!first->AppendAttribute(second), "Attribute::AppendAttribute refuses a loop");
    const int32_t length = first->GetSerializedLength();
    WideChar buffer[64] = {};
    position = 0;
    first->Serialize(buffer, &position);
    // Each attribute brings its own leading blank, and n, which never got a value, is written with
    // empty quotes: 7 + 12 + 5 = 24 units.
    Check(position == length && Written(buffer, position, u" id='7' kind='food' n=''"),
          "Attribute::GetSerializedLength, Serialize");
    // first owns the chain, so second and third go with it and must not be released separately.
    x.deleteAttribute(first);
}

void Tags(const Exports& x) {
    RZXMLTag* tag = x.createTag();
    Check(tag != nullptr && tag->firstAttribute == nullptr && tag->emptyElement == 0, "CreateRZXMLTag");
    int32_t position = 0;
    const WideChar text[] = u"<item id='3' kind='tool'/>";
    // As with attributes, position stays on the last unit consumed: 25, the closing bracket of 26
    // units.
    Check(tag->Parse(text, &position, 26) && position == 25, "Tag::Parse");
    Check(Same(tag->GetName(), u"item") && tag->nameLength == 4, "Tag::GetName");
    Check(tag->IsEmptyElement() == 1 && tag->emptyElement == 1, "Tag::IsEmptyElement");
    Check(tag->GetAttributeCount() == 2, "Tag::GetAttributeCount");
    Check(Same(tag->GetAttributeName(1), u"kind") && Same(tag->GetAttributeValue(0), u"3"),
          "Tag::GetAttributeName, GetAttributeValue");
    Check(Same(tag->GetAttributeValueByName(u"kind"), u"tool"), "Tag::GetAttributeValueByName");
    Check(tag->HasAttribute(u"id") && !tag->HasAttribute(u"price"), "Tag::HasAttribute");
    Check(tag->ReservedSlot(), "Tag::ReservedSlot");
    RZXMLAttribute* added = tag->NewAttribute();
    Check(added != nullptr && tag->GetAttributeCount() == 3, "Tag::NewAttribute");
    added->SetName(u"price");
    Check(tag->SetAttribute(u"PRICE", u"20") && Same(added->value, u"20"), "Tag::SetAttribute");
    RZXMLAttribute* more = x.createAttribute();
    more->SetName(u"x");
    Check(tag->AppendAttribute(more) && tag->GetAttributeCount() == 4, "Tag::AppendAttribute");
    // Two parsed attributes, one from NewAttribute and one appended make four; dropping id leaves
    // kind, price and x, in that order.
    Check(tag->RemoveAttribute(u"id") && tag->GetAttributeCount() == 3, "Tag::RemoveAttribute");
    tag->SetName(u"tool");
    tag->SetEmptyElement(0);
    WideChar buffer[64] = {};
    position = 0;
    const int32_t length = tag->GetSerializedLength();
    tag->Serialize(buffer, &position);
    // Clearing the empty flag drops the slash before the closing bracket, which leaves 34 units.
    Check(position == length && Written(buffer, position, u"<tool kind='tool' price='20' x=''>"),
          "Tag::SetName, SetEmptyElement, GetSerializedLength, Serialize");
    delete tag;  // slot 0 with flags 1: released inside the DLL
}

void Elements(const Exports& x) {
    RZXMLElement* root = x.createElement(nullptr);
    int32_t position = 0;
    const WideChar text[] = u"<shop><item id='3'>hammer</item><group><item id='2'/></group></shop>";
    // With a limit of -1 no length is given; the parse ends on the final bracket, right before the
    // terminator.
    Check(root->Parse(text, &position, -1) && text[position] == u'>' && text[position + 1] == 0, "Element::Parse");
    // Only direct children count: the item inside group is not among the two.
    Check(Same(root->GetTagName(), u"shop") && root->GetChildCount() == 2 && root->childCount == 2,
          "Element::GetTagName, GetChildCount");
    RZXMLElement* item = root->GetChild(0);
    Check(item != nullptr && item == root->children[0] && item->GetParent() == root && item->parent == root,
          "Element::GetChild, GetParent");
    Check(Same(item->bodyText, u"hammer") && item->bodyTextLength == 6, "Element bodyText members");
    Check(Same(item->GetAttributeName(0), u"id") && Same(item->GetAttributeValue(0), u"3"),
          "Element::GetAttributeName, GetAttributeValue");
    Check(Same(item->GetAttributeValueByName(u"id"), u"3") && item->HasAttribute(u"id"),
          "Element::GetAttributeValueByName, HasAttribute");
    item->SetBodyText(u"saw");
    Check(Same(item->bodyText, u"saw"), "Element::SetBodyText");

    RZXMLElement* loose = x.createElement(nullptr);
    loose->tag = x.createTag();  // hosts give elements their tags in place
    loose->tag->SetName(u"note");
    Check(root->AppendChild(loose) && root->GetChildCount() == 3 && loose->parent == root, "Element::AppendChild");
    // Copied after SetBodyText, so the copy carries saw as well as the id attribute.
    RZXMLElement* copy = root->AppendChildCopy(item);
    Check(copy != nullptr && copy != item && root->GetChildCount() == 4, "Element::AppendChildCopy");
    Check(root->InsertChildCopy(0, loose) && Same(root->GetChild(0)->GetTagName(), u"note"),
          "Element::InsertChildCopy");
    Check(root->RemoveChild(0) && root->GetChildCount() == 4, "Element::RemoveChild");
    // Counts run 3 with loose, 4 with the copy, 5 with the inserted note, 4 once that is removed.
    // This call takes out loose itself, leaving item, group and copy, so loose must not be used
    // afterwards.
    Check(root->RemoveChildren(u"note") && root->GetChildCount() == 3, "Element::RemoveChildren");

    const int32_t length = root->GetSerializedLength();
    WideChar buffer[160] = {};
    position = 0;
    root->Serialize(buffer, &position);
    const WideChar* expected =
        u"<shop><item id='3'>saw</item><group><item id='2'/></group><item id='3'>saw</item></shop>";
    Check(position == length && Written(buffer, position, expected), "Element::GetSerializedLength, Serialize");
    // Left unset, unlike buffer, so the comparison below also shows that ToString writes the
    // terminator. The returned length, 88 here, does not include it.
    WideChar terminated[160];
    Check(root->ToString(terminated) == length && Same(terminated, expected), "Element::ToString");
    // One line per element, parents before their children: the depth, counted from 1 at the root,
    // then the tag name.
    WideChar outline[64] = {};
    Check(root->AppendOutline(outline) && Same(outline, u"1shop\n2item\n2group\n3item\n2item\n"),
          "Element::AppendOutline");

    RZXMLElement* whole = x.createElement(root);
    Check(whole != nullptr && whole->parent == nullptr && whole->childCount == 3, "CreateRZXMLElement copies");
    x.deleteElement(whole);
    x.deleteTag(root->GetChild(0));  // an element with a parent is left to it, by any name
    Check(root->GetChildCount() == 3, "Delete export leaves a child to its parent");
    delete root->GetChild(1);  // so does `delete`
    Check(root->GetChildCount() == 3 && root->GetChild(1)->parent == root, "delete leaves a child to its parent");
    // root has no parent, so this time delete does release it, together with the children it still
    // holds.
    delete root;
}

void Lists(const Exports& x) {
    RZXMLElement* root = x.createElement(nullptr);
    int32_t position = 0;
    const WideChar text[] = u"<r><i n='2'/><i n='1'/><j n='3'/><i n='3'/></r>";
    Check(root->Parse(text, &position, -1), "list fixture");
    RZXMLListElement* list = x.createList();
    Check(list != nullptr && list->count == 0 && list->items == nullptr, "CreateRZXMLListElement");
    // Descending by n, the three i elements come as 3, 2, 1, so items[2] is the one with n = 1,
    // child 1 of root. The list holds pointers into the tree, not copies.
    Check(list->Select(u"i", root, false, u"attrib.n", u"n DESC") && list->GetCount() == 3 && list->count == 3,
          "List::Select, GetCount");
    Check(Same(list->GetElement(0)->GetAttributeValueByName(u"n"), u"3") && list->items[2] == root->GetChild(1),
          "List::GetElement, items");
    RZXMLListElement* refined = x.createList();
    // Of 3, 2 and 1 the condition keeps 2 and 1, and the ascending key puts 1 first.
    Check(refined->Refine(list, u"attrib.n.value<'3'", u"n") && refined->GetCount() == 2 &&
              Same(refined->GetElement(0)->GetAttributeValueByName(u"n"), u"1"),
          "List::Refine");
    // The count is read between the two adds: the j element makes three, then the same add is
    // refused because the element is already there.
    Check(refined->AddElement(root->GetChild(2), u"n", true) && refined->GetCount() == 3 &&
              !refined->AddElement(root->GetChild(2), u"n", true),
          "List::AddElement");
    Check(refined->Clear() && refined->count == 0 && refined->capacity == 0, "List::Clear");
    x.deleteList(refined);
    delete list;
    // Releasing the lists left their elements alone; the tree is still whole and is released once,
    // here, after everything pointing into it.
    x.deleteElement(root);
}

}  // namespace

// The program's entry point. With no C runtime to return to, every path ends in ExitProcess.
extern "C" void __stdcall HostMain() {
    // Set before the DLL is loaded, so that a fault in any later call is reported.
    SetUnhandledExceptionFilter(Crashed);
    void* module = LoadLibraryW(LastArgument());
    Check(module != nullptr, "LoadLibraryW rzxml.dll");
    if (module == nullptr) ExitProcess(1);
    Exports x = {};
    Find(module, "CheckVersion", &x.checkVersion, RZXML_IMPORT_POINTER(CheckVersion));
    Find(module, "CreateRZXMLAttribute", &x.createAttribute, RZXML_IMPORT_POINTER(CreateRZXMLAttribute));
    Find(module, "CreateRZXMLElement", &x.createElement, RZXML_IMPORT_POINTER(CreateRZXMLElement));
    Find(module, "CreateRZXMLListElement", &x.createList, RZXML_IMPORT_POINTER(CreateRZXMLListElement));
    Find(module, "CreateRZXMLTag", &x.createTag, RZXML_IMPORT_POINTER(CreateRZXMLTag));
    Find(module, "DeleteRZXMLAttribute", &x.deleteAttribute, RZXML_IMPORT_POINTER(DeleteRZXMLAttribute));
    Find(module, "DeleteRZXMLElement", &x.deleteElement, RZXML_IMPORT_POINTER(DeleteRZXMLElement));
    Find(module, "DeleteRZXMLListElement", &x.deleteList, RZXML_IMPORT_POINTER(DeleteRZXMLListElement));
    Find(module, "DeleteRZXMLTag", &x.deleteTag, RZXML_IMPORT_POINTER(DeleteRZXMLTag));
    // A missing or mismatched export ends the run here, since the calls below go through these
    // pointers without testing them.
    if (failures != 0) ExitProcess(1);
    Check(x.checkVersion(RZXML_INTERFACE_VERSION) == 1 && x.checkVersion(u"0001001199999999") == 0, "CheckVersion");
    // Each group makes and releases its own objects and shares only x and the failure count, so
    // none depends on another having run.
    Attributes(x);
    Tags(x);
    Elements(x);
    Lists(x);
    Print(failures == 0 ? "msvc host: every slot answered as expected\n" : "msvc host: some checks failed\n");
    // Comes after the last call through x, whose pointers lead into this module.
    FreeLibrary(module);
    ExitProcess(failures == 0 ? 0 : 1);
}
