/*
 * Cuts a received byte stream into messages and builds outgoing ones in the same layout. Feed
 * keeps the unfinished tail in pending_ between calls, and scanned_ marks how far it was searched,
 * so a long message arriving in small pieces is not searched from its start each time. After an
 * overflow, later calls to Feed return false at once.
 */
#include "Framing.h"

namespace devserver {

bool FrameReader::Feed(std::string_view bytes, std::vector<std::string>& out) {
    if (overflow_) return false;
    for (char c : bytes)
        if (c != '\0') pending_ += c;
    size_t start = 0;
    for (;;) {
        size_t from = std::max(start, scanned_);
        size_t pos = pending_.find(kEof, from);
        if (pos == std::string::npos) {
            // A terminator may begin in the last four bytes; look at them again next time.
            scanned_ = pending_.size() > kEof.size() - 1 ? pending_.size() - (kEof.size() - 1) : 0;
            break;
        }
        if (pos - start > kMaxMessage) {
            overflow_ = true;
            pending_.clear();
            return false;
        }
        if (pos > start) out.emplace_back(pending_, start, pos - start);
        start = pos + kEof.size();
        scanned_ = start;
    }
    if (start > 0) {
        pending_.erase(0, start);
        // Moves the mark along with the erased text. For "A:1<eof>B:" start is 8 and scanned_ is
        // 6, which lies in the erased part, so it becomes 0.
        scanned_ = scanned_ >= start ? scanned_ - start : 0;
    }
    if (pending_.size() > kMaxMessage) {
        overflow_ = true;
        pending_.clear();
        return false;
    }
    return true;
}

Message SplitMessage(std::string_view message) {
    size_t colon = message.find(':');
    // An empty name is invalid too; later colons stay in the payload.
    if (colon == std::string_view::npos || colon == 0) return {};
    return {message.substr(0, colon), message.substr(colon + 1), true};
}

std::string Frame(std::string_view name, std::string_view payload) {
    std::string out;
    out.reserve(name.size() + payload.size() + 1 + FrameReader::kEof.size());
    out += name;
    out += ':';
    out += payload;
    out += FrameReader::kEof;
    return out;
}

}  // namespace devserver
