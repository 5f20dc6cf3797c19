#include "net/MessageFramer.h"

#include <algorithm>
#include <cstring>

namespace TcpClientKit {

void MessageFramer::Reset() {
    decoder.Reset();
    std::string().swap(pending);
    std::string().swap(scratch);
    std::vector<std::size_t>().swap(terminators);
    searchFrom = 0;
    overflowed = false;
}

bool MessageFramer::Feed(const char* data, std::size_t size, std::vector<std::string>& out) {
    if (overflowed) return false;
    if (size == 0) return true;
    if (std::memchr(data, 0, size) != nullptr) {
        scratch.clear();
        for (std::size_t i = 0; i < size; ++i)
            if (data[i] != 0) scratch.push_back(data[i]);
        decoder.Decode(scratch, pending);
    } else {
        decoder.Decode({data, size}, pending);
    }

    // Look for terminators only in text not searched before.
    terminators.clear();
    for (;;) {
        const std::size_t at = std::string_view(pending).find(Eof, searchFrom);
        if (at == std::string_view::npos) break;
        terminators.push_back(at);
        searchFrom = at + Eof.size();
    }
    if (pending.size() >= Eof.size())
        searchFrom = std::max(searchFrom, pending.size() - (Eof.size() - 1));

    if (!terminators.empty()) {
        // Everything up to the last terminator is delivered now; only the tail after it,
        // which came with this read, stays.
        std::size_t shift = 0;  // bytes of `pending` already handed over
        std::size_t start = 0;
        std::size_t first = 0;
        bool reserved = false;
        if (terminators[0] > 4096) {
            // A large first message: hand over the buffer instead of copying it. When the
            // read ends inside the next message, that one may be as large: room for it.
            shift = terminators[0] + Eof.size();
            std::string rest;
            if (terminators.size() == 1) {
                rest.reserve(std::min(shift, MaxPending));
                reserved = true;
            }
            rest.append(pending, shift, std::string::npos);
            pending.resize(terminators[0]);
            out.push_back(std::move(pending));
            pending = std::move(rest);
            first = 1;
        }
        const std::string_view text(pending);
        for (std::size_t i = first; i < terminators.size(); ++i) {
            const std::size_t end = terminators[i] - shift;
            if (end > start) out.emplace_back(text.substr(start, end - start));
            start = end + Eof.size();
        }
        pending.erase(0, start);
        searchFrom = searchFrom - shift - start;
        // A buffer grown for a large message is given back once messages are small again.
        if (!reserved && pending.capacity() > (std::size_t{1} << 16) &&
            pending.size() < pending.capacity() / 16)
            pending.shrink_to_fit();
    }
    if (pending.size() > MaxPending) {
        overflowed = true;
        std::string().swap(pending);
        return false;
    }
    return true;
}

}  // namespace TcpClientKit
