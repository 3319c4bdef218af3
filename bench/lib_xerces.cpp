// Xerces-C's DOM from the UTF-16LE bytes in memory (its own character type
// is UTF-16), with validation and namespaces off; it writes UTF-16.
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "libraries.h"
#include "rzxml.hpp"
#include "walk.h"

namespace bench {
namespace {

using namespace xercesc;

// One parser and serializer for the process; Xerces-C is initialised once
// and its parser is reused from one document to the next, as a host would.
struct XercesState {
    // The parser is set up once here, and its settings hold for each later parse made through
    // State().
    XercesState() {
        // Has to come before any other Xerces-C call, the parser's constructor included.
        XMLPlatformUtils::Initialize();
        parser = new XercesDOMParser();
        parser->setValidationScheme(XercesDOMParser::Val_Never);
        parser->setDoNamespaces(false);
        parser->setLoadExternalDTD(false);
        // Entities are expanded into plain text in the tree, so the walk in Count meets no entity
        // reference nodes.
        parser->setCreateEntityReferenceNodes(false);
        static const XMLCh ls[] = {u'L', u'S', 0};
        // Asking for the "LS" (load and save) feature is what permits the cast to
        // DOMImplementationLS in Write.
        implementation = DOMImplementationRegistry::getDOMImplementation(ls);
    }
    XercesDOMParser* parser = nullptr;
    DOMImplementation* implementation = nullptr;
};

XercesState& State() {
    // Created on first use and not deleted, so no Xerces-C teardown runs at exit.
    static XercesState* state = new XercesState();
    return *state;
}

std::string Utf8(const XMLCh* text) {
    // stringLen counts UTF-16 units up to the terminator, which is the length a u16string_view
    // takes.
    return rzxml::Utf16ToUtf8(std::u16string_view(text, XMLString::stringLen(text)));
}

class XercesTree : public Tree {
public:
    // Takes ownership of the document; the destructor gives it back with release().
    explicit XercesTree(DOMDocument* document) : document_(document) {}
    ~XercesTree() override { document_->release(); }

    Counts Count() override {
        Counts counts;
        VisitSubtree(
            static_cast<DOMNode*>(document_->getDocumentElement()), [](DOMNode* n) { return n->getFirstChild(); },
            [](DOMNode* n) { return n->getNextSibling(); }, [](DOMNode* n) { return n->getParentNode(); },
            [&counts](DOMNode* n) {
                // Text and other nodes are skipped; getAttributes() is null for them, so the loop
                // below depends on this test.
                if (n->getNodeType() != DOMNode::ELEMENT_NODE) return;
                const std::string name = Utf8(n->getNodeName());
                // Comes before the attributes, because Counts::Attribute mixes in the number of
                // the current element.
                counts.Element(name.data(), name.size());
                DOMNamedNodeMap* attributes = n->getAttributes();
                for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
                    const std::string attributeName = Utf8(attributes->item(i)->getNodeName());
                    const std::string value = Utf8(attributes->item(i)->getNodeValue());
                    counts.Attribute(attributeName.data(), attributeName.size(), value.data(), value.size());
                }
            });
        return counts;
    }

    std::size_t Write() override {
        DOMLSSerializer* serializer = static_cast<DOMImplementationLS*>(State().implementation)->createLSSerializer();
        XMLCh* text = serializer->writeToString(document_->getDocumentElement());
        const std::size_t units = XMLString::stringLen(text);
        // Frees the caller-owned buffer and nulls the pointer, so the length is taken first.
        XMLString::release(&text);
        serializer->release();
        // Units to bytes: 10 units count as 20.
        return units * sizeof(XMLCh);
    }

    void CopyAndFree() override { document_->cloneNode(true)->release(); }

private:
    DOMDocument* document_;
};

}  // namespace

Library XercesLibrary() {
    // Starts Xerces-C while the library is being described, which keeps that cost out of the first
    // parse.
    State();
    Library library;
    library.name = "Xerces-C (UTF-16)";
    library.key = "xerces";
    library.writes = "UTF-16";
    library.copies = true;
    library.parse = [](const Document& document) -> std::unique_ptr<Tree> {
        static const XMLCh encoding[] = {u'U', u'T', u'F', u'-', u'1', u'6', u'L', u'E', 0};
        static const XMLCh id[] = {u'b', 0};
        XercesDOMParser* parser = State().parser;
        try {
            // The source reads the caller's bytes in place; the final false leaves their ownership
            // with the document.
            MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.utf16.data()), document.Utf16Bytes(), id,
                                     false);
            source.setEncoding(encoding);
            parser->parse(source);
            // With no error handler installed, errors may only show up in this count rather than
            // as an exception.
            if (parser->getErrorCount() != 0) return nullptr;
            // Adopting takes the tree out of the shared parser, so the next parse cannot free it.
            return std::make_unique<XercesTree>(parser->adoptDocument());
        } catch (...) {
            return nullptr;
        }
    };
    return library;
}

}  // namespace bench
