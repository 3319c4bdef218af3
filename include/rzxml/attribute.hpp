// rzxml/attribute.hpp: rzxml::Attribute, a non-owning handle on one
// attribute of an element's tag, with its name and value in UTF-8 or
// UTF-16 and its value read and written as a number.
#ifndef RZXML_ATTRIBUTE_HPP
#define RZXML_ATTRIBUTE_HPP

#include <string>
#include <string_view>

#include "../rzxml.h"
#include "number_text.hpp"
#include "string_arg.hpp"
#include "unicode.hpp"
#include "views.hpp"

namespace rzxml {

// A copyable handle on one RZXMLAttribute that the tree owns. A null handle
// (the default, or what a lookup gives when there is no such attribute)
// answers empty, 0, false or the default to everything and changes nothing,
// so chains such as element.attribute("id").as_int(0) need no checks.
//
// A handle goes stale with its attribute: Element::remove_attribute, and
// the tag's own RemoveAttribute, replace every attribute after the removed
// one by a copy.
class Attribute {
public:
    Attribute() = default;
    explicit Attribute(RZXMLAttribute* attribute) : attribute_(attribute) {}

    explicit operator bool() const { return attribute_ != nullptr; }
    RZXMLAttribute* get() const { return attribute_; }
    friend bool operator==(const Attribute& a, const Attribute& b) { return a.attribute_ == b.attribute_; }
    friend bool operator!=(const Attribute& a, const Attribute& b) { return a.attribute_ != b.attribute_; }

    // The name and the value as UTF-8 (an unpaired surrogate comes out as
    // U+FFFD), and as views of the library's own UTF-16 strings, which stay
    // valid until the attribute changes or goes.
    std::string name() const { return Utf16ToUtf8(name_utf16()); }
    std::string value() const { return Utf16ToUtf8(value_utf16()); }
    std::u16string_view name_utf16() const { return detail::Name(attribute_); }
    std::u16string_view value_utf16() const { return detail::Value(attribute_); }

    // The next attribute of the same tag; null after the last.
    Attribute next_attribute() const { return Attribute(attribute_ == nullptr ? nullptr : attribute_->next); }

    // The value as a number, or def when it is not wholly one: the integers
    // take decimal digits with an optional sign and nothing around them (no
    // blanks), and give def out of their type's range; as_double takes what
    // std::from_chars reads (an optional '+' too); as_bool takes true/false,
    // 1/0 and yes/no in any ASCII case.
    int as_int(int def = 0) const { return detail::ReadInt(value_utf16()).value_or(def); }
    long long as_long(long long def = 0) const { return detail::ReadLong(value_utf16()).value_or(def); }
    double as_double(double def = 0) const { return detail::ReadDouble(value_utf16()).value_or(def); }
    bool as_bool(bool def = false) const { return detail::ReadBool(value_utf16()).value_or(def); }

    // Replaces the value; false, changing nothing, for a null handle, a
    // value that is not ok(), or when memory runs out.
    bool set_value(const StringArg& value) const {
        if (attribute_ == nullptr || !value.ok()) return false;
        attribute_->SetValue(value.c_str());
        return detail::Value(attribute_) == value.view();  // without memory SetValue keeps the old value
    }
    // A number as text: "true"/"false" for a bool, the shortest text that
    // reads back exactly for a floating type.
    template <class T, detail::IfNumber<T> = 0>
    bool set_value(T number) const {
        return set_value(StringArg(detail::WriteNumber(number)));
    }

private:
    RZXMLAttribute* attribute_ = nullptr;
};

// The attributes of a tag from first on, as handles, for range-for.
class AttributeHandles {
public:
    class iterator {
    public:
        explicit iterator(RZXMLAttribute* at) : at_(at) {}
        Attribute operator*() const { return Attribute(at_); }
        iterator& operator++() {
            at_ = at_->next;
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

    private:
        RZXMLAttribute* at_;
    };
    explicit AttributeHandles(RZXMLAttribute* first) : first_(first) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }
    bool empty() const { return first_ == nullptr; }

private:
    RZXMLAttribute* first_;
};

}  // namespace rzxml

#endif  // RZXML_ATTRIBUTE_HPP
