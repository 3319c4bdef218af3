// rzxml/parse_failure.hpp: why the parser refused a text, in words a host
// can print, such as "end tag </shop> does not match <item> (opened at 2:3)".
// The parser answers only false and where it stopped; the scan of
// markup_scan.hpp reads the text again by the parser's rules to name the
// construct at fault.
#ifndef RZXML_PARSE_FAILURE_HPP
#define RZXML_PARSE_FAILURE_HPP

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "document.hpp"
#include "markup_scan.hpp"
#include "result.hpp"
#include "syntax.hpp"
#include "unicode.hpp"

namespace rzxml {

namespace detail {

inline std::string Where(std::u16string_view text, std::size_t index) {
    const LineColumn at = Locate(text, index);
    return std::to_string(at.line) + ":" + std::to_string(at.column);
}

inline std::string Opened(std::u16string_view text, std::size_t at) { return " (opened at " + Where(text, at) + ")"; }

// The name of the start or end tag whose "<" (or "</") ends at index.
inline std::u16string_view TagNameAt(std::u16string_view text, std::size_t index) {
    while (index < text.size() && syntax::IsWhiteSpace(text[index])) ++index;
    std::size_t end = index;
    while (end < text.size() && !syntax::IsNameDelimiter(text[end])) ++end;
    return text.substr(index, end - index);
}

inline std::string AngleQuoted(std::u16string_view name, const char* opening = "<") {
    return opening + Utf16ToUtf8(name) + ">";
}

inline std::string RefusedEndTag(std::u16string_view text, const scan::Outcome& scan) {
    const std::size_t at = scan.position;
    const std::u16string_view found = TagNameAt(text, at + 2);
    const std::size_t after = at + 2 + found.size();
    if (text.find(u'>', at) == std::u16string_view::npos) {
        return "unterminated end tag " + AngleQuoted(found, "</") + Opened(text, at);
    }
    if ((at + 2 < text.size() && syntax::IsWhiteSpace(text[at + 2])) || after >= text.size() || text[after] != u'>') {
        return "an end tag is </name> with no white space or anything else";
    }
    const std::string tag = AngleQuoted(found, "</");
    if (scan.open.empty()) return "end tag " + tag + " has no start tag";
    const std::size_t lt = scan.open.back().lt;
    return "end tag " + tag + " does not match " + AngleQuoted(TagNameAt(text, lt + 1)) + Opened(text, lt);
}

inline std::string UnterminatedConstruct(std::u16string_view text, const scan::Outcome& scan) {
    const std::string name = Utf16ToUtf8(text.substr(scan.name, scan.nameEnd - scan.name));
    switch (scan.construct) {
        case scan::Construct::ProcessingInstruction:
            return "unterminated processing instruction" + Opened(text, scan.opened);
        case scan::Construct::Comment: return "unterminated comment" + Opened(text, scan.opened);
        case scan::Construct::Declaration: return "unterminated declaration" + Opened(text, scan.opened);
        case scan::Construct::CharacterData: return "unterminated CDATA section" + Opened(text, scan.opened);
        case scan::Construct::StartTag:
            return "unterminated start tag " + AngleQuoted(TagNameAt(text, scan.opened + 1)) +
                   Opened(text, scan.opened);
        case scan::Construct::Attribute:
            return "attribute " + name + " (at " + Where(text, scan.opened) + ") has no quoted value";
        case scan::Construct::Value: return "unterminated value of attribute " + name + Opened(text, scan.opened);
        case scan::Construct::None: break;
    }
    return "the text ends here";
}

// The sentence for a parse of text that stopped at stop, or nothing when
// the text reads well there (the parser then ran out of memory).
inline bool ExplainStop(std::u16string_view text, std::size_t stop, std::string* reason) {
    if (text.empty()) {
        *reason = "the document is empty";
        return true;
    }
    const scan::Outcome scan = scan::ScanMarkup(text);
    const std::size_t scanStop = scan.position < text.size() ? scan.position : text.size();
    if (scan.end == scan::End::RootClosed || scanStop != stop) return false;
    switch (scan.end) {
        case scan::End::EndTagRefused: *reason = RefusedEndTag(text, scan); break;
        case scan::End::Unterminated: *reason = UnterminatedConstruct(text, scan); break;
        case scan::End::EndOfText:
        case scan::End::RootClosed:
            if (scan.open.empty()) {
                *reason = "no element was found";
            } else {
                const std::size_t lt = scan.open.back().lt;
                *reason = "unclosed element " + AngleQuoted(TagNameAt(text, lt + 1)) + Opened(text, lt);
            }
            break;
    }
    return true;
}

}  // namespace detail

// Fills the description of a failed parse of text. On entry result->offset
// is the unit where the parser stopped (it is kept, within the text). The
// parser answers a parse that ran out of memory as it answers a malformed
// text: when the text reads well there, the status becomes NoMemory.
inline void DescribeParseFailure(std::u16string_view text, Result* result) {
    if (result->offset > text.size()) result->offset = text.size();
    bool explained = false;
#if defined(__cpp_exceptions)
    try {
        explained = detail::ExplainStop(text, result->offset, &result->description);
    } catch (const std::bad_alloc&) {
        explained = false;
    }
#else
    explained = detail::ExplainStop(text, result->offset, &result->description);
#endif
    if (!explained) {
        result->status = Status::NoMemory;
        result->description = "out of memory";
    }
}

}  // namespace rzxml

#endif  // RZXML_PARSE_FAILURE_HPP
