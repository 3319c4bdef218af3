#include "document_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rzxml_tool {

namespace {

std::string TooLargeBySize(unsigned long long size) {
    return "the document is too large: " + std::to_string(size) + " bytes cannot fit 32-bit positions";
}

// The length of a UTF-8 sequence after its lead byte and the least code
// point it may carry; false for a byte that leads none.
bool Utf8Lead(unsigned char lead, std::size_t* extra, char32_t* least) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        *extra = 1, *least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        *extra = 2, *least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        *extra = 3, *least = 0x10000;
    } else {
        return false;
    }
    return true;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// The code point of a whole sequence whose continuation bytes were
// checked; 0 for an overlong form, a surrogate or one past U+10FFFF.
char32_t Utf8Code(const unsigned char* sequence, std::size_t extra, char32_t least) {
    char32_t code = sequence[0] & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) code = (code << 6) | (sequence[k] & 0x3Fu);
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return code;
}

char16_t* Put(char16_t* out, char32_t code) {
    if (code < 0x10000) {
        *out++ = static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
    return out;
}

}  // namespace

std::size_t DocumentDecoder::FewestUnits(std::size_t total) const {
    const std::size_t body = total < markLength_ ? 0 : total - markLength_;
    if (rzxml::detail::IsUtf16(form_)) return body / 2;
    if (rzxml::detail::IsSingleByte(form_)) return body;
    return (body + 2) / 3;  // three bytes to a unit at best
}

std::size_t DocumentDecoder::MostUnits(std::size_t total) const {
    if (form_ != rzxml::Encoding::Utf8) return FewestUnits(total);
    return total < markLength_ ? 0 : total - markLength_;
}

bool DocumentDecoder::Fail(std::string message, bool located) {
    state_ = State::Failed;
    failure_.message = std::move(message);
    if (located) failure_.where = rzxml::Locate(*text_, text_->size());
    return false;
}

bool DocumentDecoder::FailAt(const char* what, std::size_t byteOffset) {
    failure_.byteOffset = byteOffset;
    return Fail(std::string(what) + " at byte offset " + std::to_string(byteOffset), true);
}

bool DocumentDecoder::TooLarge() { return Fail(rzxml::detail::TooLargeWords(maxUnits_), false); }

bool DocumentDecoder::Feed(std::string_view bytes) {
    if (state_ == State::Failed) return false;
    if (state_ == State::Sniffing) {
        pending_.append(bytes);
        return !rzxml::detail::HeadTellsEncoding(pending_, false) || Sniff(false);
    }
    return DecodeHeld() && Decode(bytes, false);
}

bool DocumentDecoder::DecodeHeld() {
    if (held_.empty()) return true;
    const std::string held = std::move(held_);
    held_.clear();
    return Decode(held, false);
}

bool DocumentDecoder::Finish() {
    if (state_ == State::Failed) return false;
    if (state_ == State::Sniffing) return Sniff(true);
    return DecodeHeld() && Decode({}, true);
}

// The encoding by the first bytes, as rzxml::DecodeDocument tells it. A
// refusal of the whole document (UTF-32, UTF-16 without a byte order mark)
// is at byte 0 and printed without a place; one of a declared name has the
// name's place.
bool DocumentDecoder::Sniff(bool last) {
    const std::string start = std::move(pending_);
    pending_.clear();
    const std::string_view bytes = start;
    rzxml::detail::DocumentForm form;
    rzxml::Result refused;
    if (!rzxml::detail::SniffEncoding(bytes, &form, &refused)) {
        state_ = State::Failed;
        failure_.message = refused.description;
        failure_.byteOffset = refused.offset;
        if (refused.offset != 0) failure_.where = rzxml::LineColumn{refused.line, refused.column};
        return false;
    }
    form_ = form.encoding;
    markLength_ = form.skip;
    state_ = State::Decoding;
    consumed_ = markLength_;
    if (last) return Decode(bytes.substr(markLength_), true);
    // Decoded with the next bytes, so that the reader may first measure
    // the document by its encoding.
    held_.assign(bytes.substr(markLength_));
    return true;
}

// Units a piece may add past the limit: a sequence cut off before it and
// the pair it completes.
constexpr std::size_t kPastLimit = 4;

// Room for needed units. The room doubles, as a string's would, but never
// beyond the limit and what one piece may add past it; a string's own
// reserve doubles at least, so the room is made exactly.
void DocumentDecoder::Grow(std::size_t needed) {
    const std::size_t room = text_->capacity();
    if (needed <= room) return;
    std::size_t target = room < maxUnits_ / 2 ? 2 * room : maxUnits_ + kPastLimit;
    if (target < needed) target = needed;
    std::u16string grown;
    grown.reserve(target);
    grown.assign(*text_);
    text_->swap(grown);
}

// Decodes in pieces that cannot take the text more than a few units past
// the limit, so that a stream is refused once it outgrows it.
bool DocumentDecoder::Decode(std::string_view bytes, bool last) {
    for (;;) {
        const std::size_t room = maxUnits_ + 1 - text_->size();
        const bool utf16 = rzxml::detail::IsUtf16(form_);
        const std::size_t take = utf16 ? 2 * room : room;
        const std::string_view piece = bytes.substr(0, take);
        bytes.remove_prefix(piece.size());
        const bool end = last && bytes.empty();
        const bool ok = utf16                            ? DecodeUtf16(piece, end)
                        : form_ == rzxml::Encoding::Utf8 ? DecodeUtf8(piece, end)
                                                         : DecodeSingleByte(piece);
        if (!ok) return false;
        if (text_->size() > maxUnits_) return TooLarge();
        if (bytes.empty()) return true;
    }
}

bool DocumentDecoder::DecodeUtf8(std::string_view bytes, bool last) {
    std::size_t extra = 0;
    char32_t least = 0;
    // First the sequence the last piece cut off.
    if (!pending_.empty()) {
        Utf8Lead(static_cast<unsigned char>(pending_[0]), &extra, &least);
        while (pending_.size() < extra + 1 && !bytes.empty()) {
            if (!IsContinuation(static_cast<unsigned char>(bytes[0])))
                return FailAt(rzxml::detail::kInvalidUtf8Words, consumed_);
            pending_.push_back(bytes[0]);
            bytes.remove_prefix(1);
        }
        if (pending_.size() < extra + 1) return last ? FailAt(rzxml::detail::kInvalidUtf8Words, consumed_) : true;
        const char32_t code = Utf8Code(reinterpret_cast<const unsigned char*>(pending_.data()), extra, least);
        if (code == 0) return FailAt(rzxml::detail::kInvalidUtf8Words, consumed_);
        char16_t pair[2];
        text_->append(pair, Put(pair, code));
        consumed_ += pending_.size();
        pending_.clear();
    }
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const std::size_t old = text_->size();
    Grow(old + size);
    text_->resize(old + size);  // at most a unit for each byte
    char16_t* const begin = &(*text_)[0];
    char16_t* out = begin + old;
    std::size_t i = 0;
    auto fail = [&](const char* what) {
        text_->resize(static_cast<std::size_t>(out - begin));
        return FailAt(what, consumed_ + i);
    };
    while (i < size) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            if (lead == 0) return fail(rzxml::detail::kNulWords);
            *out++ = lead;
            ++i;
            continue;
        }
        if (!Utf8Lead(lead, &extra, &least)) return fail(rzxml::detail::kInvalidUtf8Words);
        const std::size_t available = size - i - 1 < extra ? size - i - 1 : extra;
        for (std::size_t k = 1; k <= available; ++k) {
            if (!IsContinuation(in[i + k])) return fail(rzxml::detail::kInvalidUtf8Words);
        }
        if (available < extra) {
            if (last) return fail(rzxml::detail::kInvalidUtf8Words);
            pending_.assign(bytes.substr(i));
            break;
        }
        const char32_t code = Utf8Code(in + i, extra, least);
        if (code == 0) return fail(rzxml::detail::kInvalidUtf8Words);
        out = Put(out, code);
        i += extra + 1;
    }
    text_->resize(static_cast<std::size_t>(out - begin));
    consumed_ += i;
    return true;
}

bool DocumentDecoder::DecodeUtf16(std::string_view bytes, bool last) {
    const bool big = form_ == rzxml::Encoding::Utf16BE;
    auto take = [&](unsigned char first, unsigned char second, std::size_t offset) {
        const auto unit = static_cast<char16_t>(big ? first << 8 | second : second << 8 | first);
        if (highHalf_ != 0) {
            if (unit < 0xDC00 || unit > 0xDFFF) {
                return FailAt(rzxml::detail::kLoneHighSurrogateWords, highHalfOffset_);
            }
            text_->push_back(highHalf_);
            text_->push_back(unit);
            highHalf_ = 0;
            return true;
        }
        if (unit == 0) return FailAt(rzxml::detail::kNulWords, offset);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highHalf_ = unit;
            highHalfOffset_ = offset;
            return true;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return FailAt(rzxml::detail::kLoneLowSurrogateWords, offset);
        }
        text_->push_back(unit);
        return true;
    };
    if (!pending_.empty() && !bytes.empty()) {
        if (!take(static_cast<unsigned char>(pending_[0]), static_cast<unsigned char>(bytes[0]), consumed_)) {
            return false;
        }
        pending_.clear();
        bytes.remove_prefix(1);
        consumed_ += 2;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    Grow(text_->size() + bytes.size() / 2 + 1);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        if (!take(in[i], in[i + 1], consumed_ + i)) return false;
    }
    if (i < bytes.size()) pending_.assign(1, bytes[i]);
    consumed_ += i;
    if (!last) return true;
    if (!pending_.empty()) return FailAt(rzxml::detail::kTruncatedUtf16Words, consumed_);
    if (highHalf_ != 0) return FailAt(rzxml::detail::kLoneHighSurrogateWords, highHalfOffset_);
    return true;
}

// A byte to a unit, by the library's own table of the encoding.
bool DocumentDecoder::DecodeSingleByte(std::string_view bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const char* invalid = rzxml::detail::InvalidByteWords(form_);
    Grow(text_->size() + bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char16_t unit = rzxml::detail::SingleByteUnit(form_, in[i]);
        if (unit == 0) return FailAt(in[i] == 0 ? rzxml::detail::kNulWords : invalid, consumed_ + i);
        text_->push_back(unit);
    }
    consumed_ += bytes.size();
    return true;
}

bool ReadDocument(const std::string& path, std::u16string* text, InputFailure* failure) {
    const bool standardInput = path == "-";
    // By the path's UTF-16 name and in binary mode on Windows (platform.hpp).
    const int fd = standardInput ? STDIN_FILENO : rzxml::detail::OpenForReading(path.c_str());
    auto fail = [&](std::string message) {
        *failure = InputFailure();
        failure->message = std::move(message);
        if (!standardInput && fd >= 0) close(fd);
        return false;
    };
    if (fd < 0) return fail(rzxml::detail::OpenFailure(path.c_str()));
    rzxml::detail::FileStatus info{};
    if (rzxml::detail::StatusOf(fd, &info) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return fail("is a directory");
    const bool regular = S_ISREG(info.st_mode);
    const auto size = static_cast<unsigned long long>(info.st_size);
    if (regular && size > rzxml::MaxBytesFor(rzxml::kMaxTextUnits)) return fail(TooLargeBySize(size));

    DocumentDecoder decoder(text);
    auto refused = [&] {
        fail(decoder.failure().message);
        *failure = decoder.failure();
        return false;
    };
    // A regular file is measured against what its encoding needs once its
    // first bytes have told that.
    bool measured = !regular;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, measured ? sizeof buffer : 4);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (!decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(got)))) return refused();
        if (!measured && decoder.EncodingKnown()) {
            measured = true;
            if (decoder.FewestUnits(size) > rzxml::kMaxTextUnits) return fail(TooLargeBySize(size));
            text->reserve(decoder.MostUnits(size));
        }
    }
    if (!decoder.Finish()) return refused();
    if (!standardInput) close(fd);
    return true;
}

}  // namespace rzxml_tool
