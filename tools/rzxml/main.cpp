// rzxml: outline, select, format and check XML documents with librzxml,
// loaded at run time.
#include <cstdio>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "load_library.h"

namespace {

// A raw string, so the backslashes reach the user as typed. It is the footer of select's help and
// has to agree with what CheckSelectArguments accepts.
constexpr const char* kConditionHelp = R"(Conditions (--where, --refine):
  attrib.NAME                      has an attribute NAME
  attrib.NAME.value OP 'VALUE'     has an attribute NAME whose value passes
  body.text OP 'VALUE'             the body text passes (--where only)
OP is one of = > < >= <= <>. Values compare as strings. With =, a VALUE
holding * matches by wildcard (ab* = begins with ab). NAME may hold *
(attrib.i* = some attribute name begins with i). A backslash makes the next
character literal (\* \\). --sort KEY orders by attribute KEY; "KEY DESC"
(one blank, DESC in capitals) orders downwards.)";

std::string VersionText() {
    std::string interfaceVersion;
    // The cast keeps one byte per unit, which is right only while the interface version is plain
    // ASCII.
    for (const char16_t* c = RZXML_INTERFACE_VERSION; *c != 0; ++c) interfaceVersion += static_cast<char>(*c);
    return "rzxml " RZXML_TOOL_VERSION " (interface " + interfaceVersion + ")";
}

// A flag that is only given or not. CLI11 picks add_flag's overload for a
// description by its type; from C++20 on a char array is also "constructible
// from an integer" (aggregate initialization with parentheses), so a literal
// matches the counting overload too. The description goes in as a string.
CLI::Option* AddPresenceFlag(CLI::App& command, const std::string& name, const std::string& description) {
    // The explicit const std::string argument selects the overload that binds no variable. Callers
    // therefore keep the returned option and ask its count() after parsing.
    return command.add_flag<const std::string>(name, description);
}

// Must match the add_subcommand names in Run: a command missing here is refused by
// FirstArgumentProblem before CLI11 sees it.
constexpr const char* kCommands[] = {"outline", "select", "format", "check"};

// What is wrong with a first argument that is no command and none of the
// options that stand alone; nothing when it is fine. CLI11 would only ask
// for a command.
std::string FirstArgumentProblem(const std::string& first) {
    for (const char* command : kCommands) {
        if (first == command) return {};
    }
    // Options that work without a command. Another one added to the app itself has to be listed
    // here too, or it is reported as unknown when it comes first.
    if (first == "-h" || first == "--help" || first == "--version") return {};
    // The empty test guards first[0]; an empty argument is reported as an unknown command.
    const char* what = !first.empty() && first[0] == '-' ? "option" : "command";
    return std::string("unknown ") + what + " \"" + first + "\"; the commands are outline, select, format and check";
}

// --indent N: a number of blanks, 0 to 64.
std::string CheckIndent(std::string& value) {
    const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) return value + " is not a number; give N from 0 to 64";
    // The length test comes first, so stoi sees at most two digits and cannot overflow: 100 is
    // refused by its length, 65 by its value.
    if (value.size() > 2 || std::stoi(value) > 64) return value + " is more than 64; give N from 0 to 64";
    return {};
}

// --encoding NAME: one the library writes.
std::string CheckEncoding(std::string& value) {
    // As CLI11 validators do, this answers with an empty string to accept and with the error text
    // to refuse. The value itself is left unchanged, and Run parses the name again when it needs
    // the encoding.
    if (rzxml::ParseEncodingName(value)) return {};
    return value +
           " is not an encoding rzxml writes; give UTF-8, UTF-16 (UTF-16LE), UTF-16BE, US-ASCII, ISO-8859-1 or "
           "windows-1252";
}

// --threads N: 1 to 1024.
std::string CheckThreads(std::string& value) {
    const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) return value + " is not a number; give N from 1 to 1024";
    // At most four digits reach stoi, so it cannot throw for range. 0 is refused because Reading
    // uses it for "not given", which leaves the choice to the machine.
    if (value.size() > 4 || std::stoi(value) > 1024 || std::stoi(value) < 1) {
        return value + " is out of range; give N from 1 to 1024";
    }
    return {};
}

// args: the program's name, then its arguments, as UTF-8.
int Run(std::vector<std::string> args) {
    // With the program's name alone there is nothing to examine; require_subcommand below makes
    // CLI11 report the missing command.
    if (args.size() > 1) {
        const std::string problem = FirstArgumentProblem(args[1]);
        if (!problem.empty()) {
            std::fprintf(stderr, "rzxml: %s\nRun with --help for more information.\n", problem.c_str());
            return rzxml_tool::kUsageOrInput;
        }
    }
    CLI::App app{"Outline, select, format and check XML documents with librzxml.", "rzxml"};
    app.set_version_flag("--version", VersionText(), "Print the tool's and the interface's version");
    app.require_subcommand(1);
    // Options are spelt the same everywhere; on Windows a path may start with /.
    app.allow_windows_style_options(false);
    app.footer(
        "FILE may be - for standard input. Input: UTF-8 (with or without BOM), UTF-16LE/BE with BOM.\n"
        "Exit status: 0 success, 1 nothing selected or malformed document, 2 usage or input error,\n"
        "3 check --strict in a build without Expat (it cannot check strictly).\n"
        "RZXML_LIBRARY names the library file to load instead of the one next to the tool.");

    // Shared by outline, format and check: one command runs per call, so only one of them fills
    // it. select keeps its file in its own options.
    std::string file;
    auto* outline = app.add_subcommand(
        "outline",
        "Print the outline: one line per element, its depth (the root is 1) directly followed by its tag "
        "name, as in \"1shop\"");
    outline->add_option("FILE", file, "The document")->required();

    rzxml_tool::SelectOptions select;
    auto* selectCommand = app.add_subcommand("select", "Print the elements whose tag name matches PATTERN");
    selectCommand->add_option("FILE", select.file, "The document")->required();
    selectCommand->add_option("PATTERN", select.pattern, "Tag-name pattern (* wildcard, \\ escape)")->required();
    selectCommand->add_flag("-r,--recursive", select.recursive,
                            "Look at all descendants, not only the root's children");
    selectCommand->add_option("-w,--where", select.where, "Condition each selected element must satisfy");
    selectCommand->add_option("-s,--sort", select.sortKey, "Order by this attribute (\"NAME DESC\": downwards)");
    // A vector option would by default take several values in a row. One value per --refine keeps
    // the arguments after it for other options, and TakeAll gathers the repeats: --refine A
    // --refine B gives {A, B}, applied in that order.
    selectCommand->add_option("--refine", select.refines, "Narrow the result by an attribute condition (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    auto* count = AddPresenceFlag(*selectCommand, "--count", "Print only the number of matches");
    auto* attr = selectCommand->add_option("--attr", select.attribute, "Print this attribute's value of each match");
    auto* outlineFlag = AddPresenceFlag(*selectCommand, "--outline", "Print the outline of each match");
    // Together with the next line this covers all three pairs of --count, --attr and --outline, so
    // at most one output choice survives parsing.
    count->excludes(attr)->excludes(outlineFlag);
    attr->excludes(outlineFlag);
    selectCommand->footer(kConditionHelp);

    bool utf16 = false;
    auto* format = app.add_subcommand("format", "Read the document and write it back as the library writes it");
    format->add_option("FILE", file, "The document")->required();
    auto* utf16Flag = format->add_flag("--utf16", utf16, "Write UTF-16LE with a byte order mark instead of UTF-8");
    // The default also stands when --utf16 is given; the flag is looked at first when the encoding
    // is chosen below.
    std::string encodingName = "UTF-8";
    format
        ->add_option("--encoding", encodingName,
                     "Write in this encoding: UTF-8, UTF-16 (LE, with a byte order mark), UTF-16BE, US-ASCII, "
                     "ISO-8859-1 or windows-1252 (after a declaration); a character it lacks becomes &#xHH;")
        ->option_text("NAME")
        ->check(CLI::Validator(CheckEncoding, "NAME", "Encoding"))
        ->excludes(utf16Flag);
    // Empty means no indenting at all, which differs from 0: that still puts each element on its
    // own line, without blanks.
    std::optional<std::size_t> indent;
    format->add_option("--indent", indent, "Put each element on a line of its own, N blanks (0 to 64) per level")
        ->option_text("N")
        ->check(CLI::Validator(CheckIndent, "0 to 64", "Indent"));

    bool strict = false;
    auto* check = app.add_subcommand(
        "check",
        "Parse only; report where and why a malformed document fails, and warn where the library reads it "
        "differently from XML 1.0");
    check->add_option("FILE", file, "The document")->required();
    check->add_flag("--strict", strict, "Also require well-formed XML 1.0 (read by Expat)");
    auto* allNotes =
        AddPresenceFlag(*check, "--all", "Print every warning, one line each, instead of one line per kind");
    auto* quiet = AddPresenceFlag(*check, "--quiet", "Print no warnings: only the exit status and errors tell");
    allNotes->excludes(quiet);

    // One variable bound to all four commands; its 0 stays when --threads is absent.
    rzxml_tool::Reading reading;
    for (CLI::App* command : {outline, selectCommand, format, check}) {
        command
            ->add_option("--threads", reading.threads,
                         "Read the document on N threads (default: the machine's cores for a long document); "
                         "the output is the same")
            ->option_text("N")
            ->check(CLI::Validator(CheckThreads, "1 to 1024", "Threads"));
    }

    // The pointers lead into the strings of args, so args must neither change nor go away before
    // parse returns.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for --help and --version as well; exit prints what is due and returns 0 for
        // those. Its other codes are folded into the documented status 2.
        const int code = app.exit(error);
        return code == 0 ? rzxml_tool::kSuccess : rzxml_tool::kUsageOrInput;
    }
    // Without any of the three options the output stays at its default, Markup. The exclusions
    // above make the order of these tests irrelevant.
    if (count->count() > 0) select.output = rzxml_tool::SelectOutput::Count;
    if (attr->count() > 0) select.output = rzxml_tool::SelectOutput::Attribute;
    if (outlineFlag->count() > 0) select.output = rzxml_tool::SelectOutput::Outline;

    // Usage errors come before the library is even looked for.
    if (selectCommand->parsed() && !rzxml_tool::CheckSelectArguments(select)) return rzxml_tool::kUsageOrInput;

    std::string message;
    std::optional<rzxml::Library> library = rzxml_tool::LoadLibrary(&message);
    if (!library) {
        std::fprintf(stderr, "rzxml: %s\n", message.c_str());
        return rzxml_tool::kUsageOrInput;
    }
    // Exactly one command was parsed, so once the first three are ruled out, the end of the
    // function is check.
    if (outline->parsed()) return rzxml_tool::RunOutline(*library, file, reading);
    if (selectCommand->parsed()) return rzxml_tool::RunSelect(*library, select, reading);
    if (format->parsed()) {
        const rzxml::Encoding encoding =
            utf16 ? rzxml::Encoding::Utf16LE : rzxml::ParseEncodingName(encodingName).value_or(rzxml::Encoding::Utf8);
        return rzxml_tool::RunFormat(*library, file, encoding, indent, reading);
    }
    // By default one line per kind of warning; --all and --quiet cannot both be given.
    rzxml_tool::NotesOutput notes = rzxml_tool::NotesOutput::Grouped;
    if (allNotes->count() > 0) notes = rzxml_tool::NotesOutput::All;
    if (quiet->count() > 0) notes = rzxml_tool::NotesOutput::Quiet;
    return rzxml_tool::RunCheck(*library, file, strict, notes, reading);
}

}  // namespace

namespace {

int RunCatchingOutOfMemory(std::vector<std::string> args) {
    // The library reports running out of memory through its results; the
    // tool's own strings and buffers report it by throwing.
    try {
        // RunSelect and the other commands run inside this call, so a throw from reading,
        // formatting or encoding ends as status 2 with a message, not as an abort.
        return Run(std::move(args));
    } catch (const std::bad_alloc&) {
        std::fputs("rzxml: out of memory\n", stderr);
        return rzxml_tool::kUsageOrInput;
    }
}

}  // namespace

#if defined(_WIN32)
// On Windows the command line arrives as UTF-16 and goes on as UTF-8, file
// names with it; the standard streams carry bytes as they are, line ends
// included, as on Linux.
int wmain(int argc, wchar_t** argv) {
    // In text mode the C runtime would write each 0A byte as 0D 0A, which shifts every later unit
    // of UTF-16 output by a byte, and would take a 1A byte in the input for its end. This has to
    // come before the first read or write.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> args;
    try {
        // wchar_t is 16 bits on Windows, so each argument can be read as UTF-16. The conversion
        // allocates before RunCatchingOutOfMemory is entered, hence the separate try.
        for (int i = 0; i < argc; ++i) args.push_back(rzxml::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    } catch (const std::bad_alloc&) {
        std::fputs("rzxml: out of memory\n", stderr);
        return rzxml_tool::kUsageOrInput;
    }
    return RunCatchingOutOfMemory(std::move(args));
}
#else
// The arguments are copied unconverted and taken as UTF-8; for select, CheckSelectArguments
// refuses a pattern, condition, sort key or attribute name that is not.
int main(int argc, char** argv) { return RunCatchingOutOfMemory(std::vector<std::string>(argv, argv + argc)); }
#endif
