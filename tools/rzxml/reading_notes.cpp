#include "reading_notes.h"

#include <algorithm>
#include <cstdio>

#include "markup_units.h"

namespace rzxml_tool {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

std::string Ascii(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The reference "&#..." at text[at] that XML reads and the library does
// not: decimal digits, or a capital X and hexadecimal digits, then ";".
// Returns its length, 0 when there is none.
std::size_t ForeignReferenceLength(std::u16string_view text, std::size_t at) {
    if (text.substr(at, 2) != u"&#") return 0;
    const bool capital = at + 2 < text.size() && text[at + 2] == u'X';
    std::size_t i = at + (capital ? 3 : 2);
    const std::size_t digits = i;
    while (i < text.size() && (capital ? IsHexDigit(text[i]) : IsDigit(text[i]))) ++i;
    if (i == digits || i >= text.size() || text[i] != u';') return 0;
    return i + 1 - at;
}

// The hexadecimal form of a decimal or capital-X reference.
std::string HexadecimalForm(std::u16string_view reference) {
    const bool capital = reference[2] == u'X';
    const std::u16string_view digits = reference.substr(capital ? 3 : 2, reference.size() - (capital ? 4 : 3));
    if (capital) return "&#x" + Ascii(digits) + ";";
    unsigned long long value = 0;
    for (char16_t d : digits) {
        value = value * 10 + static_cast<unsigned>(d - u'0');
        if (value > 0x10FFFF) return "";
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&#x%llX;", value);
    return buffer;
}

class NoteScanner {
public:
    NoteScanner(std::u16string_view text, std::size_t rootEnd) : text_(text), end_(std::min(rootEnd + 1, text.size())) {}

    std::vector<ReadingNote> Scan() {
        std::size_t depth = 0;
        std::size_t i = 0;
        while (i < end_) {
            if (text_[i] != u'<') {
                const std::size_t next = Find(u"<", i);
                if (depth > 0) NoteRun(i, next);
                i = next;
                continue;
            }
            const std::u16string_view rest = text_.substr(i, 9);
            if (rest.substr(0, 2) == u"<?") {
                i = After(Find(u">", i));
            } else if (rest.substr(0, 8) == u"<![CDATA") {
                Note(i, "a CDATA section is read as an element named CDATA, its content as that element's text");
                i = After(Find(u"]]>", i + 9) + 2);
                if (depth == 0) break;
            } else if (rest.substr(0, 2) == u"<!") {
                i = SkipDeclaration(i);
            } else if (rest.substr(0, 2) == u"</") {
                i = After(Find(u">", i));
                if (depth > 0 && --depth == 0) break;
            } else {
                bool selfClosing = false;
                i = ScanStartTag(i, &selfClosing);
                if (!selfClosing) ++depth;
                if (depth == 0) break;
            }
        }
        return std::move(notes_);
    }

private:
    std::size_t Find(std::u16string_view what, std::size_t from) const {
        const std::size_t at = text_.find(what, from);
        return at == npos || at >= end_ ? end_ : at;
    }
    std::size_t After(std::size_t at) const { return at >= end_ ? end_ : at + 1; }

    void Note(std::size_t unit, std::string text) { notes_.push_back({unit, std::move(text)}); }

    // Decimal or capital-X references in text_[from, to).
    void NoteReferences(std::size_t from, std::size_t to) {
        // Searched within the run alone: the rest of the text is not read.
        const std::u16string_view part = text_.substr(0, to);
        for (std::size_t at = part.find(u"&#", from); at != npos; at = part.find(u"&#", at + 1)) {
            const std::size_t length = ForeignReferenceLength(part, at);
            if (length == 0) continue;
            const std::u16string_view reference = text_.substr(at, length);
            const std::string hex = HexadecimalForm(reference);
            Note(at, Ascii(reference) + " is not read as a character reference and stays as text" +
                         (hex.empty() ? std::string() : "; write " + hex));
        }
    }

    // A text run text_[from, to) inside an element.
    void NoteRun(std::size_t from, std::size_t to) {
        NoteReferences(from, to);
        std::size_t last = to;
        while (last > from && IsSpace(text_[last - 1])) --last;
        if (last > from && last < to) Note(last, "white space at the end of a text run is dropped");
    }

    // A comment or declaration: the library ends it where its count of
    // "<" and ">" comes back to zero, XML at the first "-->".
    std::size_t SkipDeclaration(std::size_t lt) {
        if (text_.substr(lt, 4) == u"<!--") {
            // Up to XML's end of the comment or its first "<" or ">",
            // whichever comes first: no further than the library reads.
            for (std::size_t j = lt + 4; j < end_ && text_.substr(j, 3) != u"-->"; ++j) {
                if (text_[j] == u'<' || text_[j] == u'>') {
                    Note(j, std::string("a \"") + static_cast<char>(text_[j]) +
                                "\" inside a comment: the library counts \"<\" and \">\" to find the comment's end");
                    break;
                }
            }
        }
        std::size_t nesting = 1;
        std::size_t j = lt + 1;
        for (; j < end_ && nesting > 0; ++j) {
            if (text_[j] == u'<') ++nesting;
            if (text_[j] == u'>') --nesting;
        }
        return j;
    }

    // A start tag from its "<", by the library's rules: a value belongs to
    // an attribute, which begins at an ASCII letter, "_" or ":", and runs
    // from the first quote after the name to the same quote again. Returns
    // the index after the tag's ">".
    std::size_t ScanStartTag(std::size_t lt, bool* selfClosing) {
        *selfClosing = false;
        std::size_t i = lt + 1;
        while (i < end_ && IsSpace(text_[i])) ++i;
        while (i < end_ && !IsNameDelimiter(text_[i])) ++i;  // the tag's name
        while (i < end_) {
            const char16_t c = text_[i];
            if (IsAttributeStart(c)) {
                while (i < end_ && text_[i] != u'\'' && text_[i] != u'"') ++i;
                if (i >= end_) return end_;
                const std::size_t close = Find(text_.substr(i, 1), i + 1);
                NoteValue(i + 1, close);
                i = After(close);
            } else if (c == u'/' && i + 1 < end_ && text_[i + 1] == u'>') {
                *selfClosing = true;
                return i + 2;
            } else if (c == u'>') {
                return i + 1;
            } else {
                ++i;
            }
        }
        return end_;
    }

    void NoteValue(std::size_t from, std::size_t to) {
        NoteReferences(from, to);
        if (to > from && IsSpace(text_[to - 1])) {
            std::size_t last = to;
            while (last > from && IsSpace(text_[last - 1])) --last;
            Note(last, "white space at the end of an attribute value is dropped");
        }
    }

    std::u16string_view text_;
    std::size_t end_;
    std::vector<ReadingNote> notes_;
};

}  // namespace

std::vector<ReadingNote> FindReadingNotes(std::u16string_view text, std::size_t rootEnd) {
    return NoteScanner(text, rootEnd).Scan();
}

}  // namespace rzxml_tool
