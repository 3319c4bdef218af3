#include "parse_failure.h"

#include <vector>

#include "markup_units.h"
#include "rzxml.hpp"

namespace rzxml_tool {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

std::string Where(std::u16string_view text, std::size_t index) {
    const LineColumn at = Locate(text, index);
    return std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string Quoted(std::u16string_view name) { return "<" + rzxml::Utf16ToUtf8(name) + ">"; }

// The name of the start or end tag whose "<" (or "</") ends at index.
std::u16string_view NameAt(std::u16string_view text, std::size_t index) {
    while (index < text.size() && IsSpace(text[index])) ++index;
    std::size_t end = index;
    while (end < text.size() && !IsNameDelimiter(text[end])) ++end;
    return text.substr(index, end - index);
}

// What the text holds at its end when every end tag matched: the lexical
// walk below follows the parser's rules for skipping markup, keeping the
// start positions of the elements still open.
struct EndState {
    std::string reason;  // set when a construct runs to the end of the text
    std::vector<std::size_t> open;  // "<" of each open element, outermost first
    bool sawElement = false;
};

// Scans a start tag from its "<"; returns the index of its ">" or npos,
// with reason set.
std::size_t ScanStartTag(std::u16string_view text, std::size_t lt, bool* selfClosing, std::string* reason) {
    std::size_t i = lt + 1;
    while (i < text.size() && IsSpace(text[i])) ++i;
    while (i < text.size() && !IsNameDelimiter(text[i])) ++i;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (IsAttributeStart(c)) {
            const std::size_t nameStart = i;
            while (i < text.size() && !IsNameDelimiter(text[i])) ++i;
            while (i < text.size() && text[i] != u'\'' && text[i] != u'"') ++i;
            const std::u16string_view name = NameAt(text, nameStart);
            if (i >= text.size()) {
                *reason = "attribute " + rzxml::Utf16ToUtf8(name) + " (at " + Where(text, nameStart) +
                          ") has no quoted value";
                return npos;
            }
            const std::size_t close = text.find(text[i], i + 1);
            if (close == npos) {
                *reason = "unterminated value of attribute " + rzxml::Utf16ToUtf8(name) + " (opened at " +
                          Where(text, i) + ")";
                return npos;
            }
            i = close + 1;
            continue;
        }
        if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'>') {
            *selfClosing = true;
            return i + 1;
        }
        if (c == u'>') {
            *selfClosing = false;
            return i;
        }
        ++i;
    }
    *reason = "unterminated start tag " + Quoted(NameAt(text, lt + 1)) + " (opened at " + Where(text, lt) + ")";
    return npos;
}

EndState ScanToEnd(std::u16string_view text) {
    EndState state;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'<') {
            ++i;
            continue;
        }
        const std::u16string_view rest = text.substr(i);
        if (rest.substr(0, 2) == u"<?") {
            const std::size_t end = text.find(u'>', i);
            if (end == npos) {
                state.reason = "unterminated processing instruction (opened at " + Where(text, i) + ")";
                return state;
            }
            i = end + 1;
        } else if (rest.substr(0, 8) == u"<![CDATA") {
            const std::size_t end = text.find(u"]]>", i + 9);
            if (end == npos) {
                state.reason = "unterminated CDATA section (opened at " + Where(text, i) + ")";
                return state;
            }
            i = end + 3;
            if (state.open.empty()) return state;  // a CDATA section as the whole document
        } else if (rest.substr(0, 2) == u"<!") {
            std::size_t depth = 1;
            std::size_t j = i + 1;
            for (; j < text.size() && depth > 0; ++j) {
                if (text[j] == u'<') ++depth;
                if (text[j] == u'>') --depth;
            }
            if (depth > 0) {
                const char* what = rest.substr(0, 4) == u"<!--" ? "comment" : "declaration";
                state.reason = std::string("unterminated ") + what + " (opened at " + Where(text, i) + ")";
                return state;
            }
            i = j;
        } else if (rest.substr(0, 2) == u"</") {
            const std::size_t end = text.find(u'>', i);
            if (end == npos) {
                state.reason = "unterminated end tag (at " + Where(text, i) + ")";
                return state;
            }
            if (!state.open.empty()) state.open.pop_back();
            i = end + 1;
            if (state.open.empty()) return state;
        } else {
            bool selfClosing = false;
            const std::size_t end = ScanStartTag(text, i, &selfClosing, &state.reason);
            if (end == npos) return state;
            state.sawElement = true;
            if (!selfClosing) state.open.push_back(i);
            i = end + 1;
            if (state.open.empty()) return state;
        }
    }
    return state;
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
    const std::size_t at = failure.position;
    if (at < text.size() && text.substr(at, 2) == u"</") {
        // The parser stops on an end tag only when it refuses it.
        const std::u16string_view found = NameAt(text, at + 2);
        const std::size_t after = at + 2 + found.size();
        if (IsSpace(text[at + 2 < text.size() ? at + 2 : at]) || after >= text.size() || text[after] != u'>') {
            failure.reason = "an end tag is </name> with no white space or anything else";
            return failure;
        }
        const EndState before = ScanToEnd(text.substr(0, at));
        if (before.open.empty()) {
            failure.reason = "end tag " + Quoted(found).insert(1, "/") + " has no start tag";
        } else if (NameAt(text, before.open.back() + 1) == found) {
            failure.explained = false;  // the end tag closes what is open
        } else {
            const std::size_t lt = before.open.back();
            failure.reason = "end tag " + Quoted(found).insert(1, "/") + " does not match " +
                             Quoted(NameAt(text, lt + 1)) + " (opened at " + Where(text, lt) + ")";
        }
        return failure;
    }
    const EndState end = ScanToEnd(text);
    if (!end.reason.empty()) {
        failure.reason = end.reason;
    } else if (!end.open.empty()) {
        const std::size_t lt = end.open.back();
        failure.reason = "unclosed element " + Quoted(NameAt(text, lt + 1)) + " (opened at " + Where(text, lt) + ")";
    } else if (!end.sawElement) {
        failure.reason = "no element was found";
    } else {
        failure.explained = false;  // every construct is complete
    }
    return failure;
}

}  // namespace rzxml_tool
