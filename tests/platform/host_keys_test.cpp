/*
 * Table-driven checks of how host keyboard events and game controller input become the device's
 * key calls. Keyboard events go through translateHostKey, which returns a list of calls, and
 * hostKeyTranslator, which hands such calls to callbacks. Controller input goes through a
 * ControllerPad, which remembers what is held, so its tests depend on the order of events.
 * Expected and actual lists are both turned into text before they are compared, so a failure
 * prints readable sequences.
 */
#include "platform/host_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using T = KeyCall::Target;
using Kind = HostKeyEvent::Kind;

// These four builders name a call by its target, with a trailing u for the release variant, so a
// table row reads like the sequence it expects: {k(10), k(13)} is two Keyboard calls in that
// order.
KeyCall k(int code) { return {T::Keyboard, code}; }
KeyCall ku(int code) { return {T::KeyboardUp, code}; }
KeyCall s(int code) { return {T::Special, code}; }
KeyCall su(int code) { return {T::SpecialUp, code}; }

// Joins the calls in list order, so comparing two results also compares order and length. {k(10),
// k(13)} becomes "[k 10, k 13]" and an empty list becomes "[]".
std::string show(const KeyCalls& calls) {
    // Indexed by the numeric value of the call's target, so the labels must follow the declaration
    // order of KeyCall::Target. Reordering the enumerators would mislabel the output, and a fifth
    // one would read past the end.
    static const char* const names[] = {"k", "ku", "s", "su"};
    std::string out;
    for (const KeyCall& c : calls) {
        if (!out.empty()) out += ", ";
        out += std::string(names[static_cast<int>(c.target)]) + " " + std::to_string(c.code);
    }
    return "[" + out + "]";
}

// The defaults describe a first press or a release with no modifier held; the tests spell out just
// what differs from that.
HostKeyEvent hostKey(Kind kind, int32_t keycode, uint16_t modifiers = 0, bool repeat = false) {
    HostKeyEvent e;
    e.kind = kind;
    e.keycode = keycode;
    e.modifiers = modifiers;
    e.repeat = repeat;
    return e;
}

TEST(HostKeys, EachHostKeyGivesTheDeviceSequenceOnPressAndRelease) {
    using namespace hostkey;
    struct Case {
        const char* name;
        int32_t keycode;
        uint16_t modifiers;
        KeyCalls press;
        KeyCalls release;
    };
    // Printable keys carry case on the press alone: 'a' gives 97, or 65 with Shift, while its
    // release is 65 both times. Caps Lock and Shift cancel out, so 'w' with both is still 'w'.
    // Keys that act as device buttons ignore Shift, as M shows with 27 either way. An empty press
    // list still needs its release checked: plain Alt releases as 0, but Alt+Enter gives nothing
    // in both directions.
    const std::vector<Case> cases = {
        {"up arrow", Up, 0, {s(101)}, {su(101)}},
        {"down arrow", Down, 0, {s(103)}, {su(103)}},
        {"left arrow", Left, 0, {s(100)}, {su(100)}},
        {"right arrow", Right, 0, {s(102)}, {su(102)}},
        {"Enter is play: line feed, then its character", Return, 0, {k(10), k(13)}, {su(13)}},
        {"keypad Enter", KeypadEnter, 0, {k(10), k(13)}, {su(13)}},
        {"left Ctrl is stop", LeftCtrl, ModLeftCtrl, {s(17)}, {su(17)}},
        {"right Ctrl", RightCtrl, ModRightCtrl, {s(17)}, {su(17)}},
        {"left Shift is rewind", LeftShift, ModLeftShift, {s(16)}, {su(16)}},
        {"right Shift", RightShift, ModRightShift, {s(16)}, {su(16)}},
        {"space is fast forward", Space, 0, {k(32)}, {su(32)}},
        {"Tab is the left shoulder", Tab, 0, {s(9)}, {su(9)}},
        {"F9 is the left shoulder too", functionKey(9), 0, {s(9)}, {su(9)}},
        {"M is the right shoulder", 'm', 0, {k(27)}, {su(27)}},
        {"Shift+M too", 'm', ModLeftShift, {k(27)}, {su(27)}},
        {"E stays a letter for the game's own mapping", 'e', 0, {k('e')}, {ku('E')}},
        {"Q stays a letter too", 'q', 0, {k('q')}, {ku('Q')}},
        {"Esc is the first application button: the game menu", Escape, 0, {s(1)}, {su(1)}},
        {"F1, first application button", functionKey(1), 0, {s(1)}, {su(1)}},
        {"F2", functionKey(2), 0, {s(2)}, {su(2)}},
        {"F3", functionKey(3), 0, {s(3)}, {su(3)}},
        {"F4", functionKey(4), 0, {s(4)}, {su(4)}},
        {"F11 is power", functionKey(11), 0, {s(11)}, {su(11)}},
        {"F5, no device key", functionKey(5), 0, {s(5)}, {su(5)}},
        {"F12", F12, 0, {s(12)}, {su(12)}},
        {"Page Up", PageUp, 0, {s(104)}, {su(104)}},
        {"Page Down", PageDown, 0, {s(105)}, {su(105)}},
        {"Home", Home, 0, {s(106)}, {su(106)}},
        {"End", End, 0, {s(107)}, {su(107)}},
        {"Insert", Insert, 0, {s(108)}, {su(108)}},
        {"Delete", Delete, 0, {k(127)}, {ku(127)}},
        {"a as typed, released as A", 'a', 0, {k('a')}, {ku('A')}},
        {"Shift+a types A", 'a', ModLeftShift, {k('A')}, {ku('A')}},
        {"Caps Lock types Z", 'z', ModCaps, {k('Z')}, {ku('Z')}},
        {"Caps Lock with Shift types w", 'w', ModCaps | ModRightShift, {k('w')}, {ku('W')}},
        {"Ctrl+d still types d", 'd', ModLeftCtrl, {k('d')}, {ku('D')}},
        {"digit", '7', 0, {k('7')}, {ku('7')}},
        {"punctuation types, releases as 0", ',', 0, {k(',')}, {ku(0)}},
        {"Backspace types 8", Backspace, 0, {k(8)}, {ku(0)}},
        {"Alt types nothing", LeftAlt, 0, {}, {ku(0)}},
        {"Alt+Enter is the window's", Return, ModLeftAlt, {}, {}},
        {"right Alt with keypad Enter", KeypadEnter, ModRightAlt, {}, {}},
        {"Ctrl+Enter is still play", Return, ModLeftCtrl, {k(10), k(13)}, {su(13)}},
        {"Caps Lock key itself", CapsLock, ModCaps, {}, {ku(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same modifiers go with the press, the release and the repeat, so a row describes a
        // modifier that stays down throughout.
        EXPECT_EQ(show(translateHostKey(hostKey(Kind::Down, c.keycode, c.modifiers))), show(c.press));
        EXPECT_EQ(show(translateHostKey(hostKey(Kind::Up, c.keycode, c.modifiers))), show(c.release));
        // Auto-repeat reaches the game as further presses.
        EXPECT_EQ(show(translateHostKey(hostKey(Kind::Down, c.keycode, c.modifiers, true))), show(c.press));
    }
}

TEST(HostKeys, TextEventsProduceNothingSoNoCharacterArrivesTwice) {
    HostKeyEvent e = hostKey(Kind::Text, 0);
    // A typed letter comes from the host both as a key press and as text. The event is given real
    // text here so that the empty result comes from its kind and not from having nothing to pass
    // on.
    e.text[0] = 'a';
    EXPECT_TRUE(translateHostKey(e).empty());
}

TEST(HostKeys, CallsReachTheMatchingCallbacksInOrder) {
    // Static because the callbacks below are lambdas without captures, which can reach a static
    // local but not an ordinary one. It outlives the test body, so it is cleared first in case the
    // test runs more than once in a process.
    static std::vector<std::string> seen;
    seen.clear();
    KeyCallbacks cb;
    cb.keyboard = [](unsigned char c, int, int) { seen.push_back("k " + std::to_string(c)); };
    cb.keyboardUp = [](unsigned char c, int, int) { seen.push_back("ku " + std::to_string(c)); };
    cb.special = [](int c, int, int) { seen.push_back("s " + std::to_string(c)); };
    cb.specialUp = [](int c, int, int) { seen.push_back("su " + std::to_string(c)); };
    // One press of Return yields two calls to the same callback, 10 before 13. The release of 'q'
    // arrives as 81, the code of the capital letter.
    hostKeyTranslator(hostKey(Kind::Down, hostkey::Return), cb);
    hostKeyTranslator(hostKey(Kind::Up, 'q'), cb);
    hostKeyTranslator(hostKey(Kind::Down, hostkey::Left), cb);
    hostKeyTranslator(hostKey(Kind::Up, hostkey::Left), cb);
    EXPECT_EQ(seen, (std::vector<std::string>{"k 10", "k 13", "ku 81", "s 100", "su 100"}));
    // A missing callback is skipped, not called.
    runKeyCalls({k(1), su(2)}, KeyCallbacks{});
}

TEST(ControllerKeys, ButtonsDriveTheDeviceKeys) {
    struct Case {
        PadButton button;
        DeviceKey key;
    };
    // Guide and LeftStick map to None, which pins down that a known button may have no device key
    // at all.
    const std::vector<Case> cases = {
        {PadButton::A, DeviceKey::Play},
        {PadButton::Y, DeviceKey::Stop},
        {PadButton::X, DeviceKey::Rewind},
        {PadButton::B, DeviceKey::FastForward},
        {PadButton::LeftShoulder, DeviceKey::ShoulderLeft},
        {PadButton::RightShoulder, DeviceKey::ShoulderRight},
        {PadButton::Start, DeviceKey::App1},
        {PadButton::Back, DeviceKey::App2},
        {PadButton::DpadUp, DeviceKey::PadUp},
        {PadButton::DpadDown, DeviceKey::PadDown},
        {PadButton::DpadLeft, DeviceKey::PadLeft},
        {PadButton::DpadRight, DeviceKey::PadRight},
        {PadButton::Guide, DeviceKey::None},
        {PadButton::LeftStick, DeviceKey::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        EXPECT_EQ(padButtonDeviceKey(static_cast<int>(c.button)), c.key);
        // A fresh pad for each row, because a pad remembers held buttons and a leftover press
        // would change what the next row yields.
        ControllerPad pad;
        EXPECT_EQ(show(pad.onButton(static_cast<int>(c.button), true)), show(deviceKeyCalls(c.key, true)));
        EXPECT_EQ(show(pad.onButton(static_cast<int>(c.button), false)), show(deviceKeyCalls(c.key, false)));
    }
    // The play button's press is Enter's: line feed and carriage return.
    ControllerPad pad;
    EXPECT_EQ(show(pad.onButton(static_cast<int>(PadButton::A), true)), show({k(10), k(13)}));
    // The pad already holds A from the line above, so a second press report without a release
    // between them must add no calls.
    EXPECT_TRUE(pad.onButton(static_cast<int>(PadButton::A), true).empty()) << "a repeated report pressed again";
    // A number that belongs to no known button is ignored rather than treated as an error.
    EXPECT_TRUE(pad.onButton(99, true).empty());
}

TEST(ControllerKeys, StickAndDpadShareOneDirectionPad) {
    const int left = static_cast<int>(PadButton::DpadLeft);
    const int x = static_cast<int>(PadAxis::LeftX);
    const int y = static_cast<int>(PadAxis::LeftY);
    struct Step {
        const char* what;
        bool isAxis;
        int id;
        int value;  // axis position, or 1 / 0 for a button down / up
        KeyCalls expected;
    };
    // The rows run in order on one pad, and each relies on what the earlier ones left held.
    // Engaging takes one step past kStickEngage, while letting go takes a position closer to the
    // centre than kStickRelease, so a stick resting near one limit does not flutter. Left is held
    // by stick and d-pad together: it is pressed once, and released when the second of them lets
    // go. A jump from 20000 to -20000 releases right before it presses left.
    const std::vector<Step> steps = {
        {"inside the dead zone", true, x, -kStickEngage, {}},
        {"stick left engages", true, x, -kStickEngage - 1, {s(100)}},
        {"easing back but outside the release zone holds", true, x, -kStickRelease, {}},
        {"d-pad left while the stick holds left", false, left, 1, {}},
        {"stick centred: the d-pad still holds", true, x, 0, {}},
        {"d-pad let go: now left is released", false, left, 0, {su(100)}},
        {"stick right", true, x, 20000, {s(102)}},
        {"straight across to the left", true, x, -20000, {su(102), s(100)}},
        {"stick up on the other axis", true, y, -32768, {s(101)}},
        {"stick down at full", true, y, 32767, {su(101), s(103)}},
        {"within the release zone lets go", true, y, kStickRelease - 1, {su(103)}},
        {"another axis is ignored", true, 3, 32767, {}},
    };
    ControllerPad pad;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        // For a button row, value is a flag, so any nonzero number means down.
        const KeyCalls got = st.isAxis ? pad.onAxis(st.id, st.value) : pad.onButton(st.id, st.value != 0);
        EXPECT_EQ(show(got), show(st.expected));
    }
    // A controller that goes away lets go of whatever it still held.
    pad.onButton(static_cast<int>(PadButton::Y), true);
    // The stick's last horizontal position was -20000, so left is still held when Y goes down.
    // Both releases are due, the button's 17 ahead of the direction's 100, and a second call finds
    // nothing left to release.
    EXPECT_EQ(show(pad.releaseAll()), show({su(17), su(100)}));
    EXPECT_TRUE(pad.releaseAll().empty());
}

}  // namespace
