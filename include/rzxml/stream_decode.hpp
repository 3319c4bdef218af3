// rzxml/stream_decode.hpp: a document's bytes that arrive in pieces of any
// size (a file read a buffer at a time, a pipe) to the UTF-16 text the
// library reads, as DecodeDocument decodes them whole: the encoding told
// once by the first bytes, the same refusals with the same words, byte
// offset, line and column. Each piece goes through the whole document's
// own steps (decode.hpp, utf16_decode.hpp), UTF-8 through its fast loop;
// only a sequence cut between pieces is put together on its own. A stream
// is refused once its text outgrows the limit, without the text's room
// growing far past it.
#ifndef RZXML_STREAM_DECODE_HPP
#define RZXML_STREAM_DECODE_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "decode.hpp"
#include "declaration.hpp"
#include "encoding.hpp"
#include "result.hpp"
#include "transcode.hpp"
#include "utf16_decode.hpp"

namespace rzxml {
namespace detail {

class StreamDecoder {
public:
    // Decodes into *text, which it empties first.
    explicit StreamDecoder(std::u16string* text, std::size_t maxUnits = kMaxTextUnits)
        : text_(text), maxUnits_(maxUnits) {
        text_->clear();
    }

    // False once the bytes so far are refused; failure() says why.
    bool Feed(std::string_view bytes) {
        if (state_ == State::Failed) return false;
        if (state_ == State::Sniffing) {
            head_.append(bytes);
            return !HeadTellsEncoding(head_, false) || Sniff(false);
        }
        return DecodeHeld() && Decode(bytes, false);
    }

    // After the last bytes: false when they end in the middle of a
    // sequence, or when there were too few to tell the encoding by.
    bool Finish() {
        if (state_ == State::Failed) return false;
        if (state_ == State::Sniffing) return Sniff(true);
        return DecodeHeld() && Decode({}, true);
    }

    // Whether the first bytes have told the encoding; form() is it then.
    bool EncodingKnown() const { return told_; }
    const DocumentForm& form() const { return form_; }
    // The refusal, as DecodeDocument gives it: a refusal of the whole
    // document by its first bytes is at byte 0, line 1, column 1; one of
    // a text too large has no offset and no place.
    const Result& failure() const { return failure_; }

private:
    enum class State { Sniffing, Decoding, Failed };

    // The longest UTF-8 sequence: a failure fewer bytes than this before a
    // piece's end may be a sequence the next piece completes.
    static constexpr std::size_t kLongestSequence = 4;
    // Units a piece may add past the limit: a sequence cut off before it
    // and the pair it completes.
    static constexpr std::size_t kPastLimit = 4;

    bool Sniff(bool last) {
        const std::string start = std::move(head_);
        head_.clear();
        const std::string_view bytes = start;
        if (!SniffEncoding(bytes, &form_, &failure_)) return Stop();
        told_ = true;
        state_ = State::Decoding;
        consumed_ = form_.skip;
        utf16_ = Utf16Decoder(form_.encoding == Encoding::Utf16BE, form_.skip);
        if (last) return Decode(bytes.substr(form_.skip), true);
        // Decoded with the next bytes, so that the reader may first
        // measure the document by its encoding.
        held_.assign(bytes.substr(form_.skip));
        return true;
    }

    bool DecodeHeld() {
        if (held_.empty()) return true;
        const std::string held = std::move(held_);
        held_.clear();
        return Decode(held, false);
    }

    bool Stop() {
        state_ = State::Failed;
        return false;
    }

    // Places a refusal in all the text decoded before it.
    bool StopPlaced() {
        Place(&failure_, Locate(*text_, text_->size()));
        return Stop();
    }

    // Room for needed units. The room doubles, as a string's would, but
    // never beyond the limit and what one piece may add past it; a
    // string's own reserve doubles at least, so the room is made exactly.
    void Grow(std::size_t needed) {
        const std::size_t room = text_->capacity();
        if (needed <= room) return;
        std::size_t target = room < maxUnits_ / 2 ? 2 * room : maxUnits_ + kPastLimit;
        if (target < needed) target = needed;
        std::u16string grown;
        grown.reserve(target);
        grown.assign(*text_);
        text_->swap(grown);
    }

    // Decodes in pieces that cannot take the text more than a few units
    // past the limit, so that a stream is refused once it outgrows it.
    bool Decode(std::string_view bytes, bool last) {
        const bool utf16 = IsUtf16(form_.encoding);
        for (;;) {
            const std::size_t room = maxUnits_ + 1 - text_->size();
            const std::string_view piece = bytes.substr(0, utf16 ? 2 * room : room);
            bytes.remove_prefix(piece.size());
            const bool end = last && bytes.empty();
            const bool ok = utf16                              ? DecodeUtf16(piece, end)
                            : form_.encoding == Encoding::Utf8 ? DecodeUtf8(piece, end)
                                                               : DecodeSingleByte(piece);
            if (!ok) return false;
            if (text_->size() > maxUnits_) {
                FailTooLarge(&failure_, maxUnits_);
                return Stop();
            }
            if (bytes.empty()) return true;
        }
    }

    bool DecodeUtf16(std::string_view bytes, bool last) {
        Grow(text_->size() + (bytes.size() + 1) / 2 + 1);
        return utf16_.Decode(bytes, last, text_, &failure_) || Stop();
    }

    bool DecodeUtf8(std::string_view bytes, bool last) {
        if (!cut_.empty() && !CompleteCutSequence(&bytes, last)) return false;
        const std::size_t size = bytes.size();
        const std::size_t old = text_->size();
        Grow(old + size);
        text_->resize(old + size);  // at most a unit for each byte
        std::size_t units = 0;
        // No limit here: Decode has cut the piece to the room left.
        if (DecodeUtf8Body(reinterpret_cast<const unsigned char*>(bytes.data()), size, consumed_,
                           std::string_view::npos, &(*text_)[old], &units, &failure_)) {
            text_->resize(old + units);
            consumed_ += size;
            return true;
        }
        text_->resize(old + units);
        const std::size_t at = failure_.offset - consumed_;
        if (last || failure_.status != Status::BadEncoding || size - at >= kLongestSequence) return StopPlaced();
        // A sequence the piece may cut off: put together with the next.
        failure_ = Result();
        cut_.assign(bytes.substr(at));
        consumed_ += at;
        return true;
    }

    // The sequence the last piece cut off, with as many of the next bytes
    // as the longest sequence may take; moves *bytes past those it took.
    bool CompleteCutSequence(std::string_view* bytes, bool last) {
        const std::size_t before = cut_.size();
        cut_.append(bytes->substr(0, kLongestSequence - before));
        char16_t units[2];
        std::size_t count = 0;
        const std::size_t taken =
            DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(cut_.data()), 0, cut_.size(), units, &count);
        if (taken == 0) {
            if (!last && cut_.size() < kLongestSequence) {
                bytes->remove_prefix(bytes->size());  // all of them went into cut_
                return true;
            }
            FailAt(&failure_, Status::BadEncoding, kInvalidUtf8Words, consumed_);
            return StopPlaced();
        }
        Grow(text_->size() + count);
        text_->append(units, count);
        bytes->remove_prefix(taken - before);
        consumed_ += taken;
        cut_.clear();
        return true;
    }

    // A byte to a unit, by the library's own table of the encoding.
    bool DecodeSingleByte(std::string_view bytes) {
        const std::size_t old = text_->size();
        Grow(old + bytes.size());
        text_->resize(old + bytes.size());
        if (DecodeSingleByteBody(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), consumed_,
                                 form_.encoding, std::string_view::npos, &(*text_)[old], &failure_)) {
            consumed_ += bytes.size();
            return true;
        }
        text_->resize(old + (failure_.offset - consumed_));
        return StopPlaced();
    }

    std::u16string* text_;
    std::size_t maxUnits_;
    State state_ = State::Sniffing;
    bool told_ = false;
    DocumentForm form_;
    Utf16Decoder utf16_{false, 0};
    std::string head_;          // the first bytes, while they do not yet tell the encoding
    std::string held_;          // the first bytes after the encoding was told, not yet decoded
    std::string cut_;           // UTF-8: the start of a sequence cut off between pieces
    std::size_t consumed_ = 0;  // UTF-8 and single-byte: the offset of the next byte to decode
    Result failure_;
};

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_STREAM_DECODE_HPP
