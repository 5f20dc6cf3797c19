/*
 * Handles the account messages of a connected client: signing in, binding a phone number,
 * nicknames, feedback and small status queries. Register ties each message name to a handler;
 * those that act on an account are open only to signed-in peers, because they read the peer's
 * userId, which SignIn and ReSignIn set once Authenticate has found the account and Admit has
 * agreed. Phone binding and phone sign-in take two messages: the first leaves a pending code on
 * the peer through SendCode, the second passes CheckCode and uses it up. Refusals are logged, and
 * most are also told to the player. Persistent changes go through the store, and limits on
 * repeated requests through the quotas.
 */
#include "Accounts.h"

#include <vector>

#include "Log.h"
#include "Quotas.h"
#include "Text.h"

namespace devserver {

namespace {
// These limits are compared with size(), so they count bytes, not characters: 4000 bytes of
// feedback hold about 2000 Persian letters, which take two bytes each in UTF-8.
constexpr size_t kMaxDeviceId = 128;
constexpr size_t kMaxToken = 256;
constexpr size_t kMaxFeedback = 4000;
constexpr int kCodeDigits = 5;

// A JSON object from the payload, or nullopt (not JSON, or not an object).
std::optional<nlohmann::json> Object(std::string_view payload) {
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value and a
    // malformed message cannot throw out of a handler.
    auto j = nlohmann::json::parse(payload, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// A text member; absent or null gives "", any other non-text type gives nullopt.
std::optional<std::string> TextField(const nlohmann::json& j, const char* key) {
    // The contains test has to come first: operator[] on a const json object must not be called
    // with a key that is absent.
    if (!j.contains(key) || j[key].is_null()) return std::string();
    if (!j[key].is_string()) return std::nullopt;
    return j[key].get<std::string>();
}
}  // namespace

// Returns the name as it will be stored, trimmed, or nullopt when a rule refuses it. SignUp and
// EditNickName both go through here, so a name is held to the same rules whichever way it is set.
std::optional<std::string> CleanNickname(std::string_view text, const Rules& rules) {
    if (!IsValidUtf8(text)) return std::nullopt;
    std::string_view name = TrimAscii(text);
    size_t n = Utf8Length(name);
    // Both bounds are inclusive and count characters after trimming, so padding with spaces cannot
    // lift a short name over the minimum. The text was checked as UTF-8 first because the count
    // relies on it.
    if (n < size_t(rules.nickMinChars) || n > size_t(rules.nickMaxChars)) return std::nullopt;
    if (name.find('@') != name.npos || name.find('#') != name.npos) return std::nullopt;
    // Names are echoed inside other players' messages; the terminator must never appear.
    if (name.find("<eof>") != name.npos) return std::nullopt;
    if (TextMisleads(name, false)) return std::nullopt;
    return std::string(name);
}

// Reduces the accepted spellings of a mobile number to one form, 11 digits starting with 09.
// Lookups and the stored phone both use that form, so one number cannot pass for two by being
// written differently.
std::optional<std::string> NormalisePhone(std::string_view text) {
    // The limit applies to the raw bytes, before conversion. Persian digits take two bytes each,
    // so a 12-digit number needs 24 and still leaves room for separators.
    if (text.size() > 40 || !IsValidUtf8(text)) return std::nullopt;
    std::string digits;
    std::string ascii = PersianDigitsToAscii(text);
    // Spaces and hyphens are dropped wherever they stand, but a plus sign counts only as the very
    // first byte: a space in front of it makes the number invalid.
    for (size_t i = 0; i < ascii.size(); ++i) {
        char c = ascii[i];
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c == '+' && i == 0)
            continue;
        else if (c != ' ' && c != '-')
            return std::nullopt;
    }
    // Turns the country code into the leading zero: "+98 912 000 0000" gives the digits
    // 989120000000, and dropping the first two and adding 0 gives 09120000000. A number written
    // with 0098 has 14 digits and is refused by the next check.
    if (digits.size() == 12 && digits.rfind("989", 0) == 0) digits = "0" + digits.substr(2);
    if (digits.size() != 11 || digits.rfind("09", 0) != 0) return std::nullopt;
    return digits;
}

// The handlers capture this, so the Accounts object must outlive any call the hub makes to them.
void Accounts::Register(Hub& hub) {
    using A = Hub::Access;
    // Wraps a member function as a hub handler, so the longer handlers can be methods while the
    // short ones stay as lambdas here.
    auto bind = [this](void (Accounts::*f)(Peer&, std::string_view)) {
        return [this, f](Peer& p, std::string_view s) { (this->*f)(p, s); };
    };
    hub.On("SignIn", A::Anyone, bind(&Accounts::SignIn));
    hub.On("ReSignIn", A::Anyone, bind(&Accounts::ReSignIn));
    hub.On("Ping", A::Anyone, [](Peer& p, std::string_view) { p.Send("Pong", ""); });
    // Accepted and ignored: the name is registered, but no reply is sent.
    hub.On("Test", A::Anyone, [](Peer&, std::string_view) {});
    hub.On("ServerTime", A::Anyone, [this](Peer& p, std::string_view) {
        p.Send("ServerTime", std::to_string(TicksFromUnixMs(ctx_.now())));
    });
    hub.On("UserData", A::SignedIn, [this](Peer& p, std::string_view) {
        p.Send("UserData", Dump(ctx_.UserJson(ctx_.Settled(p.userId))));
    });
    hub.On("UpdateUserScoreData", A::SignedIn, [this](Peer& p, std::string_view) {
        p.Send("UpdateUserScoreData", Dump(ctx_.ScoresJson(p.userId)));
        auto user = ctx_.UserJson(ctx_.Settled(p.userId));
        p.Send("UpdateUserScore", std::to_string(user["score"].get<int64_t>()));
    });
    hub.On("GetUserScores", A::SignedIn, [this](Peer& p, std::string_view) {
        p.Send("GetUserScores", Dump(ctx_.ScoresJson(p.userId)));
    });
    hub.On("UpdateValues", A::SignedIn,
           [this](Peer& p, std::string_view) { ctx_.SendValues(p, p.userId); });
    hub.On("MarketStatus", A::Anyone, [this](Peer& p, std::string_view store) {
        std::string lower;
        // Only the first 64 bytes are looked at, which bounds the work for a long payload. The
        // cast matters because tolower is undefined for negative char values.
        for (char c : store.substr(0, 64)) lower += char(std::tolower(uint8_t(c)));
        // A server that cannot take payments does not announce its store as open.
        bool open = ctx_.settings.markets.count(lower) && ctx_.settings.PaymentsAvailable();
        p.Send("MarketStatus", open ? "true" : "false");
    });
    hub.On("GetRemoteConfig", A::Anyone, [this](Peer& p, std::string_view) {
        p.Send("RemoteConfig", Dump(ctx_.settings.remoteConfig));
    });
    hub.On("AdsData", A::Anyone, [this](Peer& p, std::string_view word) {
        // A provider set in the settings wins whatever the client sent. Without one the client's
        // own word is echoed back, but only if it is 1 to 64 letters or digits.
        if (!ctx_.settings.adsProvider.empty()) {
            p.Send("AdsData", ctx_.settings.adsProvider);
            return;
        }
        bool plain = !word.empty() && word.size() <= 64;
        for (char c : word) plain = plain && std::isalnum(uint8_t(c));
        if (plain)
            p.Send("AdsData", word);
        else
            ctx_.LogPeer(p, "AdsData with a malformed provider word ignored");
    });
    hub.On("SignUp", A::SignedIn, bind(&Accounts::SignUp));
    hub.On("ConfirmSignUp", A::SignedIn, bind(&Accounts::ConfirmSignUp));
    hub.On("RequestSignInWithPhoneNumber", A::SignedIn, bind(&Accounts::RequestPhoneSignIn));
    hub.On("ConfirmSignIn", A::SignedIn, bind(&Accounts::ConfirmSignIn));
    hub.On("EditNickName", A::SignedIn, bind(&Accounts::EditNickName));
    hub.On("SendFeedback", A::SignedIn, bind(&Accounts::SendFeedback));
    hub.On("OnReviewClick", A::SignedIn, [this](Peer& p, std::string_view) {
        // LogRefusal decides whether this refusal gets a log line, so a client that keeps clicking
        // does not have to fill the log.
        if (std::string why; !ctx_.quotas->AllowReviewClick(p, ctx_.mono(), why)) {
            if (ctx_.quotas->LogRefusal(p, ctx_.mono()))
                ctx_.LogPeer(p, "review click not stored: " + why + kQuietMinute);
            return;
        }
        ctx_.store.AddReview(p.userId, ctx_.now());
        ctx_.LogPeer(p, "review click stored");
    });
}

// Finds the account a payload stands for, or creates a guest, but leaves p.userId alone: the
// caller sets it after Admit. Each nullopt has already been logged here.
std::optional<int64_t> Accounts::Authenticate(Peer& p, std::string_view payload) {
    auto j = Object(payload);
    if (!j) {
        ctx_.LogPeer(p, "sign-in payload is not a JSON object");
        return std::nullopt;
    }
    auto token = TextField(*j, "T");
    auto imei = TextField(*j, "I");
    auto osImei = TextField(*j, "O");
    if (!token || !imei || !osImei) {
        ctx_.LogPeer(p, "sign-in payload has a member of the wrong type");
        return std::nullopt;
    }
    // A token, when present, decides alone. An unknown one is refused and does not fall through to
    // the guest path, so a client with a stale token is not quietly given another account.
    if (!token->empty()) {
        if (token->size() > kMaxToken) {
            ctx_.LogPeer(p, "sign-in token too long");
            return std::nullopt;
        }
        auto user = ctx_.store.FindByTokenHash(Sha256Hex(*token));
        if (!user) ctx_.LogPeer(p, "sign-in with an unknown token refused");
        return user;
    }
    // One identifier is enough. With both empty there would be nothing to find the same guest by
    // next time.
    if ((imei->empty() && osImei->empty()) || imei->size() > kMaxDeviceId ||
        osImei->size() > kMaxDeviceId || !IsValidUtf8(*imei) || !IsValidUtf8(*osImei)) {
        ctx_.LogPeer(p, "guest sign-in without usable device identifiers refused");
        return std::nullopt;
    }
    // Known guests return before the quota is asked, so AllowGuest is consulted only when a new
    // account would be created.
    if (auto user = ctx_.store.FindGuest(*imei, *osImei)) return user;
    if (!ctx_.quotas->AllowGuest(p, ctx_.mono())) {
        ctx_.LogPeer(p, "new guest account refused: too many from " + ForLog(p.address));
        return std::nullopt;
    }
    int64_t id =
        ctx_.store.CreateGuest(*imei, *osImei, ctx_.settings.Text("defaultNickname"), ctx_.now());
    ctx_.LogPeer(p, "new guest account " + std::to_string(id));
    return id;
}

// Called before p.userId is assigned, so a refused sign-in leaves the connection as whoever it was
// before.
bool Accounts::Admit(Peer& p, int64_t user) {
    std::string why;
    if (ctx_.quotas->AdmitSignIn(ctx_.hub, p, user, why)) return true;
    // No "SignInError": the client would take it for a bad token. The message says why and
    // the sign-in deadline closes the connection.
    ctx_.LogPeer(p, "sign-in of user " + std::to_string(user) + " refused: " + why);
    ctx_.Tell(p, "tooManyFromAddress");
    return false;
}

// A failed authentication is answered with "SignInError"; a refusal by Admit is not, and ends here
// without any "SignIn" reply. On success the client gets its whole starting state in one run of
// messages.
void Accounts::SignIn(Peer& p, std::string_view payload) {
    auto user = Authenticate(p, payload);
    if (!user) {
        p.Send("SignIn", "SignInError");
        return;
    }
    if (!Admit(p, *user)) return;
    p.userId = *user;
    Account a = ctx_.Settled(*user);
    ctx_.LogPeer(p, a.guest ? "signed in as guest" : "signed in with token");
    auto stats = ctx_.store.Stats(*user);  // read once for both replies
    p.Send("SignIn", Dump(ctx_.UserJson(a, stats)));
    p.Send("HintData", ctx_.gameSettingsText);
    p.Send("GetCurrencies", ctx_.catalogueText);
    p.Send("GetUserScores", Dump(ctx_.ScoresJson(stats)));
    std::string count = std::to_string(ctx_.hub.SignedInCount());
    std::string online = ctx_.settings.Text("onlineUsers");
    // Only the first {0} is replaced, with the count in Persian digits: 12 becomes ۱۲. A text
    // without the placeholder is sent unchanged.
    size_t at = online.find("{0}");
    if (at != std::string::npos) online.replace(at, 3, AsciiDigitsToPersian(count));
    p.Send("OnlineUsersCount", online);
    p.Send("UpdateUserId", std::to_string(*user));
    // Optional hook, run last so that whatever it sends follows the replies above. ReSignIn does
    // not call it.
    if (afterSignIn) afterSignIn(p);
}

// Makes the same checks as SignIn and answers under the same "SignIn" name, but sends only the
// user and the current values, without the hints, catalogue, scores and online count.
void Accounts::ReSignIn(Peer& p, std::string_view payload) {
    auto user = Authenticate(p, payload);
    if (!user) {
        p.Send("SignIn", "SignInError");
        return;
    }
    if (!Admit(p, *user)) return;
    p.userId = *user;
    ctx_.LogPeer(p, "signed in again");
    Account a = ctx_.Settled(*user);
    p.Send("SignIn", Dump(ctx_.UserJson(a)));
    p.Send("UpdateValues", Dump(ctx_.ValuesJson(a)));
}

// The return value is the only plain copy, so the caller must send it on. 32 random bytes make 64
// hex characters, well inside kMaxToken, and Authenticate hashes what the client presents in the
// same way.
std::string Accounts::NewToken(int64_t user) {
    std::string token = HexEncode(RandomBytes(32));
    // Only the hash is stored: a copy of the database does not sign anybody in.
    ctx_.store.AddToken(user, Sha256Hex(token), ctx_.now());
    return token;
}

// Expects code.phone to be set and fills in the number, expiry and attempts. On a refusal it
// leaves the code untouched and returns false, and the callers then store nothing, so an earlier
// pending code stays valid.
bool Accounts::SendCode(Peer& p, Peer::Code& code, const char* purpose) {
    std::string why, text;
    if (!ctx_.quotas->AllowCode(p, code.phone, ctx_.rules().codeRequestsPerHour, ctx_.mono(), why,
                                text)) {
        if (ctx_.quotas->LogRefusal(p, ctx_.mono()))
            ctx_.LogPeer(p, std::string(purpose) + " code refused: " + why + kQuietMinute);
        ctx_.Tell(p, text);
        return false;
    }
    code.code = ctx_.RandomCode(kCodeDigits);
    // Measured on ctx_.mono(), the clock CheckCode compares with; the two must stay on the same
    // one.
    code.expires = ctx_.mono() + ctx_.rules().codeTtlMs;
    code.attemptsLeft = ctx_.rules().codeAttempts;
    // No SMS gateway: this one marked line is the only place a code is ever written.
    Log("DEV-SMS (no gateway, development only) " + std::string(purpose) + " code for " +
        code.phone + ": " + std::to_string(code.code));
    ctx_.Popup(p, "codeSent");
    return true;
}

// Only checks the request and leaves a pending code: the account itself does not change until
// ConfirmSignUp.
void Accounts::SignUp(Peer& p, std::string_view payload) {
    auto j = Object(payload);
    auto nick = j ? TextField(*j, "N") : std::nullopt;
    auto phoneText = j ? TextField(*j, "P") : std::nullopt;
    if (!nick || !phoneText) {
        ctx_.LogPeer(p, "SignUp payload malformed");
        return;
    }
    Account a = ctx_.Settled(p.userId);
    if (!a.phone.empty()) {
        ctx_.Tell(p, "alreadyBound");
        return;
    }
    auto phone = NormalisePhone(*phoneText);
    if (!phone) {
        ctx_.LogPeer(p, "SignUp with an invalid phone number refused");
        ctx_.Tell(p, "phoneInvalid");
        return;
    }
    auto name = CleanNickname(*nick, ctx_.rules());
    if (!name) {
        ctx_.LogPeer(p, "SignUp with an invalid nickname refused");
        ctx_.Tell(p, "nickInvalid");
        return;
    }
    // An early answer for the player, not the final check. Somebody else can bind the number while
    // the code is pending, so ConfirmSignUp looks again.
    if (ctx_.store.FindByPhone(*phone)) {
        ctx_.LogPeer(p, "SignUp with a phone number already bound refused");
        ctx_.Tell(p, "phoneTaken");
        return;
    }
    // The zeros are filled by SendCode. The last member ties the code to the account that asked
    // for it.
    Peer::Code code{*phone, *name, 0, 0, 0, p.userId};
    if (SendCode(p, code, "sign-up")) p.signUpCode = code;
}

// Shared by both confirmations. A correct code is left in pending for the caller to copy and
// reset; an expired one, or one out of attempts, is dropped here. A malformed payload costs no
// attempt.
bool Accounts::CheckCode(Peer& p, std::optional<Peer::Code>& pending, std::string_view payload) {
    auto j = Object(payload);
    if (!j || !j->contains("C") || !(*j)["C"].is_number_integer()) {
        ctx_.LogPeer(p, "confirmation payload malformed");
        return false;
    }
    // A connection can sign in as another user while a code is pending; the code then no longer
    // matches and cannot be used for the new account.
    if (!pending || pending->userId != p.userId) {
        ctx_.LogPeer(p, "confirmation without a pending code");
        ctx_.Tell(p, "codeExpired");
        return false;
    }
    if (ctx_.mono() > pending->expires) {
        ctx_.LogPeer(p, "confirmation code expired");
        pending.reset();
        ctx_.Tell(p, "codeExpired");
        return false;
    }
    int64_t typed = (*j)["C"].get<int64_t>();
    if (typed != pending->code) {
        // With three attempts, the first two wrong codes leave 2 and 1 and answer "codeWrong"; the
        // third leaves 0, drops the code and answers "codeExpired", so the player has to request a
        // new one.
        if (--pending->attemptsLeft <= 0) {
            ctx_.LogPeer(p, "confirmation code wrong, no attempts left");
            pending.reset();
            ctx_.Tell(p, "codeExpired");
        } else {
            ctx_.LogPeer(p, "confirmation code wrong");
            ctx_.Tell(p, "codeWrong");
        }
        return false;
    }
    return true;
}

void Accounts::ConfirmSignUp(Peer& p, std::string_view payload) {
    if (!CheckCode(p, p.signUpCode, payload)) return;
    // Copied first because the reset destroys the stored value. Resetting before the update means
    // a code works once, even if the update then fails.
    Peer::Code code = *p.signUpCode;
    p.signUpCode.reset();
    std::string token;
    bool taken = false;
    // Returning false from the callback gives up the change. The phone tests are repeated here,
    // next to the write, and taken lets the player be told of that cause and not of some other
    // failure.
    bool ok = ctx_.store.Update(p.userId, ctx_.now(), "signup", 0, [&](Account& a, Store::Tx&) {
        if (!a.phone.empty() || ctx_.store.FindByPhone(code.phone)) {
            taken = true;
            return false;
        }
        a.phone = code.phone;
        a.nickname = code.nickname;
        a.guest = false;
        // Made only after the tests above have passed, so a refused sign-up creates no token.
        token = NewToken(a.id);
        return true;
    });
    if (!ok) {
        ctx_.LogPeer(p, "sign-up lost: phone bound meanwhile");
        if (taken) ctx_.Tell(p, "phoneTaken");
        return;
    }
    ctx_.quotas->CodeConfirmed(code.phone);
    ctx_.LogPeer(p, "phone sign-up confirmed");
    p.Send("ConfirmSignUp", token);
}

// The payload is the bare phone text, not a JSON object as in SignUp.
void Accounts::RequestPhoneSignIn(Peer& p, std::string_view payload) {
    auto phone = NormalisePhone(payload);
    if (!phone) {
        ctx_.LogPeer(p, "phone sign-in with an invalid number refused");
        ctx_.Tell(p, "phoneInvalid");
        return;
    }
    auto user = ctx_.store.FindByPhone(*phone);
    if (!user) {
        ctx_.LogPeer(p, "phone sign-in for an unknown number refused");
        ctx_.Tell(p, "phoneUnknown");
        return;
    }
    // The userId is that of the account asking now, often a guest, not the owner of the phone,
    // because CheckCode compares it with p.userId. The nickname stays empty since signing in does
    // not change it.
    Peer::Code code{*phone, "", 0, 0, 0, p.userId};
    if (SendCode(p, code, "sign-in")) p.signInCode = code;
}

// Does not switch p.userId: the connection stays on its current account, and the client gets a
// token with which it can sign in to the phone's account.
void Accounts::ConfirmSignIn(Peer& p, std::string_view payload) {
    if (!CheckCode(p, p.signInCode, payload)) return;
    Peer::Code code = *p.signInCode;
    p.signInCode.reset();
    // The pending code holds the phone but not its owner, so the account is looked up again and
    // may be gone by now.
    auto user = ctx_.store.FindByPhone(code.phone);
    if (!user) {
        ctx_.Tell(p, "phoneUnknown");
        return;
    }
    std::string token = NewToken(*user);
    // The account's new device: its bans follow it there.
    ctx_.store.AddDevicesOf(*user, p.userId);
    ctx_.quotas->CodeConfirmed(code.phone);
    ctx_.LogPeer(p, "phone sign-in confirmed for account " + std::to_string(*user));
    // The token goes out first, so the client already has it when "ConfirmSignIn" arrives.
    p.Send("UpdateToken", token);
    p.Send("SignIn", "ConfirmSignIn");
}

void Accounts::EditNickName(Peer& p, std::string_view payload) {
    auto name = CleanNickname(payload, ctx_.rules());
    if (!name) {
        ctx_.LogPeer(p, "EditNickName with an invalid name refused");
        ctx_.Tell(p, "nickInvalid");
        return;
    }
    std::string reply;
    const Rules& r = ctx_.rules();
    ctx_.store.Update(p.userId, ctx_.now(), "nickname", 0, [&](Account& a, Store::Tx&) {
        // Sending the current name again succeeds without a charge or a counted change, even for a
        // player who has reached the limit, because this test comes first.
        if (a.nickname == *name) {
            reply = "Ok";
            return false;
        }
        if (a.nickChanges >= r.maxNickChanges) {
            reply = "ReachMax";
            return false;
        }
        // nickChanges counts the changes already made: with freeNickChanges at 1, the first change
        // costs 0 and the second costs nickChangeCost.
        int cost = a.nickChanges < r.freeNickChanges ? 0 : r.nickChangeCost;
        if (a.coin < cost) {
            reply = "NotEnoughCoins";
            return false;
        }
        // Coins, name and counter change in the same update, so a player is not charged without
        // getting the name.
        a.coin -= cost;
        a.nickname = *name;
        a.nickChanges++;
        reply = "Ok";
        return true;
    });
    ctx_.LogPeer(p, "EditNickName: " + reply);
    p.Send("EditNickName", reply);
    // A paid change lowers the coins, so the client is sent its values again; after a refusal
    // nothing has changed.
    if (reply == "Ok") ctx_.SendValues(p, p.userId);
}

// Nothing is sent back to the client, whether the feedback is stored or refused; the outcome is
// only logged.
void Accounts::SendFeedback(Peer& p, std::string_view payload) {
    auto j = Object(payload);
    auto text = j ? TextField(*j, "T") : std::nullopt;
    auto from = j ? TextField(*j, "F") : std::nullopt;
    // The text must hold more than white space, while the "F" member may be empty or absent. The
    // quota is asked only after this, so a malformed message does not reach it.
    if (!text || !from || TrimAscii(*text).empty() || text->size() > kMaxFeedback ||
        from->size() > 256 || !IsValidUtf8(*text) || !IsValidUtf8(*from)) {
        ctx_.LogPeer(p, "SendFeedback payload malformed or empty");
        return;
    }
    std::string why;
    if (!ctx_.quotas->AllowSubmission(p, ctx_.mono(), why)) {
        ctx_.LogPeer(p, "SendFeedback refused: " + why);
        return;
    }
    ctx_.store.AddFeedback(p.userId, *text, *from, ctx_.now());
    ctx_.LogPeer(p, "feedback stored");
}

}  // namespace devserver
