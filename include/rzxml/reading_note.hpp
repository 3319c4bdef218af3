// rzxml/reading_note.hpp: one place where the library reads a document
// differently from XML, or writes back something other than what it read:
// its kind, where it is, and the sentence that says so. FindReadingNotes
// (reading_notes.hpp) finds them.
#ifndef RZXML_READING_NOTE_HPP
#define RZXML_READING_NOTE_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document.hpp"

namespace rzxml {

// One enumerator per sentence; NoteKindName gives each a stable
// identifier for grouping, filtering and for hosts.
enum class NoteKind {
    // Where the tree differs from what XML reads.
    UnreadCharacterReference,  // &#65;, &#X41;, or more hexadecimal digits than the library reads
    AngleInComment,            // "<" or ">" inside a comment, which the library counts as nesting
    TrailingSpaceInText,       // dropped at the end of a text run
    TrailingSpaceInValue,      // dropped at the end of an attribute value
    // Where the text written back from the tree differs from the document.
    UnknownEntity,            // &name; other than the five, written back as &amp;name;
    BareAmpersand,            // an "&" that begins no reference, written back as &amp;
    LooseCharacterReference,  // &#x 41; and the like: read as the library's conversion takes it
    SurrogateReference,       // half of a surrogate pair, written back as U+FFFD
    NoCharacterReference,     // a number that names no character
    WideCharacterReference,   // beyond U+FFFF: the library keeps the low 16 bits
    EarlyInstructionEnd,      // a ">" inside a processing instruction ends it
    AttributeWithoutValue,    // a name without "=": it takes the next quoted value
    PassedOverInTag,          // a unit in a start tag that begins no attribute
    DuplicateAttribute,       // the same name twice in one tag: both are written back
    TextAfterChild,           // written before the first child
    CharacterData,            // read as an element named CDATA
    Comment,                  // dropped
    Doctype,                  // dropped, its entities unread
    Declaration,              // any other "<!": dropped
    ProcessingInstruction,    // dropped (the XML declaration at the start is not noted)
};

inline const char* NoteKindName(NoteKind kind) {
    switch (kind) {
        case NoteKind::UnreadCharacterReference: return "unread-character-reference";
        case NoteKind::AngleInComment: return "angle-in-comment";
        case NoteKind::TrailingSpaceInText: return "trailing-space-in-text";
        case NoteKind::TrailingSpaceInValue: return "trailing-space-in-value";
        case NoteKind::UnknownEntity: return "unknown-entity";
        case NoteKind::BareAmpersand: return "bare-ampersand";
        case NoteKind::LooseCharacterReference: return "loose-character-reference";
        case NoteKind::SurrogateReference: return "surrogate-reference";
        case NoteKind::NoCharacterReference: return "no-character-reference";
        case NoteKind::WideCharacterReference: return "wide-character-reference";
        case NoteKind::EarlyInstructionEnd: return "early-instruction-end";
        case NoteKind::AttributeWithoutValue: return "attribute-without-value";
        case NoteKind::PassedOverInTag: return "passed-over-in-tag";
        case NoteKind::DuplicateAttribute: return "duplicate-attribute";
        case NoteKind::TextAfterChild: return "text-after-child";
        case NoteKind::CharacterData: return "cdata-section";
        case NoteKind::Comment: return "comment";
        case NoteKind::Doctype: return "doctype";
        case NoteKind::Declaration: return "declaration";
        case NoteKind::ProcessingInstruction: return "processing-instruction";
    }
    return "unknown";
}

namespace detail {

class ReadingNoteFinder;

inline std::string CodePointName(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(value));
    return buffer;
}

inline bool NamesCharacter(uint32_t value) {
    return value != 0 && !(value >= 0xD800 && value <= 0xDFFF) && value <= 0x10FFFF;
}

// How to write the character numbered value so that the library reads it.
inline std::string WriteAdvice(uint32_t value) {
    if (!NamesCharacter(value)) return "it names no character and cannot be written";
    if (value > 0xFFFF) return "write the character itself (" + CodePointName(value) + ")";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(value));
    return std::string("write ") + buffer;
}

// What the library makes of a reference: "drops it" or "reads it as U+0041".
inline std::string ReadAs(char16_t unit) { return unit == 0 ? "drops it" : "reads it as " + CodePointName(unit); }

}  // namespace detail

// A note keeps what its sentence needs and builds the sentence only when
// asked, so that finding many notes costs no string per note.
struct ReadingNote {
    NoteKind kind = NoteKind::Comment;
    std::size_t unit = 0;  // index in the text where the construct starts
    LineColumn location;   // of unit, from 1; columns in characters

    // The sentence, in plain words.
    std::string text() const;

private:
    friend class detail::ReadingNoteFinder;
    std::string subject_;  // the reference, entity name, attribute name or unit the sentence quotes, as UTF-8
    uint32_t value_ = 0;   // a character reference's number, saturated above U+10FFFF
    char16_t readAs_ = 0;  // what the library reads the reference as; for a comment, the "<" or ">"
    bool long_ = false;    // a hexadecimal reference longer than the library reads
};

inline std::string ReadingNote::text() const {
    using detail::CodePointName;
    switch (kind) {
        case NoteKind::UnreadCharacterReference:
            return subject_ + " is not read as a character reference" +
                   (long_ ? " (the library reads at most seven digits)" : "") + " and stays as text; " +
                   detail::WriteAdvice(value_);
        case NoteKind::AngleInComment:
            return std::string("a \"") + static_cast<char>(readAs_) +
                   "\" inside a comment: the library counts \"<\" and \">\" to find the comment's end";
        case NoteKind::TrailingSpaceInText: return "white space at the end of a text run is dropped";
        case NoteKind::TrailingSpaceInValue: return "white space at the end of an attribute value is dropped";
        case NoteKind::UnknownEntity:
            return "&" + subject_ +
                   "; is not an entity the library reads (it knows amp, lt, gt, quot and apos): it stays as text, "
                   "written back as &amp;" +
                   subject_ + ";";
        case NoteKind::BareAmpersand:
            return "an \"&\" that begins no reference: the library keeps it as text and writes it back as &amp;";
        case NoteKind::LooseCharacterReference:
            return subject_ + " is not a character reference: the library " + detail::ReadAs(readAs_);
        case NoteKind::SurrogateReference:
            return subject_ + " is half of a surrogate pair, not a character: it is written back as U+FFFD";
        case NoteKind::NoCharacterReference:
            return subject_ + " names no character: the library " + detail::ReadAs(readAs_) +
                   (value_ == 0 ? ", and it cannot be written" : "");
        case NoteKind::WideCharacterReference:
            return subject_ + (readAs_ == 0 ? " is dropped" : " is read as " + CodePointName(readAs_)) +
                   ": the library keeps only the low 16 bits of a reference; " + detail::WriteAdvice(value_);
        case NoteKind::EarlyInstructionEnd:
            return "a \">\" inside a processing instruction: the library ends the instruction here and reads what "
                   "follows as text";
        case NoteKind::AttributeWithoutValue:
            return "attribute " + subject_ +
                   " has no value of its own: the library gives it the next quoted value and drops what stands "
                   "before that value";
        case NoteKind::PassedOverInTag:
            return "\"" + subject_ + "\" cannot begin an attribute name: the library passes over it";
        case NoteKind::DuplicateAttribute:
            return "attribute " + subject_ +
                   " is given again in the same tag: the library keeps both and writes both back, which is not "
                   "well-formed XML";
        case NoteKind::TextAfterChild:
            return "text after a child element is written before the element's first child: the library keeps "
                   "all of an element's text as one body text";
        case NoteKind::CharacterData:
            return "a CDATA section is read as an element named CDATA, its content as that element's text";
        case NoteKind::Comment: return "a comment is dropped: the library reads past it and writes none back";
        case NoteKind::Doctype:
            return "a DOCTYPE declaration is dropped: the library reads past it, and the entities it declares are "
                   "not read";
        case NoteKind::Declaration:
            return "a \"<!\" declaration is dropped: the library reads past it and writes none back";
        case NoteKind::ProcessingInstruction:
            return "a processing instruction is dropped: the library reads past it and writes none back";
    }
    return "";
}

}  // namespace rzxml

#endif  // RZXML_READING_NOTE_HPP
