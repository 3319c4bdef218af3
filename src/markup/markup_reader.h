// The tag's and the attribute's reading, shared by their own Parse (which
// gives each new block a page of its own) and by the element's Parse
// (which carves everything a document makes from one PageBuilder).
#ifndef RZXML_MARKUP_MARKUP_READER_H
#define RZXML_MARKUP_MARKUP_READER_H

#include <stdint.h>

#include "model/page_store.h"
#include "rzxml.h"

namespace rzxml {

// RZXMLTag::Parse with its blocks from builder (null: blocks of their own).
bool ReadStartTagReference(RZXMLTag& tag, const WideChar* text, int32_t* position, int32_t end, PageBuilder* builder);

#if !defined(RZXML_REFERENCE_PATHS)
// The element's reading of its own start tag, or a child's: a new tag in
// *slot (null when memory runs out before it is made) that has read the
// start tag at text[*position] as ReadStartTagReference does, with its blocks from
// builder. *position lies below end, which is at most kMaxReadLength.
bool ReadNewStartTag(RZXMLTag** slot, const WideChar* text, int32_t* position, int32_t end, PageBuilder& builder);
#endif

// RZXMLAttribute::Parse with its blocks from builder (null: blocks of their own).
bool ReadAttributeReference(RZXMLAttribute& attribute, const WideChar* text, int32_t* position, int32_t end,
                            PageBuilder* builder);

}  // namespace rzxml

#endif
