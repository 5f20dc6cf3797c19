// The public chat room with its moderation, reports, and the leaderboards.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Game.h"

namespace devserver {

class Social {
  public:
    explicit Social(Context& ctx) : ctx_(ctx) {}
    void Register(Hub& hub);
    // The four "LeaderboardsData" boards, then "LeaderBoardReward".
    void SendLeaderboards(Peer& p);
    Json Board(const std::string& name, int64_t user);
    // The same board as message text, built from kept text for the rows shared by all.
    std::string BoardText(const std::string& name, int64_t user);
    // Counts this week's boards from the stored results once, at start.
    void PrepareBoards();
    // Start of the competition week (Saturday 00:00, server time).
    static int64_t WeekStart(int64_t nowMs);

  private:
    void Chat(Peer& p, std::string_view payload);
    void Moderate(Peer& p, std::string_view payload, bool ban);
    void Report(Peer& p, std::string_view payload);
    Json ChatJson(const ChatRow& row, bool toModerator) const;
    Json BoardRowJson(const BoardRow& r, int position, bool own) const;
    Json BoardHead(const std::string& name, int64_t user, int64_t start);
    struct KeptText {
        std::vector<BoardRow> rows;
        std::string text;  // the rows' text, each after a comma, closed by "]}"
    };
    std::unordered_map<std::string, KeptText> boardTexts_;
    Context& ctx_;
    struct Bucket {
        double tokens = 0;
        int64_t at = 0;
    };
    // Per account, so that more connections do not buy a faster chat.
    std::unordered_map<int64_t, Bucket> buckets_;
};

}  // namespace devserver
