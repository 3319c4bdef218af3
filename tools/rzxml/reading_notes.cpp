/*
 * Collects notes on the places where the library reads a document differently from XML 1.0. The
 * markup scanner walks the text once and reports each construct to a visitor, which compares the
 * library's reading with XML's and records a note at a unit index where they part. Character
 * references carry state from one to the next, because two halves of a surrogate pair are judged
 * together. Notes are sorted by position at the end, as the scanner's calls do not arrive strictly
 * in text order.
 */
#include "reading_notes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "rzxml.hpp"
#include "rzxml/markup_scan.hpp"

namespace rzxml_tool {

namespace {

using rzxml::scan::kNone;
using rzxml::scan::Reference;
using rzxml::scan::RunShape;

bool IsSpace(char16_t c) { return rzxml::syntax::IsWhiteSpace(c); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool IsSurrogate(uint32_t value) { return value >= 0xD800 && value <= 0xDFFF; }
bool IsCharacter(uint32_t value) { return value != 0 && !IsSurrogate(value) && value <= 0x10FFFF; }

// Units that may begin and continue an XML name, near enough to tell an
// entity reference from a stray "&".
bool IsNameStart(char16_t c) {
    // From 0x80 up every unit counts, surrogates included, so names outside ASCII are recognised
    // without a table of characters.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}
bool IsNameUnit(char16_t c) { return IsNameStart(c) || IsDigit(c) || c == u'-' || c == u'.'; }

std::string Utf8(std::u16string_view text) { return rzxml::Utf16ToUtf8(text); }

// digits in the base, saturating above the largest code point.
uint32_t ValueOf(std::u16string_view digits, unsigned base) {
    uint64_t value = 0;
    for (char16_t d : digits) {
        // The digits must already be checked against the base. Setting bit 0x20 lowers a letter:
        // "F" (0x46) becomes "f" (0x66), which gives 5 + 10 = 15.
        const unsigned digit = IsDigit(d) ? d - u'0' : (d | 0x20) - u'a' + 10;
        // Clamping at every step keeps a digit string of any length from overflowing. The cap
        // 0x110000 is one above the last code point, so IsCharacter refuses it.
        value = std::min<uint64_t>(value * base + digit, 0x110000);
    }
    return static_cast<uint32_t>(value);
}

std::string CodePoint(uint32_t value) {
    char buffer[16];
    // Pads to four digits but does not cut longer values: U+0041, U+1F600.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(value));
    return buffer;
}

// How to write the character numbered value so that the library reads it.
std::string WriteAdvice(uint32_t value) {
    if (!IsCharacter(value)) return "it names no character and cannot be written";
    // The library keeps 16 bits of a reference, so a larger value cannot be written as one and the
    // character itself is advised. Smaller ones become lower-case-x hexadecimal: 8364 gives
    // &#x20AC;.
    if (value > 0xFFFF) return "write the character itself (" + CodePoint(value) + ")";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(value));
    return std::string("write ") + buffer;
}

// Holds only a view of the text, which must stay alive for the whole scan. Notes belongs after the
// scan and is good for one call, since it moves the collected notes out.
class NoteFinder : public rzxml::scan::Visitor {
public:
    explicit NoteFinder(std::u16string_view text) : text_(text) {}

    std::vector<ReadingNote> Notes() {
        // References come before the run that holds them; the order is the
        // text's.
        std::stable_sort(notes_.begin(), notes_.end(),
                         [](const ReadingNote& a, const ReadingNote& b) { return a.unit < b.unit; });
        return std::move(notes_);
    }

    void OnProcessingInstruction(std::size_t lt, std::size_t gt) {
        if (gt >= lt + 3 && text_[gt - 1] == u'?') return;
        Note(gt,
             "a \">\" inside a processing instruction: the library ends the instruction here and reads what "
             "follows as text");
    }

    // A comment ends at XML's "-->", and for the library where its count
    // of "<" and ">" comes back to zero: up to the first of those.
    void OnDeclaration(std::size_t lt, std::size_t gt) {
        if (text_.substr(lt, 4) != u"<!--") return;
        // Starts behind the opening "<!--", so its own "<" is not reported, and stops at "-->" for
        // the same reason. In "<!-- a > b -->" the library's count is back at zero at index 7, and
        // the ">" there is noted.
        for (std::size_t j = lt + 4; j <= gt && text_.substr(j, 3) != u"-->"; ++j) {
            if (text_[j] == u'<' || text_[j] == u'>') {
                Note(j, std::string("a \"") + static_cast<char>(text_[j]) +
                            "\" inside a comment: the library counts \"<\" and \">\" to find the comment's end");
                // One note per comment is enough; later signs in it follow from the same counting.
                return;
            }
        }
    }

    void OnCharacterData(std::size_t lt) {
        Note(lt, "a CDATA section is read as an element named CDATA, its content as that element's text");
    }

    void OnReference(const Reference& reference) {
        switch (reference.kind) {
            case Reference::Kind::None: NoteLiteral(reference.at); break;
            case Reference::Kind::Character: NoteCharacter(reference); break;
            // The library reads the named entities it knows just as XML does, so there is nothing
            // to note.
            case Reference::Kind::Named: break;
        }
    }

    // One run can give two notes, one for its place after a child and one for its dropped trailing
    // white space.
    void OnTextRun(const RunShape& run, bool afterChild) {
        if (run.firstKept == kNone) return;  // white space alone adds nothing
        if (afterChild) {
            Note(run.firstKept,
                 "text after a child element is written before the element's first child: the "
                 "library keeps all of an element's text as one body text");
        }
        if (run.trailing != kNone) Note(run.trailing, "white space at the end of a text run is dropped");
    }

    void OnValue(const RunShape& value) {
        if (value.trailing != kNone) Note(value.trailing, "white space at the end of an attribute value is dropped");
    }

    // XML's attribute is a name, "=" and a quoted value; the library takes
    // the first quoted value after the name, whatever stands before it.
    void OnAttribute(std::size_t name, std::size_t nameEnd, std::size_t quote) {
        // In <a b c="1"> the name b ends at 4 and the quote is at 7. The "c" at 5 is neither white
        // space nor "=", so b is noted as taking the value meant for c.
        for (std::size_t i = nameEnd; i < quote; ++i) {
            if (!IsSpace(text_[i]) && text_[i] != u'=') {
                Note(name, "attribute " + Utf8(text_.substr(name, nameEnd - name)) +
                               " has no value of its own: the library gives it the next quoted value and drops what "
                               "stands before that value");
                return;
            }
        }
    }

    void OnPassedOver(std::size_t at) {
        // A high surrogate is quoted together with the unit after it, so that the message shows
        // the whole character and not half of one.
        const bool pair = at + 1 < text_.size() && text_[at] >= 0xD800 && text_[at] <= 0xDBFF;
        Note(at, "\"" + Utf8(text_.substr(at, pair ? 2 : 1)) +
                     "\" cannot begin an attribute name: the library passes over it");
    }

private:
    void Note(std::size_t unit, std::string text) { notes_.push_back({unit, std::move(text)}); }

    // An "&" the library takes for itself where XML reads a reference: a
    // decimal or capital-X character reference, a hexadecimal one longer
    // than the library reads, or an entity other than the five.
    void NoteLiteral(std::size_t at) {
        std::size_t i = at + 1;
        if (i < text_.size() && text_[i] == u'#') {
            const bool hex = i + 1 < text_.size() && (text_[i + 1] == u'x' || text_[i + 1] == u'X');
            // Steps over "#x" or "#" to the first digit; a decimal reference has no letter to
            // skip.
            i += hex ? 2 : 1;
            const std::size_t digits = i;
            while (i < text_.size() && (hex ? IsHexDigit(text_[i]) : IsDigit(text_[i]))) ++i;
            // Without a digit or the closing ";" this is a stray "&" rather than a reference, and
            // it gets no note.
            if (i == digits || i >= text_.size() || text_[i] != u';') return;
            const std::string reference = Utf8(text_.substr(at, i + 1 - at));
            // For &#8364; the digits give 8364 in base 10, so the advice is to write &#x20AC;
            // instead.
            const std::string advice = WriteAdvice(ValueOf(text_.substr(digits, i - digits), hex ? 16 : 10));
            // A lower-case x is the form the library does read, so such a reference can only have
            // failed by its length; decimal and capital-X ones fail by their form and get no such
            // remark.
            const bool small = text_[at + 2] == u'x';
            Note(at, reference + " is not read as a character reference" +
                         (small ? " (the library reads at most seven digits)" : "") + " and stays as text; " + advice);
            return;
        }
        if (i >= text_.size() || !IsNameStart(text_[i])) return;
        while (i < text_.size() && IsNameUnit(text_[i])) ++i;
        // "AT&T " ends without ";" and is passed by, while "&nbsp;" goes on to the note.
        if (i >= text_.size() || text_[i] != u';') return;
        const std::string name = Utf8(text_.substr(at + 1, i - at - 1));
        Note(at, "&" + name +
                     "; is not an entity the library reads (it knows amp, lt, gt, quot and apos): it stays "
                     "as text, written back as &amp;" +
                     name + ";");
    }

    // A hexadecimal reference the library reads as no character or as
    // another one than XML does.
    void NoteCharacter(const Reference& reference) {
        const std::u16string_view written = text_.substr(reference.at, reference.end - reference.at);
        // Drops "&#x" in front and ";" behind: "&#x41;" has six units, so two are taken from index
        // 3. The reference must be at least four units long, or the subtraction would wrap around.
        const std::u16string_view digits = written.substr(3, written.size() - 4);
        const std::string what = Utf8(written);
        const bool xmlForm = !digits.empty() && std::all_of(digits.begin(), digits.end(), IsHexDigit);
        const bool highHalf = reference.unit >= 0xD800 && reference.unit <= 0xDBFF;
        // The order of the cases matters: malformed digits first, as ValueOf may not see them,
        // then surrogate halves, then agreement with XML, then values that name no character. What
        // is left are characters above 0xFFFF that lost their upper bits.
        if (!xmlForm) {
            Note(reference.at, what + " is not a character reference: the library " +
                                   (reference.unit == 0 ? "drops it" : "reads it as " + CodePoint(reference.unit)));
        } else if (const uint32_t value = ValueOf(digits, 16); IsSurrogate(value)) {
            // In &#xD83D;&#xDE00; the first half looks ahead to index 8 for a low half, and the
            // second finds its own start equal to the 8 remembered from the first. Neither gets a
            // note.
            const bool paired = highHalf ? LowHalfAt(reference.end) : reference.at == afterHighHalf_;
            if (!paired) {
                Note(reference.at, what +
                                       " is half of a surrogate pair, not a character: it is written back as "
                                       "U+FFFD");
            }
        } else if (IsCharacter(value) && value == reference.unit) {
            // read as XML reads it
        } else if (!IsCharacter(value)) {
            // Covers zero and values above 0x10FFFF. &#x110041; is read as U+0041, its low 16
            // bits, and &#x110000; is dropped because those bits are zero.
            Note(reference.at, what + " names no character: the library " +
                                   (reference.unit == 0 ? "drops it" : "reads it as " + CodePoint(reference.unit)) +
                                   (value == 0 ? ", and it cannot be written" : ""));
        } else {
            // For &#x1F600; the library is left with U+F600, and the advice is to write U+1F600
            // itself; &#x10000; leaves zero and is dropped.
            Note(reference.at, what +
                                   (reference.unit == 0 ? " is dropped" : " is read as " + CodePoint(reference.unit)) +
                                   ": the library keeps only the low 16 bits of a reference; " + WriteAdvice(value));
        }
        // Set last, because the pair test above still needs the value left by the previous
        // reference. A reference that is no high half clears it.
        afterHighHalf_ = xmlForm && highHalf ? reference.end : kNone;
    }

    bool LowHalfAt(std::size_t at) const {
        if (at >= text_.size() || text_[at] != u'&') return false;
        // Reads the next reference ahead without recording anything; the scanner still reports it
        // in its turn.
        const Reference next = rzxml::scan::ReadReference(text_, at);
        return next.kind == Reference::Kind::Character && next.unit >= 0xDC00 && next.unit <= 0xDFFF;
    }

    std::u16string_view text_;
    std::vector<ReadingNote> notes_;
    std::size_t afterHighHalf_ = kNone;  // just after the last reference to a high surrogate
};

}  // namespace

// The positions in the result are indices of UTF-16 units, not bytes or characters. The text is
// needed only during the call, as each note owns its message.
std::vector<ReadingNote> FindReadingNotes(std::u16string_view text) {
    NoteFinder finder(text);
    rzxml::scan::ScanMarkup(text, finder);
    return finder.Notes();
}

}  // namespace rzxml_tool
