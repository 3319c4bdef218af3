/*
 * rzxml.hpp: a header-only C++17 (and C++20) layer over rzxml.h.
 *
 * It adds nothing to the binary interface: every call goes through the nine
 * exports and the objects' own operations. What it adds for the host:
 *   - the handles, which are the way to read, walk, edit and select:
 *     rzxml::Document (a tree with its library: parsing and loading, its
 *     root, writing, Select and Refine into lists of elements),
 *     rzxml::Element and rzxml::Attribute (names and texts, numbers,
 *     children and descendants, editing, comparing and saving), each name
 *     or text a UTF-8 or UTF-16 rzxml::StringArg:
 *       rzxml::Document doc;
 *       doc.Parse(u"<shop><item id='7'/></shop>");
 *       int id = doc.root().child("item").attribute("id").as_int(0);
 *   - below them, the raw level, for a host that works on the library's
 *     objects itself:
 *       - rzxml::Api, the nine exports as a table of function pointers,
 *         filled from the linked symbols (rzxml::LinkedApi) or from a
 *         library opened at run time (rzxml::Library::Open, with dlopen
 *         and dlsym);
 *       - rzxml::Library's factories, and owning handles (std::unique_ptr
 *         with a deleter that calls the matching Delete export) for roots,
 *         lists, tags and attribute chains;
 *       - parsing from UTF-16 text with the failure position, its line and
 *         column, and whether anything but white space, comments and
 *         processing instructions follows the root; loading from a file or
 *         from UTF-8 or UTF-16 bytes, with the byte offset of an encoding
 *         fault (Library's Parse, Load and LoadFile, into a ParseResult);
 *       - SaveOptions, which the handles' ToText and SaveFile take
 *         (save.hpp);
 *       - Result and Status, how every call says why it failed;
 *       - UTF-8 <-> UTF-16 conversion, View of a library string, and
 *         DecodeDocument, ReadFile and WriteFile for bytes and files;
 *       - CheckCondition and CheckPattern: whether Select and Refine take a
 *         condition or a tag pattern, and where and why not;
 *       - FindReadingNotes: where the library reads a document otherwise
 *         than XML does, or saves something other than what it read.
 *
 * A handle keeps a pointer to the Delete export it came from: a handle made
 * through a Library opened at run time must be released before the last
 * copy of that Library is destroyed (which closes the shared object). A
 * Document holds such a copy, so its own tree is always safe.
 *
 * Nothing here throws on its own; std::string and std::vector allocate as
 * usual. It compiles with and without exceptions.
 *
 * The library is built without RTTI, so a host built with
 * -fsanitize=undefined fails to link (no typeinfo for the four classes)
 * unless it adds -fno-sanitize=vptr.
 */
#ifndef RZXML_HPP
#define RZXML_HPP

#include "rzxml/result.hpp"           // Status and Result: how every call says why it failed
#include "rzxml/api.hpp"              // the exports' table and the owning handles
#include "rzxml/views.hpp"            // a library string as a view
#include "rzxml/unicode.hpp"          // UTF-8 <-> UTF-16
#include "rzxml/writing.hpp"          // the library's markup and outline, for the handles
#include "rzxml/document.hpp"         // bytes, encodings, positions, files
#include "rzxml/save.hpp"             // SaveOptions: indent, declaration, byte order mark
#include "rzxml/parse_failure.hpp"    // why a parse failed, in words
#include "rzxml/library.hpp"          // the library: the exports, factories, parsing
#include "rzxml/syntax_check.hpp"     // CheckCondition and CheckPattern
#include "rzxml/string_arg.hpp"       // StringArg: UTF-8, UTF-16 or char8_t arguments of the handles
#include "rzxml/attribute.hpp"        // Attribute: a handle on one attribute
#include "rzxml/element.hpp"          // Element: a handle on one element, to walk and edit the tree
#include "rzxml/reading_notes.hpp"    // where the library reads or writes a document otherwise than XML
#include "rzxml/document_handle.hpp"  // Document: a tree with its library

#endif  // RZXML_HPP
