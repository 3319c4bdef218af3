/*
 * Looks a reference's whole name up in the syntax table; when that fails, the output stays "&" and
 * the position does not move.
 */
#include "decode_reference.h"

#include <stddef.h>

#include "rzxml/syntax.hpp"

namespace rzxml_test {

namespace syntax = rzxml::syntax;

void DecodeEntityReference(const WideChar* text, int32_t* position, WideChar* output) {
    const syntax::Units name = syntax::Terminated(text + *position + 1);
    output[0] = u'&';
    output[1] = 0;
    const size_t length = syntax::ReferenceNameLength(name);
    if (length == syntax::kTerminated) return;
    const syntax::DecodedReference reference = syntax::DecodeReferenceName(name, length);
    if (reference.kind == syntax::ReferenceKind::None) return;
    // A two-unit name after an "&" at 0 moves position to 3.
    output[0] = reference.unit;
    *position += static_cast<int32_t>(length) + 1;
}

}  // namespace rzxml_test
