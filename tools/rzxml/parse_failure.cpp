/*
 * Turns a failed parse into a position and a reason in plain words. The text is scanned a second
 * time with ScanMarkup, and the scan's outcome is believed only if it stops at the same place as
 * the parser did. The kind of ending then picks the wording: a refused end tag, an unterminated
 * construct, or text that ran out with elements still open. Names and opening places in the
 * messages are read back from the text by index.
 */
#include "parse_failure.h"

#include "markup_scan.h"
#include "rzxml.hpp"

namespace rzxml_tool {

namespace {

std::string Where(std::u16string_view text, std::size_t index) {
    const LineColumn at = Locate(text, index);
    return std::to_string(at.line) + ":" + std::to_string(at.column);
}

// The name of the start or end tag whose "<" (or "</") ends at index.
std::u16string_view NameAt(std::u16string_view text, std::size_t index) {
    while (index < text.size() && IsSpace(text[index])) ++index;
    // An index equal to text.size() gives an empty name; a larger one would make substr throw, so
    // callers pass the place just after a "<" or "</" that is present.
    std::size_t end = index;
    while (end < text.size() && !IsNameDelimiter(text[end])) ++end;
    return text.substr(index, end - index);
}

std::string Quoted(std::u16string_view name) { return "<" + rzxml::Utf16ToUtf8(name) + ">"; }

std::string Opened(std::u16string_view text, std::size_t at) { return " (opened at " + Where(text, at) + ")"; }

// For "<a></b>" the scan stops at 3, the name found is "b" and after is 6, where the ">" stands.
// The last open element starts at 0, so the message says that </b> does not match <a>.
std::string RefusedEndTag(std::u16string_view text, const ScanOutcome& scan) {
    const std::size_t at = scan.position;
    const std::u16string_view found = NameAt(text, at + 2);
    const std::size_t after = at + 2 + found.size();
    // NameAt skips leading white space, so after is right only when the name follows "</"
    // directly; that case is tested first. "</a >" fails the last test, as a blank stands where
    // ">" must be.
    if ((at + 2 < text.size() && IsSpace(text[at + 2])) || after >= text.size() || text[after] != u'>') {
        return "an end tag is </name> with no white space or anything else";
    }
    const std::string tag = Quoted(found).insert(1, "/");
    if (scan.open.empty()) return "end tag " + tag + " has no start tag";
    const std::size_t lt = scan.open.back().lt;
    return "end tag " + tag + " does not match " + Quoted(NameAt(text, lt + 1)) + Opened(text, lt);
}

std::string UnterminatedConstruct(std::u16string_view text, const ScanOutcome& scan) {
    // Cut out before the switch whatever the construct is, so scan.name must lie within the text
    // even where no attribute is involved.
    const std::string name = rzxml::Utf16ToUtf8(text.substr(scan.name, scan.nameEnd - scan.name));
    switch (scan.construct) {
        case Construct::ProcessingInstruction:
            return "unterminated processing instruction" + Opened(text, scan.opened);
        case Construct::Comment:
            return "unterminated comment" + Opened(text, scan.opened);
        case Construct::Declaration:
            return "unterminated declaration" + Opened(text, scan.opened);
        case Construct::CharacterData:
            return "unterminated CDATA section" + Opened(text, scan.opened);
        case Construct::StartTag:
            return "unterminated start tag " + Quoted(NameAt(text, scan.opened + 1)) + Opened(text, scan.opened);
        case Construct::Attribute:
            return "attribute " + name + " (at " + Where(text, scan.opened) + ") has no quoted value";
        case Construct::Value:
            return "unterminated value of attribute " + name + Opened(text, scan.opened);
        case Construct::None:
            break;
    }
    return "the text ends here";
}

}  // namespace

ParseFailure ExplainParseFailure(std::u16string_view text, int32_t position) {
    ParseFailure failure;
    failure.position = position < 0 ? 0 : static_cast<std::size_t>(position);
    if (failure.position > text.size()) failure.position = text.size();
    if (text.empty()) {
        failure.reason = "the document is empty";
        return failure;
    }
    const ScanOutcome scan = ScanMarkup(text);
    // The parser answers false when memory runs out too: a text that reads
    // well, or that fails elsewhere, was not the reason.
    const std::size_t stop = scan.position < text.size() ? scan.position : text.size();
    if (scan.end == ScanEnd::RootClosed || stop != failure.position) {
        failure.explained = false;
        return failure;
    }
    switch (scan.end) {
        case ScanEnd::EndTagRefused:
            failure.reason = RefusedEndTag(text, scan);
            break;
        case ScanEnd::Unterminated:
            failure.reason = UnterminatedConstruct(text, scan);
            break;
        case ScanEnd::EndOfText:
            // No open element means none was ever started, as in "abc". For "<a><b>" the last open
            // one is named: its "<" is at 3 and its name is read from 4.
            if (scan.open.empty()) {
                failure.reason = "no element was found";
            } else {
                const std::size_t lt = scan.open.back().lt;
                failure.reason = "unclosed element " + Quoted(NameAt(text, lt + 1)) + Opened(text, lt);
            }
            break;
        case ScanEnd::RootClosed:
            break;
    }
    return failure;
}

}  // namespace rzxml_tool
