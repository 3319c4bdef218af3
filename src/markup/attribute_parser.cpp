// Reading one attribute: a name, anything up to a quote, a quoted value.
#include "decoded_run.h"
#include "markup_reader.h"
#include "model/storage.h"
#include "rzxml.h"
#include "text_scan.h"

namespace {

bool IsQuote(WideChar unit) { return unit == u'\'' || unit == u'"'; }

}  // namespace

// Passes no builder, so the strings are not carved from a page builder.
bool RZXMLAttribute::Parse(const WideChar* text, int32_t* position, int32_t end) {
    return rzxml::ReadAttributeReference(*this, text, position, end, nullptr);
}

// On success *position rests on the closing quote, not after it. On failure a name already stored
// stays in the attribute.
bool rzxml::ReadAttributeReference(RZXMLAttribute& attribute, const WideChar* text, int32_t* position, int32_t end,
                                   PageBuilder* builder) {
    if (text == nullptr || position == nullptr) return false;
    WideChar*& name = attribute.name;
    int32_t& nameLength = attribute.nameLength;
    WideChar*& value = attribute.value;
    int32_t& valueLength = attribute.valueLength;
    int32_t p = *position;
    if (p < 0 || end > rzxml::kMaxReadLength) return false;
    const int32_t nameStart = p;
    if (!rzxml::ScanName(text, &p, end)) {
        *position = p;
        return false;
    }
    *position = p;
    if (!rzxml::AssignUnits(&name, &nameLength, text + nameStart, p - nameStart, builder)) {
        return false;
    }
    if (nameLength == 0) return false;

    // Whatever stands before the quote is passed over; no "=" is needed.
    while (p < end && !IsQuote(text[p])) ++p;
    if (p >= end) {
        *position = p;
        return false;
    }
    // Only the same kind of quote closes the value; the other kind is ordinary text inside it.
    const WideChar quote = text[p];
    const int32_t valueStart = p + 1;
    // The stop can lie past end when a reference's semicolon does; the run then counts as not
    // closed.
    rzxml::RunExtent run = rzxml::ScanRun(text, valueStart, end, quote);
    *position = run.stop;
    if (!run.closed) {
        // What was read up to the last reference handled stays, untrimmed.
        if (run.afterLastReference > valueStart) {
            // An unclosed x &amp; y keeps "x &" and drops " y". The result is ignored because the
            // read fails either way.
            rzxml::AppendDecoded(&value, &valueLength, text, valueStart, run.afterLastReference,
                                 run.unitsToLastReference, rzxml::TrailingSpace::Keep, rzxml::RunReading::Decode,
                                 builder);
        }
        return false;
    }
    // Text is added to a value already present. For a new value of "a" and two spaces, keptUnits
    // is 1, so only "a" is stored.
    return rzxml::AppendDecoded(&value, &valueLength, text, valueStart, run.stop, run.keptUnits,
                                rzxml::TrailingSpace::Trim, rzxml::ReadingOf(run, valueStart), builder);
}
