// The classic and classic-32 modes: four seats, one round per seat, each round's chooser
// picks one of four letters, seven categories, answers kept per row, shared answers
// halved, "GameComplete" at the end.
#include <algorithm>
#include <optional>

#include "Framing.h"
#include "Game.h"
#include "Log.h"
#include "Text.h"
#include "match/Matches.h"
#include "match/Room.h"
#include "match/Scoring.h"

namespace devserver::match {

namespace {

// Also the number of rounds: Begin gives each seat one turn in order_, and EndRound goes on to
// Complete once round_ reaches this value.
constexpr int kSeats = 4;
constexpr int kOffered = 4;
const char* const kCannotStop =
    "برای تموم کردن دور باید همه‌ی خونه‌ها رو پر کنی.";

// Trims whitespace before parsing. Callers must check for an empty result as well as the range
// before using the number as an index.
std::optional<int64_t> IntPayload(std::string_view payload) {
    return ParseInt(TrimAscii(payload));
}

// Timers and client messages move phase_ along. StartRound picks categories and letters,
// SendChooser opens the choice, Chosen fixes the letter, SendRoundData hands out the sheet and
// later starts the clock, and EndRound scores it and schedules either the next StartRound or
// Complete. Handlers check phase_ first, so a late or early message is logged and changes nothing.
// Bots answer through OnMessage too, and so meet the same checks as clients.
class ClassicRoom : public Room {
  public:
    ClassicRoom(Matches& m, Mode mode, uint64_t id) : Room(m, mode, kSeats, id) {}

    // ValidateAnswer is accepted only in Classic32; in the other mode it falls through to the log
    // line like an unknown name.
    void OnMessage(int seat, std::string_view name, std::string_view payload) override {
        if (name == "UserChooseALetter") return Choose(seat, payload);
        if (name == "UpdateAnswer") return Answer(seat, payload);
        if (name == "UseHint") return Hint(seat);
        if (name == "RequestStop") return Stop(seat);
        if (name == "ValidateAnswer" && GetMode() == Mode::Classic32)
            return Validate(seat, payload);
        Log(seat, std::string(name) + " has no meaning in this mode; ignored");
    }

  protected:
    // Choosing takes a letter, Ready and Answering take answers and hints, and only Answering
    // takes a stop or a validation. The remaining phases are pauses in which the room waits for
    // its own timer.
    enum class Phase { Waiting, Choosing, Chosen, Ready, Answering, Scored, Done };

    void Begin() override {
        SendAll("StartGame", "");
        // Every seat chooses once, from a random first chooser on.
        int first = int(Rng()() % kSeats);
        // Wraps round the table: a first chooser of 2 gives the order 2, 3, 0, 1.
        for (int i = 0; i < kSeats; ++i) order_.push_back((first + i) % kSeats);
        totals_.assign(kSeats, 0);
        Schedule(Rules().timing.startToFirstRoundMs, [this] { StartRound(); });
    }

    // totals_ has no entries until Begin runs, so a score asked for earlier is 0.
    int ScoreSoFar(int seat) const override { return totals_.empty() ? 0 : totals_[size_t(seat)]; }

    // Only work that the leaver still owed is handed over: the letter choice, or the rest of the
    // sheet. In other phases the next SendChooser or "StartTimer" finds the seat already marked as
    // a bot.
    void BotTookOver(int seat) override {
        if (phase_ == Phase::Choosing && seat == chooser_) ScheduleBotChoice();
        // From "GameData" to "StartTimer" the bots are planned with the clock.
        if (phase_ == Phase::Answering) PlanBot(seat);
    }

    // Seven categories (those asked for every letter first) and four letters not yet
    // played that have enough words in each of them.
    void PickRound() {
        const WordBank& bank = matches_.Words();
        std::vector<const Category*> always, others;
        for (const auto& c : bank.Categories()) (c.everyLetter ? always : others).push_back(&c);
        size_t want = size_t(std::max(1, Rules().classicCategories));
        std::vector<char32_t> best;
        std::vector<const Category*> bestCats;
        // Each attempt draws a new random set of categories and keeps the one that leaves the most
        // letters playable. The search ends at the first set with at least four letters; after 64
        // attempts the best set so far is used if it has enough.
        for (int attempt = 0; attempt < 64; ++attempt) {
            std::vector<const Category*> cats(always.begin(),
                                              always.begin() + long(std::min(want, always.size())));
            std::vector<const Category*> pool = others;
            std::shuffle(pool.begin(), pool.end(), Rng());
            // Fills the places the everyLetter categories left. With 7 wanted and 2 of those, the
            // first 5 of the shuffled pool join.
            for (const Category* c : pool)
                if (cats.size() < want) cats.push_back(c);
            std::vector<char32_t> letters;
            for (char32_t l : bank.Offered()) {
                // A letter played in an earlier round of this match is not offered again here.
                if (used_.count(l)) continue;
                bool ok = true;
                for (const Category* c : cats) ok = ok && bank.Askable(*c, l);
                if (ok) letters.push_back(l);
            }
            if (letters.size() > best.size()) {
                best = letters;
                bestCats = cats;
            }
            if (best.size() >= kOffered) break;
        }
        if (best.size() < kOffered) {
            // Only when nearly every letter is used up: fall back to the always-asked
            // categories and any offered letter.
            bestCats.assign(always.begin(), always.end());
            best.clear();
            for (char32_t l : bank.Offered()) {
                bool ok = true;
                for (const Category* c : bestCats) ok = ok && bank.Askable(*c, l);
                if (ok) best.push_back(l);
            }
        }
        // Keep the file order of the categories on the sheet.
        std::vector<const Category*> ordered;
        // Categories are matched by address, which works because the pointers were taken from this
        // same list; iterating by value would match nothing.
        for (const auto& c : bank.Categories())
            if (std::find(bestCats.begin(), bestCats.end(), &c) != bestCats.end())
                ordered.push_back(&c);
        cats_ = ordered;
        // Shuffling before the cut makes the offered letters a random pick rather than the first
        // ones in the bank's order.
        std::shuffle(best.begin(), best.end(), Rng());
        best.resize(std::min<size_t>(best.size(), kOffered));
        offered_ = best;
    }

    // The phase becomes Choosing while chooserAsked_ is still false, so a choice sent before
    // "ChosenUser" has gone out is refused.
    void StartRound() {
        phase_ = Phase::Choosing;
        chooser_ = order_[size_t(round_)];
        PickRound();
        SendAll("ShowPanelSelectLetter", "");
        Schedule(Rules().timing.panelToChooserMs, [this] { SendChooser(); });
    }

    // Opens the choice. The payload is built anew for each person because both the "your turn"
    // flag and the chooser's position depend on who receives it; bots are sent nothing.
    void SendChooser() {
        std::string letters;
        for (char32_t l : offered_) letters += EncodeUtf8(l);
        for (int r = 0; r < kSeats; ++r) {
            if (seats_[size_t(r)].Bot()) continue;
            Json j;
            j["M"] = r == chooser_;
            j["T"] = TimeSpanText(int64_t(Rules().chooseSeconds) * 1000);
            j["S"] = Rel(r, chooser_) + 1;
            j["L"] = letters;
            SendTo(r, "ChosenUser", Dump(j));
        }
        // Must be set before ScheduleBotChoice, which returns without doing anything while it is
        // false.
        chooserAsked_ = true;
        if (seats_[size_t(chooser_)].Bot()) {
            ScheduleBotChoice();
        } else {
            chooseTimer_ = Schedule(int64_t(Rules().chooseSeconds) * 1000, [this] {
                // Cleared before Chosen runs, so that Chosen does not try to cancel the timer that
                // is just firing.
                chooseTimer_ = 0;
                Log(chooser_, "did not choose in time; the server chooses");
                Chosen(int(Rng()() % offered_.size()));
            });
        }
    }

    // Reached from SendChooser when the chooser is a bot and from BotTookOver when a person leaves
    // in mid-choice. In the second case it replaces the person's time limit with the bot's
    // shorter-lived plan to choose.
    void ScheduleBotChoice() {
        if (!chooserAsked_) return;  // SendChooser will do it
        CancelTimer(chooseTimer_);
        const Timing& t = Rules().timing;
        int64_t wait =
            std::uniform_int_distribution<int64_t>(t.botChooseMinMs, t.botChooseMaxMs)(Rng());
        chooseTimer_ = Schedule(wait, [this] {
            chooseTimer_ = 0;
            Chosen(int(Rng()() % offered_.size()));
        });
    }

    void Choose(int seat, std::string_view payload) {
        if (phase_ != Phase::Choosing || !chooserAsked_) {
            Log(seat, "UserChooseALetter out of turn ignored");
            return;
        }
        if (seat != chooser_) {
            Log(seat, "UserChooseALetter from a player who is not choosing ignored");
            return;
        }
        // The payload is a position in offered_, not a letter: with four letters offered, 0 to 3
        // are valid. Chosen indexes without checking, so the range has to be enforced here.
        auto n = IntPayload(payload);
        if (!n || *n < 0 || *n >= int64_t(offered_.size())) {
            Log(seat,
                "UserChooseALetter with a letter out of range (" + ForLog(payload) + ") ignored");
            return;
        }
        Chosen(int(*n));
    }

    // Client choice, time limit and bot choice all end here. The phase check lets the first one
    // win and turns any later one into a no-op.
    void Chosen(int index) {
        if (phase_ != Phase::Choosing) return;
        CancelTimer(chooseTimer_);
        phase_ = Phase::Chosen;
        // Closes the choice until the next round's SendChooser opens it again.
        chooserAsked_ = false;
        letter_ = offered_[size_t(index)];
        used_.insert(letter_);
        // Clients get the index and look it up in the letters string of "ChosenUser", so offered_
        // must keep its order between the two messages.
        SendAll("SelectedLetter", std::to_string(index));
        Schedule(Rules().timing.letterToDataMs, [this] { SendRoundData(); });
    }

    // One word per category that begins with the letter, for the hints; a word without
    // spaces and typed exactly as shown where there is one.
    std::string HintWord(const Category& c) {
        std::vector<const std::string*> plain, all = c.For(letter_);
        for (const std::string* w : all) {
            std::u32string u = DecodeUtf8(*w);
            if (!u.empty() && u.front() == letter_ && Normalise(u) == u) plain.push_back(w);
        }
        // Prefers words that start with the letter and that Normalise leaves unchanged, then any
        // word listed for the letter, and finally the bare letter, so each category gets a hint
        // that is never missing.
        const auto& from = plain.empty() ? all : plain;
        return from.empty() ? EncodeUtf8(letter_) : *from[Rng()() % from.size()];
    }

    void SendRoundData() {
        phase_ = Phase::Ready;
        // Every seat gets one empty answer per category. Answer and Validate check a row against
        // cats_ only, so the two sizes must stay equal.
        answers_.assign(kSeats, std::vector<std::string>(cats_.size()));
        // The hint count starts again each round, which makes the limit in Hint a limit per round.
        hints_.assign(kSeats, 0);
        Json j;
        j["C"] = Json::array();
        j["W"] = Json::array();
        for (const Category* c : cats_) {
            j["C"].push_back(c->caption);
            // Hint words run parallel to the captions: entry i of "W" belongs to entry i of "C".
            j["W"].push_back(HintWord(*c));
        }
        j["K"] = EncodeUtf8(matches_.Words().Keyboard());
        j["R"] = TimeSpanText(RoundMs());
        SendAll("GameData", Dump(j));
        Schedule(Rules().timing.dataToTimerMs, [this] {
            // Set before the bots are planned and the end timer starts, since EndRound and the
            // planned bot actions do nothing in any other phase.
            phase_ = Phase::Answering;
            roundStart_ = Now();
            SendAll("StartTimer", "");
            for (int s = 0; s < kSeats; ++s)
                if (seats_[size_t(s)].Bot()) PlanBot(s);
            // The server waits a little longer than the time told to clients, so answers sent at
            // the last moment still count. A 60 second round with 2000 ms of grace ends here after
            // 62 seconds.
            endTimer_ = Schedule(RoundMs() + Rules().timing.roundGraceMs, [this] {
                endTimer_ = 0;
                EndRound("time is up");
            });
        });
    }

    int64_t RoundMs() const { return int64_t(Rules().classicRoundSeconds) * 1000; }

    // A bot fills its sheet from now on as a person of its level would: a word every few
    // seconds through the same path as a client's "UpdateAnswer", rows it does not know
    // left empty, and a stop request once the sheet is full. A leaver's answers stay.
    void PlanBot(int seat) {
        const MatchRules& r = Rules();
        const Seat& who = seats_[size_t(seat)];
        // A negative level means none was set and takes the middle one; a level past the end takes
        // the last. With three levels, level 5 uses index 2.
        const BotLevel& level =
            r.botLevels[who.level < 0 ? r.MiddleLevel()
                                      : std::min(size_t(who.level), r.botLevels.size() - 1)];
        std::vector<bool> written;
        // Uses the same test for an empty row as Stop, so the bot does not count as filled a row
        // that would block its stop request.
        for (const auto& a : answers_[size_t(seat)]) written.push_back(!Normalise(a).empty());
        BotSheet sheet =
            PlanBotSheet(level, r.botHabits, cats_, letter_, written, r.botTimeScale, Rng());
        // The callbacks carry the round they were planned in. One that fires after the round has
        // moved on, or when the seat is no longer a bot's, does nothing.
        int round = round_;
        auto act = [this, seat, round](std::string name, std::string payload) {
            return [this, seat, round, name = std::move(name), payload = std::move(payload)] {
                if (round_ == round && phase_ == Phase::Answering && seats_[size_t(seat)].Bot())
                    OnMessage(seat, name, payload);
            };
        };
        for (const auto& w : sheet.words) {
            Json a;
            a["R"] = w.row;
            a["A"] = w.text;
            botTimers_.push_back(Schedule(w.atMs, act("UpdateAnswer", Dump(a))));
        }
        if (sheet.stopAtMs) botTimers_.push_back(Schedule(*sheet.stopAtMs, act("RequestStop", "")));
    }

    void Answer(int seat, std::string_view payload) {
        // The fields take letters from "GameData" on, a little before the clock runs.
        if (phase_ != Phase::Answering && phase_ != Phase::Ready) {
            Log(seat, "UpdateAnswer outside the answering time ignored");
            return;
        }
        // Parsing with exceptions turned off gives a discarded value for bad JSON, which fails the
        // is_object test below instead of throwing.
        Json j = Json::parse(payload, nullptr, false);
        if (!j.is_object() || !j.contains("R") || !j["R"].is_number_integer() || !j.contains("A") ||
            !(j["A"].is_string() || j["A"].is_null())) {
            Log(seat, "UpdateAnswer malformed (" + ForLog(payload) + ") ignored");
            return;
        }
        int64_t row = j["R"].get<int64_t>();
        if (row < 0 || row >= int64_t(cats_.size())) {
            Log(seat,
                "UpdateAnswer for row " + std::to_string(row) + " that does not exist ignored");
            return;
        }
        // A null answer clears the row.
        std::string text = j["A"].is_null() ? std::string() : j["A"].get<std::string>();
        // Counts characters, not bytes: a Persian letter takes two bytes in UTF-8, so a byte count
        // would cut the allowance about in half.
        if (DecodeUtf8(text).size() > Rules().maxAnswerChars) {
            Log(seat, "UpdateAnswer over " + std::to_string(Rules().maxAnswerChars) +
                          " characters ignored");
            return;
        }
        // Answers go back to every player in the scoreboard: a decoded terminator would
        // cut their streams and let one player forge events for the others.
        if (text.find(FrameReader::kEof) != std::string::npos) {
            Log(seat, "UpdateAnswer holding a message terminator ignored");
            return;
        }
        // A later answer for the same row replaces the earlier one; only the text held when the
        // round ends is scored.
        answers_[size_t(seat)][size_t(row)] = std::string(TrimAscii(text));
    }

    void Hint(int seat) {
        if (phase_ != Phase::Answering && phase_ != Phase::Ready) {
            Log(seat, "UseHint outside a round ignored");
            return;
        }
        // Classic-32 reads its price and limit from settings of its own.
        bool c32 = GetMode() == Mode::Classic32;
        int price = matches_.Setting(c32 ? "N32MH" : "NMH", 20);
        int limit = matches_.Setting(c32 ? "N32MMHC" : "NMMHC", 3);
        ChargeHint(seat, price, limit, hints_[size_t(seat)], int(StatsMode(GetMode())), "round");
    }

    void Stop(int seat) {
        // Narrower than Answer: a sheet can be filled during Ready, but the round cannot be
        // stopped before its clock has started.
        if (phase_ != Phase::Answering) {
            Log(seat, "RequestStop outside the answering time ignored");
            return;
        }
        // A round stops early only for a player who has filled every row.
        for (const auto& a : answers_[size_t(seat)])
            if (Normalise(a).empty()) {
                SendTo(seat, "CanNotStopRound", kCannotStop);
                return;
            }
        EndRound("stopped by seat " + std::to_string(seat));
    }

    // Replies only when the stored answer is accepted. A wrong or empty answer gets no message,
    // and the text checked is the one last sent with "UpdateAnswer".
    void Validate(int seat, std::string_view payload) {
        auto n = IntPayload(payload);
        if (!n || *n < 0 || *n >= int64_t(cats_.size()) || phase_ != Phase::Answering) {
            Log(seat, "ValidateAnswer (" + ForLog(payload) + ") ignored");
            return;
        }
        if (cats_[size_t(*n)]->Accepts(answers_[size_t(seat)][size_t(*n)], letter_))
            SendTo(seat, "ValidateAnswer", std::to_string(*n));
    }

    // Called by the end timer and by Stop; the phase check keeps a round from being scored twice.
    void EndRound(const std::string& why) {
        if (phase_ != Phase::Answering) return;
        CancelTimer(endTimer_);
        for (auto& t : botTimers_) CancelTimer(t);
        botTimers_.clear();
        phase_ = Phase::Scored;
        const auto& shown = answers_;
        auto points =
            ScoreClassicRound(cats_, letter_, shown, Rules().uniquePoints, Rules().sharedPoints);
        for (int s = 0; s < kSeats; ++s)
            for (int p : points[size_t(s)]) totals_[size_t(s)] += p;
        // Ranks come from the running totals with this round already added, so the scoreboard
        // shows match places rather than round places.
        auto rank = Ranks(totals_);
        for (int r = 0; r < kSeats; ++r) {
            if (seats_[size_t(r)].Bot()) continue;
            Json board = Json::array();
            for (int k = 0; k < kSeats; ++k) {
                // Each receiver gets the board in its own seat order: k is the position on the
                // board and s the real seat, which is the index for points, answers and ranks.
                int s = Abs(r, k);
                Json pos;
                pos["ScoreBoardAnswer"] = Json::array();
                for (size_t row = 0; row < cats_.size(); ++row) {
                    Json a;
                    a["S"] = points[size_t(s)][row];
                    const std::string& t = shown[size_t(s)][row];
                    a["A"] = t.empty() ? Json(nullptr) : Json(t);
                    pos["ScoreBoardAnswer"].push_back(std::move(a));
                }
                pos["R"] = rank[size_t(s)];
                board.push_back(std::move(pos));
            }
            SendTo(r, "Scoreboard", Dump(board));
        }
        Log(-1, "round " + std::to_string(round_ + 1) + " ended: " + why);
        // Raised only after the log line, which prints round_ + 1, and before the next StartRound,
        // which uses it to index order_.
        ++round_;
        if (round_ < kSeats) {
            Schedule(Rules().timing.scoreboardPauseMs, [this] { StartRound(); });
        } else {
            Schedule(Rules().timing.completePauseMs, [this] { Complete(); });
        }
    }

    void Complete() {
        phase_ = Phase::Done;
        auto rank = Ranks(totals_);
        // Rank 0 is first place, so this counts how many seats share it and decides between a win
        // and a draw.
        int firsts = int(std::count(rank.begin(), rank.end(), 0));
        std::vector<Outcome> outcome(kSeats);
        std::vector<int> coins(kSeats);
        for (int s = 0; s < kSeats; ++s) {
            // Equal totals share the better place, but a sheet without a single point
            // earns nothing and counts as lost, whatever its place: idle seats would
            // otherwise all share first place and its coins.
            bool scored = totals_[size_t(s)] > 0;
            // With totals 120, 120, 80 and 0 the first two get Equal and the others Lose. With
            // four zeros all share rank 0, yet all get Lose.
            outcome[size_t(s)] = !scored || rank[size_t(s)] != 0 ? Outcome::Lose
                                 : firsts > 1                    ? Outcome::Equal
                                                                 : Outcome::Win;
            // The rank indexes coinsByRank directly, so the list needs an entry for every rank a
            // scoring seat can reach.
            coins[size_t(s)] = scored ? Rules().coinsByRank[size_t(rank[size_t(s)])] : 0;
            Json j;
            j["Rank"] = RankWord(rank[size_t(s)]);
            j["Score"] = totals_[size_t(s)];
            j["Coin"] = coins[size_t(s)];
            SendTo(s, "GameComplete", Dump(j));
        }
        Settle(totals_, outcome, coins);
        Finish();
    }

    Phase phase_ = Phase::Waiting;
    std::vector<int> order_;
    // Counts from 0 and serves as the index into order_.
    int round_ = 0;
    int chooser_ = 0;
    // True from SendChooser until Chosen; tells an open choice from the pause before it.
    bool chooserAsked_ = false;
    std::vector<char32_t> offered_;
    std::set<char32_t> used_;
    char32_t letter_ = 0;
    // Points into the word bank's category list, which must stay in place while the room lives.
    std::vector<const Category*> cats_;
    // Indexed by seat, then by row of cats_.
    std::vector<std::vector<std::string>> answers_;
    std::vector<MatchTimers::Id> botTimers_;
    std::vector<int> hints_;
    std::vector<int> totals_;
    int64_t roundStart_ = 0;
    // 0 stands for no pending timer.
    MatchTimers::Id chooseTimer_ = 0, endTimer_ = 0;
};

}  // namespace

// ClassicRoom is local to this file, so callers create it here and use it through Room.
std::unique_ptr<Room> MakeClassicRoom(Matches& m, Mode mode, uint64_t id) {
    return std::make_unique<ClassicRoom>(m, mode, id);
}

}  // namespace devserver::match
