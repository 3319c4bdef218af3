// Slot 0 of the four classes in the Windows build: the scalar deleting
// destructor an MSVC host calls, with flags 1, for `delete` (rzxml.h says
// why it is declared this way). Releasing goes through the same routine as
// the Delete exports, so `delete` on an element that has a parent leaves it
// to its parent, as DeleteRZXMLElement does.
#include "model/construct.h"
#include "rzxml.h"

using rzxml::detail::Construct;

namespace {

constexpr unsigned int kFreeMemory = 1;

}  // namespace

template <class Object>
void* Construct::DeletingDestructor(Object* object, unsigned int flags) {
    if ((flags & kFreeMemory) != 0) {
        DeleteRZXMLElement(object);
    } else {
        object->~Object();
    }
    return object;
}

void* RZXMLAttribute::DeletingDestructor(unsigned int flags) { return Construct::DeletingDestructor(this, flags); }
void* RZXMLTag::DeletingDestructor(unsigned int flags) { return Construct::DeletingDestructor(this, flags); }
void* RZXMLElement::DeletingDestructor(unsigned int flags) { return Construct::DeletingDestructor(this, flags); }
void* RZXMLListElement::DeletingDestructor(unsigned int flags) {
    return Construct::DeletingDestructor(this, flags);
}
