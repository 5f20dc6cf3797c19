// Cuts the received byte stream into "Name:payload" messages at every "<eof>".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

class FrameReader {
  public:
    static constexpr std::string_view kEof = "<eof>";
    // The server protects itself: a message longer than this without a terminator
    // ends the connection.
    static constexpr size_t kMaxMessage = 64 * 1024;

    // Appends received bytes (0x00 bytes are dropped, like the client does) and moves
    // every complete, non-empty message to `out`. Returns false once the pending text
    // has grown past kMaxMessage without a terminator; the reader is then unusable.
    bool Feed(std::string_view bytes, std::vector<std::string>& out);
    size_t Pending() const { return pending_.size(); }

  private:
    std::string pending_;
    size_t scanned_ = 0;  // bytes of pending_ already known to hold no terminator start
    bool overflow_ = false;
};

// Splits a message at its first colon; nullopt-like empty name when there is none.
struct Message {
    std::string_view name;
    std::string_view payload;
    bool valid = false;
};
Message SplitMessage(std::string_view message);

std::string Frame(std::string_view name, std::string_view payload);

}  // namespace devserver
