// rzxml/declaration.hpp: the encoding of a document's bytes, told by its
// byte order mark and the encoding its XML declaration names, from the
// first bytes alone; shared by the layer's decoders and the tool's
// streaming one.
#ifndef RZXML_DECLARATION_HPP
#define RZXML_DECLARATION_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "encoding.hpp"
#include "result.hpp"
#include "unicode.hpp"

namespace rzxml {
namespace detail {

// How a document's bytes are encoded: the encoding, and the bytes of the
// byte order mark before the text.
struct DocumentForm {
    Encoding encoding = Encoding::Utf8;
    std::size_t skip = 0;
};

// The most bytes read for a declaration: one that is longer is read as
// far as it goes, and names no encoding unless it did so by then.
constexpr std::size_t kDeclarationBytes = 1024;

inline bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

inline bool IsUtf32(std::string_view bytes) {
    return StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)) ||
           StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4));
}

// How the units of the first bytes are read to find a declaration: a byte
// to a unit, or UTF-16 of either order.
enum class HeadFamily { Bytes, Utf16LE, Utf16BE };

// The first units of the text after skip bytes, up to kDeclarationBytes
// and the first ">" (which ends a declaration), so that a document
// without one costs a unit or so.
inline std::u16string HeadUnits(std::string_view bytes, std::size_t skip, HeadFamily family) {
    std::u16string units;
    const std::string_view head = bytes.substr(skip < bytes.size() ? skip : bytes.size(), kDeclarationBytes);
    const auto* data = reinterpret_cast<const unsigned char*>(head.data());
    const bool wide = family != HeadFamily::Bytes;
    const bool big = family == HeadFamily::Utf16BE;
    for (std::size_t i = 0; i + (wide ? 1 : 0) < head.size(); i += wide ? 2 : 1) {
        const char16_t unit =
            !wide ? data[i] : static_cast<char16_t>(big ? data[i] << 8 | data[i + 1] : data[i + 1] << 8 | data[i]);
        units.push_back(unit);
        if (unit == u'>') break;
    }
    return units;
}

inline bool IsDeclarationBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Where the value of encoding="..." (or '...') of the declaration that
// starts head lies: its first unit and its length. Nothing without a
// declaration, or when the declaration breaks off before naming one (the
// parser passes over it as over any processing instruction).
struct DeclaredName {
    std::size_t index = 0;
    std::size_t length = 0;
};

inline std::optional<DeclaredName> FindDeclaredEncoding(std::u16string_view head) {
    if (head.substr(0, 5) != u"<?xml" || head.size() < 6 || !IsDeclarationBlank(head[5])) return std::nullopt;
    std::size_t i = 5;
    for (;;) {
        while (i < head.size() && IsDeclarationBlank(head[i])) ++i;
        const std::size_t nameStart = i;
        while (i < head.size() && ((head[i] >= u'a' && head[i] <= u'z') || (head[i] >= u'A' && head[i] <= u'Z'))) ++i;
        const std::u16string_view name = head.substr(nameStart, i - nameStart);
        if (name.empty()) return std::nullopt;
        while (i < head.size() && IsDeclarationBlank(head[i])) ++i;
        if (i >= head.size() || head[i] != u'=') return std::nullopt;
        ++i;
        while (i < head.size() && IsDeclarationBlank(head[i])) ++i;
        if (i >= head.size() || (head[i] != u'"' && head[i] != u'\'')) return std::nullopt;
        const char16_t quote = head[i++];
        const std::size_t end = head.find(quote, i);
        if (end == std::u16string_view::npos) return std::nullopt;
        if (name == u"encoding") return DeclaredName{i, end - i};
        i = end + 1;
    }
}

// How the first bytes are read: by a byte order mark (its bytes in *skip),
// else as UTF-16 when one of the first two bytes is 0 and the other not
// (*marked false then, as without a mark), else a byte to a unit.
inline HeadFamily FamilyOf(std::string_view bytes, std::size_t* skip, bool* marked) {
    *skip = 0;
    *marked = true;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        *skip = 3;
        return HeadFamily::Bytes;
    }
    if (StartsWith(bytes, "\xFF\xFE")) {
        *skip = 2;
        return HeadFamily::Utf16LE;
    }
    if (StartsWith(bytes, "\xFE\xFF")) {
        *skip = 2;
        return HeadFamily::Utf16BE;
    }
    *marked = false;
    if (bytes.size() >= 2 && (bytes[0] == 0) != (bytes[1] == 0)) {
        return bytes[0] == 0 ? HeadFamily::Utf16BE : HeadFamily::Utf16LE;
    }
    return HeadFamily::Bytes;
}

// Whether the first bytes of a document that arrives in pieces are enough
// for SniffEncoding: all of it (last), kDeclarationBytes, or enough to
// show that there is no declaration or where it ends.
inline bool HeadTellsEncoding(std::string_view head, bool last) {
    if (last || head.size() >= kDeclarationBytes) return true;
    if (head.size() < 4) return false;
    std::size_t skip = 0;
    bool marked = false;
    const HeadFamily family = FamilyOf(head, &skip, &marked);
    const std::u16string units = HeadUnits(head, skip, family);
    const std::u16string_view start = u"<?xml";
    const std::size_t known = units.size() < start.size() ? units.size() : start.size();
    if (std::u16string_view(units).substr(0, known) != start.substr(0, known)) return true;
    if (units.size() <= start.size()) return false;
    return !IsDeclarationBlank(units[start.size()]) || units.find(u"?>") != std::u16string::npos;
}

inline const char* Utf16Order(HeadFamily family) { return family == HeadFamily::Utf16BE ? "UTF-16BE" : "UTF-16LE"; }

// The document's form by its first bytes (bytes may be all of them or at
// least their first kDeclarationBytes): a byte order mark, else UTF-16 by
// a declaration's "<?" in it, else UTF-8; and the encoding its
// declaration names, which must agree with the byte order mark. False,
// with *error filled (BadEncoding, the offset, line and column of the
// name), for UTF-32, UTF-16 without a byte order mark or a declaration of
// UTF-16, a name of no encoding read here, and a name that contradicts the
// byte order mark or the first bytes.
inline bool SniffEncoding(std::string_view bytes, DocumentForm* form, Result* error) {
    const auto wholeDocument = [&](std::string message) {
        Fail(error, Status::BadEncoding, std::move(message), 0);
        return Place(error, LineColumn());
    };
    if (IsUtf32(bytes)) return wholeDocument("UTF-32 is not supported; convert the document to UTF-8 or UTF-16");
    std::size_t skip = 0;
    bool marked = true;
    const HeadFamily family = FamilyOf(bytes, &skip, &marked);
    const std::u16string head = HeadUnits(bytes, skip, family);
    const std::optional<DeclaredName> declared = FindDeclaredEncoding(head);
    const bool utf16 = family != HeadFamily::Bytes;
    if (!declared) {
        if (utf16 && !marked) {
            return wholeDocument(std::string("the document looks like ") + Utf16Order(family) +
                                 " without a byte order mark; add one (FEFF) or convert it to UTF-8");
        }
        form->encoding = family == HeadFamily::Utf16LE   ? Encoding::Utf16LE
                         : family == HeadFamily::Utf16BE ? Encoding::Utf16BE
                                                         : Encoding::Utf8;
        form->skip = skip;
        return true;
    }
    const std::u16string_view units = std::u16string_view(head).substr(declared->index, declared->length);
    std::string name;
    if (utf16) {
        name = Utf16ToUtf8(units);
    } else {
        for (const char16_t unit : units) name.push_back(static_cast<char>(unit));
    }
    const auto refuse = [&](std::string message) {
        Fail(error, Status::BadEncoding, std::move(message), skip + declared->index * (utf16 ? 2 : 1));
        return Place(error, Locate(head, declared->index));
    };
    const std::string quoted = "encoding \"" + name + "\"";
    const std::optional<Encoding> encoding = ParseEncodingName(name);
    if (!encoding) return refuse(quoted + " is not supported");
    const std::string told =
        marked ? " contradicts the byte order mark, which says " : " contradicts the first bytes, which are ";
    if (!utf16) {
        if (IsUtf16(*encoding)) return refuse(quoted + told + (marked ? "UTF-8" : "not UTF-16"));
        if (marked && *encoding != Encoding::Utf8) return refuse(quoted + told + "UTF-8");
        form->encoding = *encoding;
    } else {
        const Encoding order = family == HeadFamily::Utf16BE ? Encoding::Utf16BE : Encoding::Utf16LE;
        const bool unqualified = SameNameIgnoringAsciiCase(name, "UTF-16");
        if (!IsUtf16(*encoding) || (!unqualified && *encoding != order))
            return refuse(quoted + told + Utf16Order(family));
        form->encoding = order;
    }
    form->skip = skip;
    return true;
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_DECLARATION_HPP
