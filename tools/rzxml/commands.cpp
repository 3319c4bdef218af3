#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unistd.h>

#include "document_input.h"
#include "rzxml/syntax.hpp"
#include "reading_notes.h"
#include "strict_check.h"

namespace rzxml_tool {

namespace {

using rzxml::LineColumn;
using rzxml::Locate;

struct Document {
    std::u16string text;
    rzxml::ElementPtr root;
};

std::string DisplayName(const std::string& file) { return file == "-" ? "<stdin>" : file; }

void Complain(const std::string& message) { std::fprintf(stderr, "rzxml: %s\n", message.c_str()); }

// Writes bytes to standard output; false (with a message) when that fails.
bool Emit(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        Complain("cannot write the output");
        return false;
    }
    return true;
}

// Reads, decodes and parses file. On failure prints why, sets *exitCode
// and returns nothing. warnAfterRoot: say so when content follows the root.
std::optional<Document> LoadDocument(const rzxml::Library& library, const std::string& file, Reading reading,
                                     int* exitCode, bool warnAfterRoot = true) {
    const std::string name = DisplayName(file);
    Document document;
    InputFailure refused;
    if (!ReadDocument(file, &document.text, &refused)) {
        if (refused.where) {
            std::fprintf(stderr, "rzxml: %s:%zu:%zu: %s\n", name.c_str(), refused.where->line, refused.where->column,
                         refused.message.c_str());
        } else {
            Complain(name + ": " + refused.message);
        }
        *exitCode = kUsageOrInput;
        return std::nullopt;
    }
    rzxml::ParallelOptions parallel;
    parallel.threads = reading.threads == 0 ? rzxml::MachineThreads() : reading.threads;
    if (reading.threads != 0) parallel.threshold = 0;  // asked for: whatever the length
    rzxml::ParseResult parsed = library.ParseTerminated(document.text.c_str(), document.text.size(), parallel);
    switch (parsed.status) {
        case rzxml::Status::Ok: break;
        case rzxml::Status::Malformed:
            std::fprintf(stderr, "%s:%zu:%zu: %s\n", name.c_str(), parsed.line, parsed.column, parsed.Description());
            *exitCode = kNothingOrMalformed;
            return std::nullopt;
        default:  // refused while reading and decoding, or memory running out (in the parse too)
            Complain(name + ": out of memory");
            *exitCode = kUsageOrInput;
            return std::nullopt;
    }
    if (warnAfterRoot && parsed.HasContentAfterRoot()) {
        std::fprintf(stderr, "%s:%zu:%zu: warning: content after the root element is ignored\n", name.c_str(),
                     parsed.location.line, parsed.location.column);
    }
    document.root = std::move(parsed.root);
    return document;
}

// The attribute a sort key orders by, or nothing when the key is
// malformed. The library takes any text: a key ending in " DESC" sorts
// downwards by the name before it, any other by the whole text. A blank is
// never part of an attribute name, so a key that still holds one once
// " DESC" is off ("id desc", "k ASC", "k  DESC") would sort by an attribute
// no element has.
std::optional<std::string> SortAttribute(std::string_view key) {
    key = key.substr(0, rzxml::syntax::SortAttributeLength(key.data(), key.size()));
    if (key.empty()) return std::nullopt;
    for (char c : key) {
        if (rzxml::syntax::IsWhiteSpace(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return std::string(key);
}

// Prints a syntax problem of a condition or pattern with a caret under the
// unit at offset.
void ReportSyntax(const char* what, const std::string& text, std::size_t offset, const std::string& reason) {
    const std::u16string wide = rzxml::Utf8ToUtf16(text);
    const LineColumn at = Locate(wide, offset);
    std::fprintf(stderr, "rzxml select: malformed %s: %s\n  %s\n  %*s^\n", what, reason.c_str(), text.c_str(),
                 static_cast<int>(at.column - 1), "");
}

// A condition's problem by the library's rules, and beyond them what the
// library would silently take in a way the user cannot have meant: text
// that reads as no condition, a value test without its attribute, a blank
// in an attribute name, and text after the closing apostrophe, which the
// library ignores.
bool CheckConditionArgument(const std::string& text, rzxml::ConditionUse use) {
    const std::u16string condition = rzxml::Utf8ToUtf16(text);
    const rzxml::SyntaxCheck check = rzxml::CheckCondition(condition, use);
    if (use == rzxml::ConditionUse::Refine && check.form != rzxml::ConditionForm::Attribute) {
        ReportSyntax("condition", text, 0, "--refine takes only attribute conditions (attrib.NAME...)");
        return false;
    }
    if (!check.ok) {
        ReportSyntax("condition", text, check.offset, check.reason);
        return false;
    }
    switch (check.form) {
        case rzxml::ConditionForm::None:
            if (condition.rfind(rzxml::syntax::kAttributeKeyword, 0) == 0) {
                ReportSyntax("condition", text, condition.size(), "the attribute name is missing");
            } else {
                ReportSyntax("condition", text, 0,
                             "not a condition; write attrib.NAME, attrib.NAME.value OP 'VALUE' or body.text OP "
                             "'VALUE'");
            }
            return false;
        case rzxml::ConditionForm::Value:
            ReportSyntax("condition", text, 0, "a value test needs its attribute: attrib.NAME.value OP 'VALUE'");
            return false;
        case rzxml::ConditionForm::Attribute: {
            const std::size_t nameStart = rzxml::syntax::kAttributeKeywordLength;
            const std::size_t nameEnd = std::min(condition.find(u'.', nameStart), condition.size());
            for (std::size_t i = nameStart; i < nameEnd; ++i) {
                if (rzxml::syntax::IsWhiteSpace(condition[i])) {
                    ReportSyntax("condition", text, i,
                                 "an attribute name holds no white space; give one condition (--refine adds more)");
                    return false;
                }
            }
            break;
        }
        case rzxml::ConditionForm::BodyText: break;
    }
    if (check.end < condition.size()) {
        ReportSyntax("condition", text, check.end,
                     "the condition ends before this text, which would be ignored; give one condition "
                     "(--refine adds more)");
        return false;
    }
    return true;
}

// A select's arguments as the library takes them.
struct SelectQuery {
    explicit SelectQuery(const SelectOptions& options)
        : pattern(rzxml::Utf8ToUtf16(options.pattern)),
          where(rzxml::Utf8ToUtf16(options.where.value_or(""))),
          sortKey(rzxml::Utf8ToUtf16(options.sortKey.value_or(""))),
          recursive(options.recursive) {
        for (const std::string& refine : options.refines) refines.push_back(rzxml::Utf8ToUtf16(refine));
    }
    const WideChar* Where() const { return where.empty() ? nullptr : where.c_str(); }
    const WideChar* Sort() const { return sortKey.empty() ? nullptr : sortKey.c_str(); }

    std::u16string pattern;
    std::u16string where;
    std::u16string sortKey;
    std::vector<std::u16string> refines;
    bool recursive;
};

// The elements of a list the library filled, as handles.
rzxml::ListHandles<rzxml::Element> Matches(RZXMLListElement* list) { return rzxml::ListHandles<rzxml::Element>(list); }

// The selection from root; null when memory runs out. A walk that a child
// without a tag name cut short is reported, with *exitCode set.
rzxml::ListPtr SelectMatches(const rzxml::Library& library, RZXMLElement* root, const SelectQuery& query,
                             int* exitCode) {
    rzxml::ListPtr list = library.NewList();
    if (!list) return list;
    if (list->Select(query.pattern.c_str(), root, query.recursive, query.Where(), query.Sort())) return list;
    // Select also answers false when its last addition was deep down or
    // nothing matched; only a direct child without a tag name cuts the
    // walk short, and that the tool can see for itself.
    for (rzxml::Element child : rzxml::Element(root).children()) {
        if (child && child.get()->GetTagName() == nullptr) {
            Complain("select: a child of the root element has no tag name, so the selection stopped there; " +
                     std::to_string(list->GetCount()) + " found before it");
            *exitCode = kNothingOrMalformed;
            break;
        }
    }
    return list;
}

// Each --refine in turn narrows the list into a new one; null when memory
// runs out.
rzxml::ListPtr ApplyRefinements(const rzxml::Library& library, rzxml::ListPtr list, const SelectQuery& query) {
    for (const std::u16string& condition : query.refines) {
        rzxml::ListPtr narrowed = library.NewList();
        if (!narrowed) return narrowed;
        narrowed->Refine(list.get(), condition.c_str(), query.Sort());
        list = std::move(narrowed);
    }
    return list;
}

// A sort by an attribute that no match has leaves document order, which
// the user may take for sorted.
void NoteSortWithoutKey(RZXMLListElement* list, const SelectOptions& options) {
    if (!options.sortKey || list->GetCount() == 0) return;
    const std::string name = SortAttribute(*options.sortKey).value_or("");
    // The library's own lookup, as the sort reads its key: an attribute
    // without a value gives no key.
    const std::u16string wideName = rzxml::Utf8ToUtf16(name);
    for (rzxml::Element match : Matches(list)) {
        if (match.get()->GetAttributeValueByName(wideName.c_str()) != nullptr) return;
    }
    Complain("select: no match has the attribute " + name + ", so the sort leaves document order");
}

// The output lines for the matches; nothing when a match's markup is too
// long to write.
std::optional<std::u16string> FormatMatches(RZXMLListElement* list, const SelectOptions& options) {
    std::u16string text;
    switch (options.output) {
        case SelectOutput::Count: return rzxml::Utf8ToUtf16(std::to_string(list->GetCount()) + "\n");
        case SelectOutput::Attribute: {
            const rzxml::StringArg attribute(options.attribute);
            for (rzxml::Element match : Matches(list)) {
                text += match.attribute(attribute).value_utf16();
                text += u'\n';
            }
            break;
        }
        case SelectOutput::Outline:
            for (rzxml::Element match : Matches(list)) text += rzxml::Utf8ToUtf16(match.outline());
            break;
        case SelectOutput::Markup: {
            rzxml::SaveOptions libraryText;
            libraryText.exact = true;
            for (rzxml::Element match : Matches(list)) {
                std::optional<std::u16string> markup = match.ToTextUtf16(libraryText);
                if (!markup) return std::nullopt;
                text += *markup;
                text += u'\n';
            }
            break;
        }
    }
    return text;
}

}  // namespace

bool CheckSelectArguments(const SelectOptions& options) {
    std::vector<std::string> texts = {options.pattern, options.where.value_or(""), options.sortKey.value_or(""),
                                      options.attribute};
    texts.insert(texts.end(), options.refines.begin(), options.refines.end());
    std::u16string wide;
    std::size_t offset = 0;
    for (const std::string& text : texts) {
        if (!rzxml::Utf8ToUtf16(text, &wide, &offset)) {
            Complain("select: an argument is not valid UTF-8 at byte offset " + std::to_string(offset));
            return false;
        }
    }
    if (options.sortKey && !SortAttribute(*options.sortKey)) {
        Complain("select: malformed sort key \"" + *options.sortKey +
                 "\": write KEY (ascending) or \"KEY DESC\" (descending), KEY an attribute name");
        return false;
    }
    const rzxml::SyntaxCheck pattern = rzxml::CheckPattern(rzxml::Utf8ToUtf16(options.pattern));
    if (!pattern.ok) {
        ReportSyntax("pattern", options.pattern, pattern.offset, pattern.reason);
        return false;
    }
    if (options.where && !options.where->empty() &&
        !CheckConditionArgument(*options.where, rzxml::ConditionUse::Select)) {
        return false;
    }
    for (const std::string& refine : options.refines) {
        if (!CheckConditionArgument(refine, rzxml::ConditionUse::Refine)) return false;
    }
    return true;
}

int RunOutline(const rzxml::Library& library, const std::string& file, Reading reading) {
    int exitCode = kSuccess;
    std::optional<Document> document = LoadDocument(library, file, reading, &exitCode);
    if (!document) return exitCode;
    return Emit(rzxml::Element(document->root.get()).outline()) ? kSuccess : kUsageOrInput;
}

int RunFormat(const rzxml::Library& library, const std::string& file, rzxml::Encoding encoding,
              std::optional<std::size_t> indent, Reading reading) {
    int exitCode = kSuccess;
    std::optional<Document> document = LoadDocument(library, file, reading, &exitCode);
    if (!document) return exitCode;
    std::u16string().swap(document->text);
    rzxml::SaveOptions options;
    options.indent = indent;
    options.encoding = encoding;
    // Only a declaration tells a reader a single-byte encoding.
    options.declaration = rzxml::detail::IsSingleByte(encoding);
    options.exact = true;  // the library's text, as format shows it (check warns where it reads back otherwise)
    rzxml::Result error;
    std::optional<std::u16string> text = rzxml::Element(document->root.get()).ToTextUtf16(options, &error);
    if (!text) {
        Complain(DisplayName(file) + (error.status == rzxml::Status::NoMemory
                                          ? ": out of memory"
                                          : ": the document's text is too large to write"));
        return kUsageOrInput;
    }
    text->push_back(u'\n');
    std::string out;
    if (rzxml::detail::IsUtf16(encoding)) out.append(rzxml::ByteOrderMark(encoding));
    rzxml::detail::MarkupEncoder encoder(encoding);
    if (!encoder.Append(*text, &out, &error)) {
        Complain(DisplayName(file) + ": " + error.description);
        return kUsageOrInput;
    }
    return Emit(out) ? kSuccess : kUsageOrInput;
}

int RunCheck(const rzxml::Library& library, const std::string& file, bool strict, NotesOutput notes, Reading reading) {
    int exitCode = kSuccess;
    std::optional<Document> document = LoadDocument(library, file, reading, &exitCode, notes != NotesOutput::Quiet);
    if (!document) return exitCode;
    const std::string name = DisplayName(file);
    if (notes != NotesOutput::Quiet) PrintReadingNotes(name, rzxml::FindReadingNotes(document->text), notes);
    if (!strict) return kSuccess;
    document->root.reset();
    const StrictVerdict verdict = CheckWellFormed(document->text);
    if (!verdict.checked) {
        Complain(name + ": cannot check --strict: this build of the tool has no Expat");
        return kStrictUnavailable;
    }
    if (verdict.outOfMemory) {
        Complain(name + ": out of memory");
        return kUsageOrInput;
    }
    if (!verdict.wellFormed) {
        std::fprintf(stderr, "%s:%zu:%zu: not well-formed XML 1.0 (Expat): %s\n", name.c_str(), verdict.line,
                     verdict.column, verdict.reason.c_str());
        return kNothingOrMalformed;
    }
    return kSuccess;
}

int RunSelect(const rzxml::Library& library, const SelectOptions& options, Reading reading) {
    if (!CheckSelectArguments(options)) return kUsageOrInput;
    int exitCode = kSuccess;
    std::optional<Document> document = LoadDocument(library, options.file, reading, &exitCode);
    if (!document) return exitCode;
    std::u16string().swap(document->text);
    return SelectFrom(library, document->root.get(), options);
}

int SelectFrom(const rzxml::Library& library, RZXMLElement* root, const SelectOptions& options) {
    const SelectQuery query(options);
    int exitCode = kSuccess;
    rzxml::ListPtr list = SelectMatches(library, root, query, &exitCode);
    if (list) list = ApplyRefinements(library, std::move(list), query);
    if (!list) {
        Complain("out of memory");
        return kUsageOrInput;
    }
    NoteSortWithoutKey(list.get(), options);
    std::optional<std::u16string> text = FormatMatches(list.get(), options);
    if (!text) {
        Complain("a selected element's text is too large to write");
        return kUsageOrInput;
    }
    std::string out;
    rzxml::AppendEncoded(*text, rzxml::Encoding::Utf8, &out);
    if (!Emit(out)) return kUsageOrInput;
    if (exitCode != kSuccess) return exitCode;
    return list->GetCount() > 0 ? kSuccess : kNothingOrMalformed;
}

}  // namespace rzxml_tool
