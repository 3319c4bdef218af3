// rzxml/result.hpp: how every call of the C++ layer that can fail says why.
//
// A call that can fail answers a Result, or a type built on it (ParseResult,
// SyntaxCheck), or fills one through a Result* argument that may be null.
// The host learns three things once:
//   - status: what happened (Status::Ok, or a name for the failure);
//   - offset: where, in what the call was given (the byte of a byte string
//     or file, the unit of a UTF-16 text); kNoOffset when no place applies;
//   - line and column of that place for people (from 1; 0 when no place
//     applies), lines ending at each line feed, columns in characters;
//   - Description(): plain words for a person, without a file's name.
// A Result tests true when the call succeeded.
#ifndef RZXML_RESULT_HPP
#define RZXML_RESULT_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace rzxml {

enum class Status {
    Ok,
    Malformed,        // the parser refused the text; the place is where it stopped
    BadEncoding,      // bytes not in the encoding told, or an encoding not read; the place is the first bad byte
    HoldsNul,         // a NUL character, which the library's strings cannot hold
    TooLarge,         // more than the library's 32-bit positions reach
    BadCondition,     // a condition Select or Refine would refuse or misread
    BadPattern,       // a tag pattern that can match no tag name
    InvalidArgument,  // a null element or list, an empty name, a name or value holding a NUL
    NoMemory,         // memory ran out
    ReadError,        // a file or stream could not be opened or read
    WriteError,       // a file could not be created or written
    LibraryError,     // a shared object could not be opened or lacks an export
    // Read errors were called so before writes had a status of their own.
    FileError [[deprecated("use ReadError (or WriteError)")]] = ReadError,
};

// The former name of Status, when only parsing and loading reported one.
using ParseStatus = Status;

// A short name of the status, such as "bad encoding", for logs.
inline const char* StatusName(Status status) {
    switch (status) {
        case Status::Ok: return "ok";
        case Status::Malformed: return "malformed";
        case Status::BadEncoding: return "bad encoding";
        case Status::HoldsNul: return "holds NUL";
        case Status::TooLarge: return "too large";
        case Status::BadCondition: return "bad condition";
        case Status::BadPattern: return "bad pattern";
        case Status::InvalidArgument: return "invalid argument";
        case Status::NoMemory: return "no memory";
        case Status::ReadError: return "read error";
        case Status::WriteError: return "write error";
        case Status::LibraryError: return "library error";
    }
    return "unknown";
}

// No place applies to the failure (or there is none).
constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

// A place in a text for people: line and column from 1.
struct LineColumn {
    std::size_t line = 1;
    std::size_t column = 1;  // in characters: a surrogate pair is one
};

// Line and column of the unit at index (a position the parser reported);
// an index at or past the end gives the place just after the last character.
// Lines end at each line feed.
inline LineColumn Locate(std::u16string_view text, std::size_t index) {
    LineColumn at;
    if (index > text.size()) index = text.size();
    for (std::size_t i = 0; i < index; ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            ++at.line;
            at.column = 1;
        } else if (!(c >= 0xDC00 && c <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)) {
            ++at.column;
        }
    }
    return at;
}

struct Result {
    Status status = Status::Ok;
    std::size_t offset = kNoOffset;
    std::string description;  // empty on success
    // The place of offset for people; 0 when no place applies.
    std::size_t line = 0;
    std::size_t column = 0;

    explicit operator bool() const { return status == Status::Ok; }
    const char* Description() const { return description.c_str(); }
};

// The former name of the record of a failed read, decode or write.
using DocumentError [[deprecated("use rzxml::Result (description and offset)")]] = Result;

namespace detail {
// Fills *result (when given) with a failure and answers false, so that a
// call can end with `return detail::Fail(...)`.
inline bool Fail(Result* result, Status status, std::string description, std::size_t offset = kNoOffset) {
    if (result != nullptr) {
        result->status = status;
        result->description = std::move(description);
        result->offset = offset;
        result->line = 0;
        result->column = 0;
    }
    return false;
}

// Gives a failure its line and column; answers false as Fail does.
inline bool Place(Result* result, LineColumn at) {
    if (result != nullptr) {
        result->line = at.line;
        result->column = at.column;
    }
    return false;
}

// The same, the description ending in "at byte offset N".
inline bool FailAt(Result* result, Status status, const char* what, std::size_t byteOffset) {
    return Fail(result, status, std::string(what) + " at byte offset " + std::to_string(byteOffset), byteOffset);
}

// The same with the place of that byte.
inline bool FailAt(Result* result, Status status, const char* what, std::size_t byteOffset, LineColumn at) {
    FailAt(result, status, what, byteOffset);
    return Place(result, at);
}
}  // namespace detail

}  // namespace rzxml

#endif  // RZXML_RESULT_HPP
