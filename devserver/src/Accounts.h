// Sign-in by device or token, the menu's data requests, phone sign-up and sign-in,
// nickname changes, feedback and the review click.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game.h"

namespace devserver {

// Checks a nickname by the server's rules; gives the trimmed name or nullopt.
std::optional<std::string> CleanNickname(std::string_view text, const Rules& rules);
// "09xxxxxxxxx" from what the player typed (Persian digits, spaces, +98 allowed).
std::optional<std::string> NormalisePhone(std::string_view text);

class Accounts {
  public:
    explicit Accounts(Context& ctx) : ctx_(ctx) {}
    void Register(Hub& hub);
    // Runs after the start-up replies, before "LeaderBoardReward" ends them.
    std::function<void(Peer&)> afterSignIn;

  private:
    std::optional<int64_t> Authenticate(Peer& p, std::string_view payload);
    // The connection caps at sign-in (Quotas::AdmitSignIn); a refusal is told and logged.
    bool Admit(Peer& p, int64_t user);
    void SignIn(Peer& p, std::string_view payload);
    void ReSignIn(Peer& p, std::string_view payload);
    void SignUp(Peer& p, std::string_view payload);
    void ConfirmSignUp(Peer& p, std::string_view payload);
    void RequestPhoneSignIn(Peer& p, std::string_view payload);
    void ConfirmSignIn(Peer& p, std::string_view payload);
    void EditNickName(Peer& p, std::string_view payload);
    void SendFeedback(Peer& p, std::string_view payload);
    // Checks a typed code against a pending one; false with the reason told to the peer.
    bool CheckCode(Peer& p, std::optional<Peer::Code>& pending, std::string_view payload);
    std::string NewToken(int64_t user);
    // False (and the player told) when a cap on code requests refuses it.
    bool SendCode(Peer& p, Peer::Code& code, const char* purpose);
    Context& ctx_;
};

}  // namespace devserver
