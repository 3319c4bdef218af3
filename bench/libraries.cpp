/*
 * Computes the totals by which trees read by different libraries are compared, and lists those
 * libraries. Names and values are hashed bytewise, combined with the running element number, mixed
 * and summed.
 */
#include "libraries.h"

namespace bench {
namespace {

// Takes the hash so far, so calls can be chained over several strings.
uint64_t Hash(const char* data, std::size_t length, uint64_t hash) {
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ull;
    return hash;
}

// Spreads the bits, so that summed hashes do not cancel.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return x;
}

constexpr uint64_t kBasis = 0xCBF29CE484222325ull;

}  // namespace

void Counts::Element(const char* name, std::size_t length) {
    ++elements;
    fingerprint += Mix(Hash(name, length, kBasis) + elements * 0x9E3779B97F4A7C15ull);
}

void Counts::Attribute(const char* name, std::size_t nameLength, const char* value, std::size_t valueLength) {
    ++attributes;
    const uint64_t hash = Hash(value, valueLength, Hash("=", 1, Hash(name, nameLength, kBasis)));
    // Addition ignores attribute order, while the element number ties the attribute to its owner.
    fingerprint += Mix(hash + elements * 0x9E3779B97F4A7C15ull);
}

std::vector<Library> AllLibraries() {
    return {RzxmlLibrary(),    PugixmlUtf16Library(), PugixmlUtf8Library(), RapidxmlLibrary(),
            Tinyxml2Library(), Libxml2Library(),      XercesLibrary(),      ExpatLibrary()};
}

}  // namespace bench
