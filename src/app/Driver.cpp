/*
 * Plays a script of text commands against the running engine and writes an optional body, then
 * "ok" or an error line, for each. The frame loop takes the queued input events before a tick and
 * calls Step after it. Step first finishes the command in progress, then reads lines until one
 * needs more frames or no line is ready. Taps, the back key and timed waits span frames and keep
 * their progress in state_; the other commands are answered on the spot.
 */
#include "app/Driver.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Time.h"

namespace app {
using namespace engine;

// Splits at spaces and tabs outside quotes. A backslash escapes the next character only inside
// quotes: type A "say \"hi\"" gives three words, the last being say "hi". An unclosed quote runs
// to the end of the line.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size()) {
                cur += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            // Setting any here lets "" count as an empty word. Quotes may also open inside a word:
            // a"b c"d is the one word ab cd.
            quoted = any = true;
        } else if (c == ' ' || c == '\t') {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

namespace {
// "rest of the line" after the first word, with surrounding quotes removed.
std::string Rest(const std::string& line) {
    auto sp = line.find(' ');
    if (sp == std::string::npos) return "";
    std::string r = line.substr(sp + 1);
    while (!r.empty() && r.front() == ' ') r.erase(r.begin());
    while (!r.empty() && (r.back() == ' ' || r.back() == '\r')) r.pop_back();
    // Only an outer pair is removed and backslashes inside stay as written, unlike in SplitWords.
    // The size check keeps a lone quote from being taken for a pair.
    if (r.size() >= 2 && r.front() == '"' && r.back() == '"') r = r.substr(1, r.size() - 2);
    return r;
}

// Writes a line break as the two characters \n, so a text with several lines still fills one line
// of the answer.
std::string OneLine(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '\n')
            o += "\\n";
        else
            o += c;
    }
    return o;
}

// The whole word must be a number from 0 up to but not including 1e6: "1.5" passes, while "1.5s",
// "-1", "nan" and an empty word fail.
bool ParseSeconds(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0 && v >= 0 && v < 1e6;
}
}  // namespace

// The engine and the output stream are held by reference and must outlive the driver.
Driver::Driver(Engine& e, Reader next, std::ostream& out)
    : engine_(e), next_(std::move(next)), out_(out) {}

// Hands over the queue and leaves it empty, so each event is delivered once. What Step queues
// after a tick reaches the engine in the next frame.
std::vector<InputEvent> Driver::TakeEvents() {
    auto e = std::move(events_);
    events_.clear();
    return e;
}

// Ends the body with a line break if it has none, then writes the closing line. The flush lets a
// program reading through a pipe see the answer before it sends its next command.
void Driver::Answer(const std::string& body, const std::string& error) {
    if (!body.empty()) out_ << body << (body.back() == '\n' ? "" : "\n");
    if (error.empty())
        out_ << "ok\n";
    else
        out_ << "error: " << error << "\n";
    out_.flush();
}

// Returns null and fills error when the path is empty, finds nothing or, if asked, leads to an
// inactive object. Commands that span frames keep the path and look it up again, since the object
// may be gone by then.
Object* Driver::Resolve(const std::string& path, std::string& error, bool mustBeActive) {
    if (path.empty()) {
        error = "no path given";
        return nullptr;
    }
    Object* o = engine_.Find(path);
    if (!o) {
        error = "nothing at " + path;
        return nullptr;
    }
    if (mustBeActive && !o->ActiveInHierarchy()) {
        error = path + " is not active";
        return nullptr;
    }
    return o;
}

// Aims at the centre of tapRect_, which the caller must have just refreshed: x 100 and width 40
// give 120. On false the command is already answered and the state is Idle.
bool Driver::Press(Object* o) {
    tapAt_ = {tapRect_.x + tapRect_.w / 2, tapRect_.y + tapRect_.h / 2};
    // A finger there would touch what is on top; a covered target says so instead of
    // passing for a tap that landed.
    if (Object* cover = engine_.CoverOf(*o)) {
        state_ = State::Idle;
        Answer("", o->Path() + " is covered by " + cover->Path());
        return false;
    }
    events_.push_back({InputKind::PointerDown, tapAt_.x, tapAt_.y});
    state_ = State::Tapping;
    // Zero tells Step that the finger is down and still has to be lifted.
    tapFrames_ = 0;
    return true;
}

// A missing object counts as not shown, so "gone" is met by a destroyed object as well as by a
// hidden one.
bool Driver::UntilMet() {
    auto* o = engine_.Find(untilPath_);
    const bool shown = o && o->ActiveInHierarchy();
    return shown != untilGone_;
}

// Walks depth first with two spaces of indent per level. An inactive or destroyed object is left
// out together with everything below it.
std::string Driver::Tree(Engine& e, Object* root) {
    std::ostringstream os;
    std::function<void(Object*, int)> walk = [&](Object* o, int depth) {
        if (!o->ActiveInHierarchy() || o->Destroyed()) return;
        os << std::string(depth * 2, ' ') << o->Name();
        if (auto* t = o->GetComponent<Text>()) os << " \"" << OneLine(t->GetText()) << "\"";
        if (auto* f = o->GetComponent<InputField>()) os << " \"" << OneLine(f->GetText()) << "\"";
        if (auto* b = o->GetComponent<Button>()) {
            os << " [button]";
            os << (b->Interactable() ? " [interactable]" : " [disabled]");
        } else if (auto* s = o->GetComponent<Selectable>()) {
            os << (s->Interactable() ? " [interactable]" : " [disabled]");
        }
        if (auto* img = o->GetComponent<Image>(); img && img->SpriteId() >= 0)
            os << " [image:" << img->SpriteId() << "]";
        os << "\n";
        for (auto& c : o->Children()) walk(c.get(), depth + 1);
    };
    if (root)
        walk(root, 0);
    else
        for (auto* r : e.Roots()) walk(r, 0);
    return os.str();
}

// Returns true when the command is over and false when Step must finish it in later frames. Step
// itself goes by state_, which each unfinished command sets before returning.
bool Driver::Execute(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    auto words = SplitWords(line);
    // A first word written as "" is empty; reading its index 0 yields the null character, so it
    // ends as an unknown command.
    if (words.empty() || words[0][0] == '#') return true;  // blank lines and comments
    const std::string& cmd = words[0];
    std::string err;

    if (cmd == "tree") {
        Object* root = nullptr;
        std::string path = Rest(line);
        if (!path.empty() && !(root = Resolve(path, err, true))) return Answer("", err), true;
        Answer(Tree(engine_, root));
    } else if (cmd == "tap") {
        Object* o = Resolve(Rest(line), err, true);
        if (!o) return Answer("", err), true;
        // A finger waits for a button that is still popping in or sliding; so does a tap,
        // for a second at most.
        tapPath_ = Rest(line);
        // This first rectangle is what the next Step compares with, so even a target at rest is
        // pressed one frame later at the earliest.
        tapRect_ = o->WorldRect();
        waitUntil_ = Time::unscaledTime() + kSettleSeconds;
        state_ = State::Settling;
        return false;
    } else if (cmd == "key") {
        if (words.size() != 2 || words[1] != "back") return Answer("", "key takes: back"), true;
        events_.push_back({InputKind::Back});
        state_ = State::Tapping;  // delivered in the next frame
        // Starting at 1 skips the finger-lifting step, so the answer comes right after the frame
        // that received the key.
        tapFrames_ = 1;
        return false;
    } else if (cmd == "type") {
        if (words.size() < 2) return Answer("", "type takes PATH TEXT"), true;
        Object* o = Resolve(words[1], err, true);
        if (!o) return Answer("", err), true;
        auto* f = o->GetComponent<InputField>();
        if (!f) return Answer("", words[1] + " has no input field"), true;
        // The text is everything after the path word.
        std::string text;
        // Words are joined by single spaces, so a run of spaces survives only inside quotes. With
        // no text at all the field is emptied.
        for (size_t i = 2; i < words.size(); ++i) text += (i > 2 ? " " : "") + words[i];
        f->SetText(text);
        Answer("");
    } else if (cmd == "text") {
        // Inactive objects are allowed here, so a hidden text can be read too.
        Object* o = Resolve(Rest(line), err, false);
        if (!o) return Answer("", err), true;
        if (auto* t = o->GetComponent<Text>())
            Answer(OneLine(t->GetText()));
        else if (auto* f = o->GetComponent<InputField>())
            Answer(OneLine(f->GetText()));
        else
            Answer("", Rest(line) + " has no text");
    } else if (cmd == "wait") {
        double s = 0;
        if (words.size() != 2 || !ParseSeconds(words[1], s))
            return Answer("", "wait takes SECONDS"), true;
        waitUntil_ = Time::unscaledTime() + s;
        state_ = State::Waiting;
        return false;
    } else if (cmd == "until" || cmd == "gone") {
        double s = 0;
        if (words.size() < 3 || !ParseSeconds(words.back(), s))
            return Answer("", cmd + " takes PATH SECONDS"), true;
        untilGone_ = cmd == "gone";
        std::string rest = Rest(line);
        // The seconds are cut off at the last space, so a path with spaces works with or without
        // quotes: both until "A B" 5 and until A B 5 look for A B.
        untilPath_ = rest.substr(0, rest.rfind(' '));
        while (!untilPath_.empty() && untilPath_.back() == ' ') untilPath_.pop_back();
        if (untilPath_.size() >= 2 && untilPath_.front() == '"' && untilPath_.back() == '"')
            untilPath_ = untilPath_.substr(1, untilPath_.size() - 2);
        waitUntil_ = Time::unscaledTime() + s;
        // A condition that already holds is answered at once, without spending a frame.
        if (UntilMet()) return Answer(""), true;
        state_ = State::Until;
        return false;
    } else if (cmd == "call") {
        if (words.size() < 3 || words.size() > 4)
            return Answer("", "call takes PATH OPERATION [ARG]"), true;
        Object* o = Resolve(words[1], err, false);
        if (!o) return Answer("", err), true;
        ActionArg arg;
        if (words.size() == 4) arg = words[3];
        // The first component that knows the operation decides the result; if its call fails, no
        // later component is tried.
        for (auto& c : o->Components())
            if (c->HasAction(words[2])) {
                if (!c->CallAction(words[2], arg, &err)) return Answer("", err), true;
                return Answer(""), true;
            }
        Answer("", "no operation " + words[2] + " at " + words[1]);
    } else if (cmd == "awake") {
        // What keeps the loop from sleeping, one line each (none: it may sleep).
        std::vector<std::string> why;
        engine_.NextDueIn(&why);
        std::string body;
        for (const auto& w : why) body += (body.empty() ? "" : "\n") + w;
        Answer(body);
    } else if (cmd == "frames") {
        Answer("frames " + std::to_string(Time::frameCount()) + " presented " +
               std::to_string(engine_.PresentedFrames()));
    } else if (cmd == "scene") {
        Answer(engine_.ActiveSceneName() + " " + std::to_string(engine_.ActiveSceneIndex()));
    } else if (cmd == "shot") {
        std::string file = Rest(line);
        if (file.empty()) return Answer("", "shot takes FILE.png"), true;
        if (engine_.GetBackend().Screenshot(file))
            Answer("");
        else
            Answer("", "could not write " + file);
    } else if (cmd == "quit") {
        Answer("");
        // Stops Step from reading further lines, even those already waiting in the reader.
        finished_ = true;
        engine_.RequestQuit();
    } else {
        Answer("", "unknown command '" + cmd + "'");
    }
    return true;
}

// Tells the frame loop how long it may sleep. Only a plain wait has a known end; every other
// unfinished state, and Idle with its possible next line, returns 0 to be looked at each frame.
double Driver::NextDueIn() const {
    if (finished_) return std::numeric_limits<double>::infinity();
    if (state_ == State::Waiting) return std::max(0.0, waitUntil_ - Time::unscaledTime());
    return 0;
}

// Call once per frame after the tick. The block flag is handed to the reader, which may then wait
// for a line instead of returning 0.
void Driver::Step(bool block) {
    switch (state_) {
        case State::Settling: {
            std::string err;
            Object* o = Resolve(tapPath_, err, true);
            if (!o) {
                state_ = State::Idle;
                Answer("", err);
                break;
            }
            const RectF now = o->WorldRect();
            const bool still = now == tapRect_;
            // Stored before Press so that the tap lands where the target is now, not where it was
            // a frame ago.
            tapRect_ = now;
            // A moving target gets more frames until the time is up, then is pressed wherever it
            // is. The 1e-9 keeps rounding in the clock from costing an extra frame.
            if (!still && Time::unscaledTime() + 1e-9 < waitUntil_) return;
            // A covered target was answered by Press, so the break goes on to the next line; a
            // successful press needs further frames.
            if (!Press(o)) break;
            return;
        }
        case State::Tapping:
            // For a tap read in frame 1 on a resting target, frame 2 queues the finger down, frame
            // 3 delivers it and queues the lift, and frame 4 delivers the lift and answers ok.
            if (tapFrames_ == 0) {
                events_.push_back({InputKind::PointerUp, tapAt_.x, tapAt_.y});
                tapFrames_ = 1;
                return;
            }
            state_ = State::Idle;
            Answer("");
            break;
        case State::Waiting:
            if (Time::unscaledTime() + 1e-9 < waitUntil_) return;
            state_ = State::Idle;
            Answer("");
            break;
        case State::Until:
            // Tested before the deadline, so a condition met in the very last frame still
            // succeeds.
            if (UntilMet()) {
                state_ = State::Idle;
                Answer("");
                break;
            }
            if (Time::unscaledTime() + 1e-9 < waitUntil_) return;
            state_ = State::Idle;
            Answer("",
                   untilPath_ + (untilGone_ ? " did not go in time" : " did not appear in time"));
            break;
        case State::Idle:
            break;
    }
    // Several instant commands can be answered within one frame; the loop ends once a command
    // leaves Idle.
    while (state_ == State::Idle && !finished_) {
        std::string line;
        int got = next_(line, block);
        if (got == 0) return;  // nothing yet
        // The end of the input quits the client as "quit" does, but without an answer. It is
        // noticed only in Idle, so a last tap or wait is finished first.
        if (got < 0) {
            finished_ = true;
            engine_.RequestQuit();
            return;
        }
        Execute(line);
    }
}

}  // namespace app
