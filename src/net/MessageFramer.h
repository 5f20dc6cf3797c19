#pragma once
// The receive side of the wire: zero bytes dropped, UTF-8 decoded across read
// boundaries, and the text cut into messages at the terminator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Utf8.h"

namespace TcpClientKit {

class MessageFramer {
  public:
    static constexpr std::string_view Eof = "<eof>";
    // Bound of one unfinished message. The largest reply the server sends is a full chat
    // backlog ("CashedChat": 50 messages of at most 300 characters, Base64, about 50 KB);
    // twenty times that leaves room for a larger catalogue or board and still stops a
    // peer that never sends a terminator long before memory runs out.
    static constexpr std::size_t MaxPending = std::size_t{1} << 20;

    // Feeds one socket read. Every message whose terminator has arrived is appended
    // to `out` in order (empty pieces between terminators are dropped) and only the
    // unfinished tail stays pending. Work is linear in the bytes fed: each byte is
    // searched for the terminator once, as it arrives. Returns false once the
    // unfinished tail is longer than MaxPending; the stream is then unusable.
    bool Feed(const char* data, std::size_t size, std::vector<std::string>& out);
    const std::string& Pending() const { return pending; }
    // Clears the state and gives back the buffers.
    void Reset();

  private:
    engine::Utf8::Stream decoder;
    std::string pending;
    std::string scratch;
    std::vector<std::size_t> terminators;  // positions in `pending`, in order
    std::size_t searchFrom = 0;            // `pending` before this holds no unseen terminator
    bool overflowed = false;
};

}  // namespace TcpClientKit
