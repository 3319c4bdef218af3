// The documents the reliability tests work on: one with every construct
// of the markup, as text and built through the model's own operations.
#ifndef RZXML_TESTS_RELIABILITY_FIXTURE_DOCUMENT_H
#define RZXML_TESTS_RELIABILITY_FIXTURE_DOCUMENT_H

#include "rzxml.h"

namespace rzxml_reliability {

// A declaration, a document type with an internal subset, comments,
// attributes in both quotes with entity and character references, body
// text around children, a self-closing child, a CDATA section, a deeper
// level and text after the last child.
extern const char16_t kEveryConstruct[];

// A tree of the same kinds of content, made without the parser: the root
// r (attributes a, b, c; body text) with the children x (self-closing),
// y (attribute k, body text, a CDATA-like child), z (attribute k) and one
// child without a tag (body text only).
RZXMLElement* BuildDocument();

}  // namespace rzxml_reliability

#endif
