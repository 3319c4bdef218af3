// rzxml/reading_notes.hpp: where the library reads a document that it
// parses differently from XML, or writes back something other than what
// it read. The reader is lenient and small; a host that trusts its tree, or
// a file saved from it, should know which of its rules a document meets.
//
// Some notes tell where the tree differs from what XML reads: decimal and
// capital-X character references, which stay text; "<" or ">" inside a
// comment, which the library counts as nesting; white space at the end of
// a text run or a value, which it drops (runs of white space alone, the
// usual indentation, are not noted). The others tell where the text saved
// from the tree differs from the document: named references other than the
// five, an "&" that begins no reference, character references that give no
// character or another one, a ">" that ends a processing instruction early,
// an attribute without a value of its own, units in a start tag that begin
// no attribute, an attribute name given twice in one tag, text after a
// child element, CDATA sections, and comments, DOCTYPE and other
// declarations and processing instructions, which are dropped.
#ifndef RZXML_READING_NOTES_HPP
#define RZXML_READING_NOTES_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "markup_scan.hpp"
#include "reading_note.hpp"
#include "syntax.hpp"
#include "unicode.hpp"

namespace rzxml {
namespace detail {

inline bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsHexDigit(char16_t c) { return syntax::HexDigitValue(c) >= 0; }
inline bool IsHighHalf(char16_t c) { return (c & 0xFC00) == 0xD800; }
inline bool IsLowHalf(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// Units that may begin and continue an XML name, near enough to tell an
// entity reference from a stray "&".
inline bool IsEntityNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}
inline bool IsEntityNameUnit(char16_t c) { return IsEntityNameStart(c) || IsDecimalDigit(c) || c == u'-' || c == u'.'; }

// digits in the base, saturating above the largest code point.
inline uint32_t NumberOf(std::u16string_view digits, unsigned base) {
    uint64_t value = 0;
    for (char16_t d : digits) {
        const unsigned digit = IsDecimalDigit(d) ? d - u'0' : (d | 0x20) - u'a' + 10;
        value = std::min<uint64_t>(value * base + digit, 0x110000);
    }
    return static_cast<uint32_t>(value);
}

// Follows the scan and gathers the notes in document order.
class ReadingNoteFinder : public scan::Visitor {
public:
    explicit ReadingNoteFinder(std::u16string_view text) : text_(text) {}

    // The notes, each located: one walk over the text up to the last.
    std::vector<ReadingNote> Finish() {
        for (ReadingNote& note : notes_) {
            MoveTo(note.unit);
            note.location = at_;
        }
        return std::move(notes_);
    }

    // The XML declaration, at the very start, is the one instruction the
    // library is right to drop.
    void OnProcessingInstruction(std::size_t lt, std::size_t gt) {
        const std::size_t start = !text_.empty() && text_[0] == 0xFEFF ? 1 : 0;
        const bool declaration =
            lt == start && text_.substr(lt, 5) == u"<?xml" && (syntax::IsWhiteSpace(At(lt + 5)) || At(lt + 5) == u'?');
        if (!declaration) Note(NoteKind::ProcessingInstruction, lt);
        if (gt < lt + 3 || text_[gt - 1] != u'?') Note(NoteKind::EarlyInstructionEnd, gt);
    }

    // A comment ends at XML's "-->", and for the library where its count
    // of "<" and ">" comes back to zero: up to the first of those.
    void OnDeclaration(std::size_t lt, std::size_t gt) {
        if (text_.substr(lt, 4) != u"<!--") {
            Note(text_.substr(lt, 9) == u"<!DOCTYPE" ? NoteKind::Doctype : NoteKind::Declaration, lt);
            return;
        }
        Note(NoteKind::Comment, lt);
        for (std::size_t j = lt + 4; j <= gt && text_.substr(j, 3) != u"-->"; ++j) {
            if (text_[j] == u'<' || text_[j] == u'>') {
                Note(NoteKind::AngleInComment, j).readAs_ = text_[j];
                return;
            }
        }
    }

    void OnCharacterData(std::size_t lt) { Note(NoteKind::CharacterData, lt); }

    void OnStartTag(std::size_t /*lt*/) {
        names_.clear();
        if (!nameSet_.empty()) nameSet_.clear();  // clear walks every bucket
    }

    void OnReference(const scan::Reference& reference) {
        switch (reference.kind) {
            case scan::Reference::Kind::None: NoteLiteral(reference.at); break;
            case scan::Reference::Kind::Character: NoteCharacter(reference); break;
            case scan::Reference::Kind::Named: break;
        }
    }

    void OnTextRun(const scan::RunShape& run, bool afterChild) {
        if (run.firstKept == scan::kNone) return;  // white space alone adds nothing
        if (afterChild) Note(NoteKind::TextAfterChild, run.firstKept);
        if (run.trailing != scan::kNone) Note(NoteKind::TrailingSpaceInText, run.trailing);
    }

    void OnValue(const scan::RunShape& value) {
        if (value.trailing != scan::kNone) Note(NoteKind::TrailingSpaceInValue, value.trailing);
    }

    // XML's attribute is a name, "=" and a quoted value; the library takes
    // the first quoted value after the name, whatever stands before it.
    void OnAttribute(std::size_t name, std::size_t nameEnd, std::size_t quote) {
        const std::u16string_view written = text_.substr(name, nameEnd - name);
        if (SeenInThisTag(written)) Note(NoteKind::DuplicateAttribute, name).subject_ = Utf16ToUtf8(written);
        for (std::size_t i = nameEnd; i < quote; ++i) {
            if (!syntax::IsWhiteSpace(text_[i]) && text_[i] != u'=') {
                Note(NoteKind::AttributeWithoutValue, name).subject_ = Utf16ToUtf8(written);
                return;
            }
        }
    }

    void OnPassedOver(std::size_t at) {
        const bool pair = at + 1 < text_.size() && IsHighHalf(text_[at]);
        Note(NoteKind::PassedOverInTag, at).subject_ = Utf16ToUtf8(text_.substr(at, pair ? 2 : 1));
    }

private:
    char16_t At(std::size_t i) const { return i < text_.size() ? text_[i] : u'\0'; }

    // at_ from walked_ on to unit. Lines end at each line feed, and the
    // low half of a surrogate pair adds no column. Both are rare: the walk
    // passes four units at a time while none of them is a line feed or a
    // surrogate half (a lane that is zero after the xor borrows into its
    // top bit first).
    void MoveTo(std::size_t unit) {
        constexpr uint64_t kLanes = 0x0001000100010001u;
        constexpr uint64_t kTopBits = 0x8000800080008000u;
        const char16_t* t = text_.data();
        std::size_t lineFrom = walked_;
        std::size_t pairs = 0;
        bool broke = false;
        for (std::size_t k = walked_; k < unit; ++k) {
            for (; k + 4 <= unit; k += 4) {
                uint64_t units;
                std::memcpy(&units, t + k, sizeof units);
                const uint64_t feeds = units ^ (kLanes * u'\n');
                const uint64_t halves = (units & (kLanes * 0xF800)) ^ (kLanes * 0xD800);
                if ((((feeds - kLanes) & ~feeds) | ((halves - kLanes) & ~halves)) & kTopBits) break;
            }
            if (k >= unit) break;
            const char16_t c = t[k];
            if (c == u'\n') {
                ++at_.line;
                broke = true;
                lineFrom = k + 1;
                pairs = 0;
            } else if (IsLowHalf(c) && k > 0 && IsHighHalf(t[k - 1])) {
                ++pairs;
            }
        }
        at_.column = (broke ? 1 : at_.column) + (unit - lineFrom) - pairs;
        walked_ = unit;
    }

    // References come before the run that holds them, so a run's own note
    // may belong before them: it moves back to its place, past at most
    // that run's notes.
    ReadingNote& Note(NoteKind kind, std::size_t unit) {
        notes_.emplace_back();
        std::size_t k = notes_.size() - 1;
        for (; k > 0 && notes_[k - 1].unit > unit; --k) std::swap(notes_[k], notes_[k - 1]);
        notes_[k].kind = kind;
        notes_[k].unit = unit;
        return notes_[k];
    }

    // Whether the tag has had an attribute of exactly this name; remembers
    // it. A tag of a few attributes compares them in turn, one of many
    // keeps a set.
    bool SeenInThisTag(std::u16string_view name) {
        constexpr std::size_t kFew = 16;
        if (names_.size() < kFew) {
            const bool seen = std::find(names_.begin(), names_.end(), name) != names_.end();
            names_.push_back(name);
            return seen;
        }
        if (nameSet_.empty()) nameSet_.insert(names_.begin(), names_.end());
        names_.push_back(name);
        return !nameSet_.insert(name).second;
    }

    // An "&" the library takes for itself where XML reads a reference: a
    // decimal or capital-X character reference, a hexadecimal one longer
    // than the library reads, or an entity other than the five; any other
    // begins no reference at all.
    void NoteLiteral(std::size_t at) {
        std::size_t i = at + 1;
        if (At(i) == u'#') {
            const bool hex = At(i + 1) == u'x' || At(i + 1) == u'X';
            i += hex ? 2 : 1;
            const std::size_t digits = i;
            while (i < text_.size() && (hex ? IsHexDigit(text_[i]) : IsDecimalDigit(text_[i]))) ++i;
            if (i == digits || At(i) != u';') {
                Note(NoteKind::BareAmpersand, at);
                return;
            }
            ReadingNote& note = Note(NoteKind::UnreadCharacterReference, at);
            note.subject_ = Utf16ToUtf8(text_.substr(at, i + 1 - at));
            note.value_ = NumberOf(text_.substr(digits, i - digits), hex ? 16 : 10);
            note.long_ = text_[at + 2] == u'x';
            return;
        }
        if (!IsEntityNameStart(At(i))) {
            Note(NoteKind::BareAmpersand, at);
            return;
        }
        while (i < text_.size() && IsEntityNameUnit(text_[i])) ++i;
        if (At(i) != u';') {
            Note(NoteKind::BareAmpersand, at);
            return;
        }
        Note(NoteKind::UnknownEntity, at).subject_ = Utf16ToUtf8(text_.substr(at + 1, i - at - 1));
    }

    // A hexadecimal reference the library reads as no character or as
    // another one than XML does.
    void NoteCharacter(const scan::Reference& reference) {
        const std::u16string_view written = text_.substr(reference.at, reference.end - reference.at);
        const std::u16string_view digits = written.substr(3, written.size() - 4);
        const bool xmlForm = !digits.empty() && std::all_of(digits.begin(), digits.end(), IsHexDigit);
        const bool highHalf = IsHighHalf(reference.unit);
        const uint32_t value = xmlForm ? NumberOf(digits, 16) : 0;
        NoteKind kind = NoteKind::Comment;
        bool noted = true;
        if (!xmlForm) {
            kind = NoteKind::LooseCharacterReference;
        } else if (value >= 0xD800 && value <= 0xDFFF) {
            kind = NoteKind::SurrogateReference;
            noted = !(highHalf ? LowHalfAt(reference.end) : reference.at == afterHighHalf_);
        } else if (NamesCharacter(value) && value == reference.unit) {
            noted = false;  // read as XML reads it
        } else {
            kind = NamesCharacter(value) ? NoteKind::WideCharacterReference : NoteKind::NoCharacterReference;
        }
        if (noted) {
            ReadingNote& note = Note(kind, reference.at);
            note.subject_ = Utf16ToUtf8(written);
            note.value_ = value;
            note.readAs_ = reference.unit;
        }
        afterHighHalf_ = xmlForm && highHalf ? reference.end : scan::kNone;
    }

    bool LowHalfAt(std::size_t at) const {
        if (At(at) != u'&') return false;
        const scan::Reference next = scan::ReadReference(text_, at);
        return next.kind == scan::Reference::Kind::Character && IsLowHalf(next.unit);
    }

    std::u16string_view text_;
    std::vector<ReadingNote> notes_;
    LineColumn at_;                                    // of walked_
    std::size_t walked_ = 0;                           // how far the locations have come
    std::size_t afterHighHalf_ = scan::kNone;          // just after the last reference to a high surrogate
    std::vector<std::u16string_view> names_;           // the attribute names of the current tag
    std::unordered_set<std::u16string_view> nameSet_;  // the same, once there are many
};

}  // namespace detail

// The notes for a text that the library parsed, in document order, up to
// where the parse stops (the root's end). Located with one walk over the
// text however many there are.
inline std::vector<ReadingNote> FindReadingNotes(std::u16string_view text) {
    detail::ReadingNoteFinder finder(text);
    scan::ScanMarkup(text, finder);
    return finder.Finish();
}

// Every note is a difference between what was read and what a save writes
// back (or how XML would read the same text): a document saves as it was
// read, and reads back to the same tree, only when there is none.
inline bool SavesAsRead(const std::vector<ReadingNote>& notes) { return notes.empty(); }

}  // namespace rzxml

#endif  // RZXML_READING_NOTES_HPP
