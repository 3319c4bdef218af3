#include "text_scan.h"

#include "number_units.h"

namespace rzxml {

// The reference way, name first: gathered up to its ";", then looked up, by
// the syntax table's rules (rzxml/syntax.hpp).
void DecodeEntityReference(const WideChar* text, int32_t* position, WideChar* output) {
    const syntax::Units name = syntax::Terminated(text + *position + 1);
    output[0] = u'&';
    output[1] = 0;
    const size_t length = syntax::ReferenceNameLength(name);
    if (length == syntax::kTerminated) return;
    const syntax::DecodedReference reference = syntax::DecodeReferenceName(name, length);
    if (reference.kind == syntax::ReferenceKind::None) return;
    output[0] = reference.unit;
    *position += static_cast<int32_t>(length) + 1;
}

int32_t TrimTrailingWhiteSpace(WideChar* buffer, int32_t length) {
    while (length > 0 && IsWhiteSpace(buffer[length - 1])) --length;
    if (length < 0) length = 0;
    buffer[length] = 0;
    return length;
}

}  // namespace rzxml
