/*
 * Compares an element's writing calls with the reference writer's text and returns the first
 * disagreement as a message, or an empty string when there is none. CheckWriting measures first,
 * then writes into a buffer of exactly that size, then again at an offset between guard units, so
 * the later steps rest on a length already confirmed. CheckOutline builds one buffer for a short
 * prefix, the expected outline and a terminator, and reads back what was appended.
 */
#include "write_check.h"

#include <memory>
#include <utility>
#include <vector>

#include "reference_writer.h"

namespace rzxml_test {

namespace {

constexpr int32_t kLead = 8;
constexpr int32_t kTrail = 64;
// Not zero, so a unit that was never written cannot pass for a terminator.
constexpr WideChar kGuard = 0xA55A;

}  // namespace

std::string CheckWriting(RZXMLElement* element, std::u16string* written) {
    std::u16string expected = ToStringReference(element);
    int32_t length = element->GetSerializedLength();
    // The sign is tested before the cast, which would turn a negative length into a huge unsigned
    // one.
    if (length < 0 || static_cast<size_t>(length) != expected.size()) {
        return "GetSerializedLength " + std::to_string(length) + ", expected " + std::to_string(expected.size());
    }
    // Exactly sized: the sanitizers see any unit written past the terminator.
    std::unique_ptr<WideChar[]> exact(new WideChar[static_cast<size_t>(length) + 1]);
    int32_t returned = element->ToString(exact.get());
    if (returned != length) {
        return "ToString returned " + std::to_string(returned) + ", measured " + std::to_string(length);
    }
    if (exact[static_cast<size_t>(length)] != 0) return "ToString wrote no terminator at the measured length";
    if (std::u16string(exact.get(), static_cast<size_t>(length)) != expected) return "ToString wrote the wrong text";

    // At an offset, with guards on both sides: Serialize writes its span only.
    std::vector<WideChar> guarded(static_cast<size_t>(kLead) + static_cast<size_t>(length) + kTrail, kGuard);
    // With a length of 5, Serialize must fill units 8 to 12 and leave position at 13.
    int32_t position = kLead;
    element->Serialize(guarded.data(), &position);
    if (position != kLead + length) {
        return "Serialize advanced by " + std::to_string(position - kLead) + ", measured " + std::to_string(length);
    }
    for (int32_t i = 0; i < kLead; ++i) {
        if (guarded[static_cast<size_t>(i)] != kGuard) return "Serialize wrote before its position";
    }
    for (size_t i = static_cast<size_t>(kLead + length); i < guarded.size(); ++i) {
        if (guarded[i] != kGuard) return "Serialize wrote past the measured length";
    }
    if (std::u16string(guarded.data() + kLead, static_cast<size_t>(length)) != expected) {
        return "Serialize wrote the wrong text";
    }
    // Measuring again after both writes shows that writing did not alter what the element
    // measures.
    if (element->GetSerializedLength() != length) return "a second measure differs";
    // Handed over only here: after a failed check *written keeps its old value.
    if (written != nullptr) *written = std::move(expected);
    return {};
}

std::string CheckOutline(RZXMLElement* element) {
    static const char16_t kPrefix[] = u"pre";
    const size_t prefixLength = 3;
    std::u16string expected = OutlineReference(element);
    size_t size = prefixLength + expected.size() + 1;
    std::unique_ptr<WideChar[]> buffer(new WideChar[size]);
    for (size_t i = 0; i < size; ++i) buffer[i] = kGuard;
    // The bound is inclusive so that the prefix's terminator is copied too; the append starts
    // there.
    for (size_t i = 0; i <= prefixLength; ++i) buffer[i] = kPrefix[i];
    if (!element->AppendOutline(buffer.get())) return "AppendOutline answered false";
    size_t end = 0;
    while (end < size && buffer[end] != 0) ++end;
    if (end == size) return "AppendOutline left no terminator";
    std::u16string got(buffer.get(), end);
    // Must come before the next comparison: a result shorter than the prefix is reported here,
    // while comparing from position 3 of a shorter string would throw std::out_of_range.
    if (got.compare(0, prefixLength, kPrefix) != 0) return "AppendOutline changed the existing text";
    if (got.compare(prefixLength, std::u16string::npos, expected) != 0) return "AppendOutline appended the wrong text";
    if (end != size - 1) return "AppendOutline appended the wrong length";
    return {};
}

}  // namespace rzxml_test
