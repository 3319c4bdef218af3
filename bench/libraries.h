// Each library behind one small interface: parse a document from text in
// memory into a tree, then count, write or copy that tree. The benchmark
// times these calls; one virtual call per whole operation costs nothing
// next to the work inside.
#ifndef RZXML_BENCH_LIBRARIES_H
#define RZXML_BENCH_LIBRARIES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document.h"

namespace bench {

// What a reader saw, to check that every library read the same document:
// the elements and attributes, and a fingerprint of their names and
// values (UTF-8) that follows element order but not attribute order, which
// some DOMs do not keep.
struct Counts {
    uint64_t elements = 0;
    uint64_t attributes = 0;
    uint64_t fingerprint = 0;
    void Element(const char* name, std::size_t length);
    void Attribute(const char* name, std::size_t nameLength, const char* value, std::size_t valueLength);
    bool operator==(const Counts& other) const {
        return elements == other.elements && attributes == other.attributes && fingerprint == other.fingerprint;
    }
};

// A parsed tree; destroying it frees the tree.
class Tree {
public:
    virtual ~Tree() = default;
    virtual Counts Count() = 0;
    // Writes the whole tree into memory the tree keeps for the purpose
    // (reused from one write to the next); returns the bytes written.
    virtual std::size_t Write() { return 0; }
    // Makes a deep copy of the whole tree and frees it.
    virtual void CopyAndFree() {}
};

struct Library {
    std::string name;        // as the tables show it, with the form it reads
    std::string key;         // as the command line names it
    bool readsUtf8 = false;  // reads the UTF-8 form of the document
    bool buildsTree = true;  // false for the event reader
    std::string writes;      // the form Write produces; empty when it cannot
    bool copies = false;     // CopyAndFree does the work
    // Parses and returns the tree, or null when the library refused the text.
    std::function<std::unique_ptr<Tree>(const Document&)> parse;
};

Library RzxmlLibrary();
Library PugixmlUtf16Library();
Library PugixmlUtf8Library();
Library RapidxmlLibrary();
Library Tinyxml2Library();
Library Libxml2Library();
Library XercesLibrary();
Library ExpatLibrary();

// rzxml first, then the peers in the order the tables list them.
std::vector<Library> AllLibraries();

}  // namespace bench

#endif
