/*
 * Collects device events between frames and turns them into readings that hold still for a whole
 * frame. Events change the live and pending fields; BeginFrame copies these into the fields that
 * Key, Button and Axis read, and empties the pending ones. Only then does it step the smoothed key
 * axes, which are driven by the copied keys. Axis and Button look names up in byName_, whose
 * indices also address values_, so SetConfiguration rebuilds both together.
 */
#include "engine/input/input_state.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// A key's number is its position in the key bitsets, so it must be below kKeyCodeCount.
std::size_t Bit(KeyCode key) { return static_cast<std::size_t>(key); }


}  // namespace

// Input and InputSource both come here, which is how reports reach readings. The object is made on
// the first call, so it does not depend on the order in which other globals are set up.
InputState& TheInputState() {
    static InputState state;
    return state;
}

// --- feeding ---

void InputState::Press(KeyCode key) {
    if (liveHeld_[Bit(key)]) return;  // auto-repeat of a held key is not a new press
    liveHeld_.set(Bit(key));
    // Kept apart from liveHeld_ so that a key pressed and released between two frames is not lost:
    // that frame reads Down and Up as true and Held as false.
    pendingDown_.set(Bit(key));
}

// A release of a key that is not held is dropped, so Up is not reported without a press before it.
void InputState::Release(KeyCode key) {
    if (!liveHeld_[Bit(key)]) return;
    liveHeld_.reset(Bit(key));
    pendingUp_.set(Bit(key));
}

void InputState::KeyDown(KeyCode key) {
    // Controller buttons arrive through ControllerButton, which knows which controller is first.
    assert(key != KeyCode::None && !IsJoystickButton(key));
    if (key == KeyCode::None || IsJoystickButton(key)) return;
    Press(key);
}

void InputState::KeyUp(KeyCode key) {
    assert(key != KeyCode::None && !IsJoystickButton(key));
    if (key == KeyCode::None || IsJoystickButton(key)) return;
    Release(key);
}

// The newest position replaces the old one, while movements add up: reports of 3 and 4 pixels give
// a delta of 7 for the frame.
void InputState::MouseMotion(Vec2 position, Vec2 delta) {
    livePosition_ = position;
    pendingDelta_ += delta;
}

void InputState::MouseWheel(Vec2 steps) { pendingScroll_ += steps; }

// Null for an unknown id. Callers use the pointer at once, before the list of controllers can
// change.
InputState::Controller* InputState::FindController(int id) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(), [id](const Controller& c) { return c.id == id; });
    return it == controllers_.end() ? nullptr : &*it;
}

bool InputState::HasController(int id) const {
    return std::any_of(controllers_.begin(), controllers_.end(), [id](const Controller& c) { return c.id == id; });
}

// Presses or releases the keys of just those buttons that c has down. Going through Press and
// Release makes the change of controller show up as ordinary Down and Up edges.
void InputState::SetFirstControllerKeys(const Controller& c, bool down) {
    for (int b = 0; b < kJoystickButtonCount; ++b)
        if (c.buttons[static_cast<std::size_t>(b)]) down ? Press(JoystickButtonKey(b)) : Release(JoystickButtonKey(b));
}

// New controllers go to the end of the list, so the first one keeps its place as the source of the
// joystick keys and axes until it disconnects.
void InputState::ControllerConnected(int id, std::string name) {
    namesChanged_ = true;
    if (Controller* c = FindController(id)) {
        c->name = std::move(name);
        return;
    }
    controllers_.push_back(Controller{id, std::move(name), {}, {}});
}

void InputState::ControllerDisconnected(int id) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(), [id](const Controller& c) { return c.id == id; });
    if (it == controllers_.end()) return;
    namesChanged_ = true;
    const bool wasFirst = it == controllers_.begin();
    // Buttons held on a controller that goes away are released, so nothing stays stuck down;
    // the next controller's held buttons become the game's.
    if (wasFirst) SetFirstControllerKeys(*it, false);
    // The order matters: the old keys are released while the record still exists, and the next
    // controller's are pressed once it is at the front. If both hold button 0, the next frame
    // reads that key as Up, Down and Held together.
    controllers_.erase(it);
    if (wasFirst && !controllers_.empty()) SetFirstControllerKeys(controllers_.front(), true);
}

void InputState::ControllerButton(int id, int button, bool down) {
    assert(button >= 0 && button < kJoystickButtonCount);
    if (button < 0 || button >= kJoystickButtonCount) return;
    Controller* c = FindController(id);
    if (c == nullptr) return;  // a late event of a controller already gone
    // Recorded for every controller, not just the first, so that ControllerDisconnected knows what
    // the next one holds when it moves to the front.
    c->buttons.set(static_cast<std::size_t>(button), down);
    if (c != &controllers_.front()) return;
    down ? Press(JoystickButtonKey(button)) : Release(JoystickButtonKey(button));
}

void InputState::ControllerAxis(int id, int axis, float value) {
    assert(axis >= 0 && axis < kGamepadAxisCount);
    if (axis < 0 || axis >= kGamepadAxisCount) return;
    if (Controller* c = FindController(id)) c->axes[static_cast<std::size_t>(axis)] = value;
}

// Skips touches that are already ending, so a late move or end cannot alter them, and the same
// platform finger can begin a new touch while the old one is still being shown.
InputState::TouchRecord* InputState::FindLiveTouch(int64_t finger) {
    for (TouchRecord& r : touchRecords_)
        if (r.platformFinger == finger && !r.ending) return &r;
    return nullptr;
}

void InputState::TouchBegin(int64_t finger, Vec2 position) {
    if (TouchRecord* r = FindLiveTouch(finger)) {  // a begin we already know of: the finger is just here now
        r->livePosition = position;
        return;
    }
    // A touch that has had its last frame gives its id up, though it goes from the list only
    // at the next frame.
    int id = 0;
    while (std::any_of(touchRecords_.begin(), touchRecords_.end(), [id](const TouchRecord& r) { return r.touch.fingerId == id && !r.Finished(); })) ++id;
    touchRecords_.push_back(TouchRecord{finger, Touch{id, position, Vec2{0}, TouchPhase::Began}, position, true, std::nullopt});
}

void InputState::TouchMove(int64_t finger, Vec2 position) {
    if (TouchRecord* r = FindLiveTouch(finger)) r->livePosition = position;
}

void InputState::TouchEnd(int64_t finger, Vec2 position) {
    if (TouchRecord* r = FindLiveTouch(finger)) {
        r->livePosition = position;
        r->ending = TouchPhase::Ended;
    }
}

void InputState::TouchCancel(int64_t finger) {
    // A cancelled finger stays where it last was.
    if (TouchRecord* r = FindLiveTouch(finger)) r->ending = TouchPhase::Canceled;
}

void InputState::SetAcceleration(Vec3 g) { liveAcceleration_ = g; }

// --- frame ---

int InputState::AddFeeder(std::function<void(float)> feeder) {
    // Ids count up and are not handed out again, so an old id cannot remove a newer feeder.
    feeders_.emplace_back(nextFeederId_, std::move(feeder));
    return nextFeederId_++;
}

void InputState::RemoveFeeder(int id) {
    std::erase_if(feeders_, [id](const auto& f) { return f.first == id; });
}

void InputState::Reset() {
    // The feeders and the id counter are set aside because the assignment below wipes every field.
    // Keeping the counter means the ids that feeders already hold stay unique.
    auto feeders = std::move(feeders_);
    const int nextFeederId = nextFeederId_;
    *this = InputState();
    feeders_ = std::move(feeders);
    nextFeederId_ = nextFeederId;
}

void InputState::BeginFrame(float unscaledDeltaSeconds) {
    // Feeders run first, so what they report belongs to the frame that is starting and not to the
    // next one.
    for (auto& [id, feeder] : feeders_) feeder(unscaledDeltaSeconds);

    held_ = liveHeld_;
    down_ = pendingDown_;
    up_ = pendingUp_;
    pendingDown_.reset();
    pendingUp_.reset();

    mousePosition_ = livePosition_;
    mouseDelta_ = pendingDelta_;
    scrollDelta_ = pendingScroll_;
    pendingDelta_ = Vec2{0};
    pendingScroll_ = Vec2{0};
    acceleration_ = liveAcceleration_;
    if (controllers_.empty())
        controllerAxes_.fill(0);
    else
        controllerAxes_ = controllers_.front().axes;
    if (namesChanged_) {
        joystickNames_.clear();
        for (const Controller& c : controllers_) joystickNames_.push_back(c.name);
        namesChanged_ = false;
    }
    LatchTouches();

    // Called for its side effect: it loads the configuration if none is set, and UpdateKeyAxes
    // reads config_ without checking.
    Configuration();
    UpdateKeyAxes(unscaledDeltaSeconds);
}

void InputState::LatchTouches() {
    // A touch shown as Ended or Canceled has had its last frame.
    std::erase_if(touchRecords_, [](const TouchRecord& r) { return r.Finished(); });
    touches_.clear();
    for (TouchRecord& r : touchRecords_) {
        Touch& t = r.touch;
        if (r.fresh) {
            // A finger that went down and up between two frames is shown as Began first, so
            // that a quick tap is never lost; it ends on the next frame.
            t.phase = TouchPhase::Began;
            t.deltaPosition = Vec2{0};
            r.fresh = false;
        } else {
            // Taken before position is overwritten below, so it covers the whole way since the
            // last frame, however many moves were reported. A touch that is ending still gets its
            // final movement.
            t.deltaPosition = r.livePosition - t.position;
            if (r.ending)
                t.phase = *r.ending;
            else
                t.phase = t.deltaPosition == Vec2{0} ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        t.position = r.livePosition;
        touches_.push_back(t);
    }
}

// --- configuration ---

void InputState::SetConfiguration(InputConfiguration config) {
    config_ = std::move(config);
    // One value per entry, at the same index, starting from 0. In byName_ a name shared by entries
    // 0 and 1 maps to the list 0, 1; the rising order lets Axis give ties to the earlier entry.
    values_.assign(config_->axes.size(), 0.0f);
    byName_.clear();
    for (std::size_t i = 0; i < config_->axes.size(); ++i) byName_[config_->axes[i].name].push_back(i);
    // Lets a name that is missing from the new configuration be reported again.
    reported_.clear();
}

const InputConfiguration& InputState::Configuration() {
    if (!config_) {
        const std::filesystem::path file = Resources::ContentRoot() / "input.json";
        Result<InputConfiguration> loaded = LoadInputConfiguration(file);
        if (!loaded) {
            Log::Error(loaded.error->ToString() + "; no input axes or buttons are set up until it is fixed");
            // Setting an empty configuration marks the load as done, so the file is not read and
            // the error not logged again on every call.
            SetConfiguration({});
        } else {
            SetConfiguration(std::move(loaded.value));
        }
    }
    return *config_;
}

// --- reading ---

namespace {

// With a positive and a negative key both held the result is 1 - 1 = 0, which StepKeyAxis treats
// like no key at all. An unset key is None, which KeyDown refuses, so it does not read as held.
float KeyTarget(const InputAxis& e, const std::bitset<kKeyCodeCount>& held) {
    const bool positive = held[Bit(e.positiveButton)] || held[Bit(e.altPositiveButton)];
    const bool negative = held[Bit(e.negativeButton)] || held[Bit(e.altNegativeButton)];
    return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

}  // namespace

void InputState::UpdateKeyAxes(float dt) {
    const std::vector<InputAxis>& axes = config_->axes;
    for (std::size_t i = 0; i < axes.size(); ++i)
        if (axes[i].type == AxisType::Key) values_[i] = StepKeyAxis(values_[i], KeyTarget(axes[i], held_), axes[i], dt);
}

float InputState::Reading(std::size_t entry, bool raw) const {
    const InputAxis& e = config_->axes[entry];
    const float sign = e.invert ? -1.0f : 1.0f;
    switch (e.type) {
        case AxisType::Key:
            return sign * (raw ? KeyTarget(e, held_) : values_[entry]);
        case AxisType::MouseMovement: {
            const float moved = e.axis == 0 ? mouseDelta_.x : e.axis == 1 ? mouseDelta_.y : scrollDelta_.y;
            return sign * moved * e.sensitivity;
        }
        case AxisType::JoystickAxis:
            // The sign is left out here because ShapeJoystickValue applies invert itself; a second
            // negation would cancel it.
            return ShapeJoystickValue(controllerAxes_[static_cast<std::size_t>(e.axis)], e);
    }
    return 0;
}

// Returns the indices of the entries with this name, or null. The pointer is good until the
// configuration is replaced. Axis and Button share reported_, so a name asked for both ways is
// logged once.
const std::vector<std::size_t>* InputState::Entries(std::string_view name, const char* kind) {
    Configuration();
    const auto it = byName_.find(name);
    if (it != byName_.end()) return &it->second;
    if (!reported_.contains(name)) {
        reported_.emplace(name);
        Log::Error("Input " + std::string(kind) + " '" + std::string(name) + "' is not set up; add an entry named '" + std::string(name) + "' to input.json");
    }
    return nullptr;
}

float InputState::Axis(std::string_view name, bool raw) {
    const std::vector<std::size_t>* entries = Entries(name, "axis");
    if (entries == nullptr) return 0;
    // Keyboard and controller entries of one name both read all the time; whichever the
    // player is pushing harder is the one they mean. Ties go to the earlier entry.
    float best = 0;
    for (std::size_t i : *entries) {
        const float v = Reading(i, raw);
        // Compares sizes without sign but keeps the sign: 0.5 from keys and -0.8 from a stick give
        // -0.8.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

bool InputState::Button(std::string_view name, Edge edge) {
    const std::vector<std::size_t>* entries = Entries(name, "button");
    if (entries == nullptr) return false;
    for (std::size_t i : *entries) {
        const InputAxis& e = config_->axes[i];
        if (e.type != AxisType::Key) continue;
        // The edge is tested per key, so pressing the alternative key while the main one is held
        // gives another Down.
        if ((e.positiveButton != KeyCode::None && Key(e.positiveButton, edge)) ||
            (e.altPositiveButton != KeyCode::None && Key(e.altPositiveButton, edge)))
            return true;
    }
    return false;
}

bool InputState::Key(KeyCode key, Edge edge) const {
    const KeyBits& bits = edge == Edge::Held ? held_ : edge == Edge::Down ? down_ : up_;
    return bits[Bit(key)];
}

}  // namespace engine
