// rzxml/unit_room.hpp: room for a decoded document that lives only while it
// is parsed (LoadFile without a text to keep), taken without filling it
// first: a std::u16string of n units writes n zeros before the decoder
// writes the text, a pass over the whole room (and, for a large one, the
// first touch of every page of a fresh mapping) that the decoder's own
// stores then repeat.
//
// Transparent huge pages (a mapping of its own, advised MADV_HUGEPAGE) were
// measured here and left out: where free huge pages are at hand they turn
// the 12,500 first touches of a 51 MB room (about 22 ms on a virtual
// machine) into 26 (about 3 ms), but with the page cache full and free
// memory in small pieces the first such room took 35 to 145 ms, the system
// reclaiming and compacting memory to make the huge pages, where small
// pages take 25.
#ifndef RZXML_UNIT_ROOM_HPP
#define RZXML_UNIT_ROOM_HPP

#include <cstddef>
#include <cstdlib>

namespace rzxml {
namespace detail {

// Units that nothing has written yet, released with the room. Allocate
// answers false when memory runs out.
class UnitRoom {
public:
    UnitRoom() = default;
    UnitRoom(const UnitRoom&) = delete;
    UnitRoom& operator=(const UnitRoom&) = delete;
    ~UnitRoom() { std::free(units_); }

    // From malloc, not nothrow new, which some C++ runtimes (libc++abi)
    // build on the throwing new: with the address space exhausted, the
    // unwinding inside it may itself fail.
    bool Allocate(std::size_t units) {
        std::free(units_);
        units_ = units > static_cast<std::size_t>(-1) / sizeof(char16_t)
                     ? nullptr
                     : static_cast<char16_t*>(std::malloc(units == 0 ? 1 : units * sizeof(char16_t)));
        return units_ != nullptr;
    }

    char16_t* data() const { return units_; }

private:
    char16_t* units_ = nullptr;
};

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_UNIT_ROOM_HPP
