// The headless timer's virtual clock and the written form of input scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_input.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/headless_timer.h"

namespace kw {
namespace {

// Counts tick calls without a cap, so it can be compared with the timer's capped count.
struct CountingListener : TickListener {
    void tick() override { ++ticks; }
    int ticks = 0;
};

TEST(HeadlessTimer, TickCountStopsAt32767AndResets) {
    HeadlessTimer timer;
    CountingListener listener;
    timer.set_tick_listener(&listener);
    EXPECT_EQ(timer.tick_count(), 0);
    // The odd microsecond is less than a tick and must not show in the count.
    timer.advance_us(3 * HeadlessTimer::MICROSECONDS_PER_TICK + 1);
    EXPECT_EQ(timer.tick_count(), 3);
    timer.advance_to_tick(40000);
    EXPECT_EQ(timer.tick_count(), Timer::TICK_MAX);
    // The listener is called for each tick, also for those past the cap: 40000 calls while the
    // count stands at 32767.
    EXPECT_EQ(listener.ticks, 40000);
    timer.reset_ticks();
    EXPECT_EQ(timer.tick_count(), 0);
    timer.wait_ticks(16);
    EXPECT_EQ(timer.tick_count(), 16);
    // A reset clears only the capped count. The running total goes on from 40000, and the 16 ticks
    // waited make it 40016.
    EXPECT_EQ(timer.ticks(), 40016u);
    timer.wait_until(10);  // already passed: no wait
    EXPECT_EQ(timer.ticks(), 40016u);
    timer.wait_until(60000);  // beyond the cap waits for the cap only
    EXPECT_EQ(timer.tick_count(), Timer::TICK_MAX);
}

// A frame is 1,000,000 / 70 = 14285.71 microseconds, not a whole number, so the clock has to carry
// the fraction; dropping it would end at 999,950.
TEST(HeadlessTimer, SeventyFramesMakeOneSecond) {
    HeadlessTimer timer;
    for (int i = 0; i < 70; ++i) timer.advance_frame();
    EXPECT_EQ(timer.now_us(), 1'000'000u);
    EXPECT_EQ(timer.ticks(), 500u);
}

TEST(HeadlessTimer, TimeOfDayRunsAtTheSystemClocksRate) {
    HeadlessTimer timer;
    // A day has 0x1800B0 ticks of the system clock, so this is the last one before midnight. Of
    // the 182 ticks that follow, one turns the count to 0 and 181 remain.
    timer.set_time_of_day(0x1800B0 - 1);
    EXPECT_EQ(timer.time_of_day_ticks(), 0x1800AFu);
    timer.advance_us(10'000'000);                // ten seconds: 182 ticks of the system clock
    EXPECT_EQ(timer.time_of_day_ticks(), 181u);  // turned over at midnight
}

TEST(InputScript, EventsAndTheirTimes) {
    const ScriptParse p = parse_input_script(
        "# walk right for a while\n"
        "at 120 down RIGHT\n"
        "wait 10\n"
        "up right   # and stop\n"
        "type \"A\"\n"
        "click 10 5\n"
        "char 219\n");
    ASSERT_TRUE(p.ok) << p.error;
    const auto& e = p.script.events;
    // One event each for down and up, four for the typed capital, three for the click and one for
    // the character: ten in all.
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].tick, 120u);
    EXPECT_TRUE(e[0].key.down);
    EXPECT_TRUE(e[0].key.extended);
    EXPECT_EQ(e[0].key.scan, 0x4D);
    // A wait adds to the script's running time: 120 + 10 = 130.
    EXPECT_EQ(e[1].tick, 130u);
    EXPECT_FALSE(e[1].key.down);
    // "A" is Shift, A, release A, release Shift.
    EXPECT_EQ(e[2].key.scan, 0x2A);
    EXPECT_EQ(e[3].key.scan, 0x1E);
    EXPECT_EQ(e[5].key.scan, 0x2A);
    EXPECT_FALSE(e[5].key.down);
    // A click away from the pointer: a move, a press and a release.
    EXPECT_EQ(e[6].kind, ScriptEvent::Kind::POINTER);
    EXPECT_EQ(e[6].pointer.bits, MOUSE_MOVED);
    // Clicks are written in text cells and stored in points, 8 wide and 14 high: column 10 is 80
    // and row 5 is 70.
    EXPECT_EQ(e[6].pointer.state.x, 80);
    EXPECT_EQ(e[6].pointer.state.y, 70);
    EXPECT_EQ(e[7].pointer.bits, MOUSE_LEFT_PRESSED);
    EXPECT_EQ(e[7].pointer.state.buttons, BUTTON_LEFT);
    EXPECT_EQ(e[8].pointer.bits, MOUSE_LEFT_RELEASED);
    EXPECT_EQ(e[8].pointer.state.buttons, 0);
    // A character given by its code has no key behind it, so scan is 0 and only ch is set.
    EXPECT_EQ(e[9].key.scan, 0);
    EXPECT_EQ(e[9].key.ch, 219);
    EXPECT_TRUE(p.script.mouse_present);
}

TEST(InputScript, TextEscapesAndUtf8) {
    // The script holds an escaped quote, a hexadecimal byte, a UTF-8 letter and an escaped return.
    // The letter becomes 0x82 in code page 437, the same as the byte before it.
    const ScriptParse p = parse_input_script("type \"\\\"\\x82\u00e9\\r\"");
    ASSERT_TRUE(p.ok) << p.error;
    std::vector<uint8_t> chars;
    for (const auto& e : p.script.events) {
        // Releases and the Shift for the quote are left out; a character without a key is recorded
        // by its code instead of its scan code.
        if (e.key.down && e.key.scan != 0x2A) chars.push_back(e.key.scan ? e.key.scan : e.key.ch);
    }
    EXPECT_EQ(chars, (std::vector<uint8_t>{0x28, 0x82, 0x82, 0x1C}));
}

TEST(InputScript, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        size_t line;
    };
    const Case cases[] = {
        {"down FOO", 1},
        {"wait 5\nat 2 down UP", 2},  // time goes backwards
        {"\n\nclick 80 0", 3},        // column out of range
        {"move 1", 1},
        {"type \"open", 1},
        {"type \"\\q\"", 1},
        {"jump 3", 1},
        {"press CTRL+", 1},
        {"char 0", 1},
        {"mouse down middle", 1},
        {"type \"\x01\"", 1},
        {"wait -1", 1},
        {"at", 1},
    };
    for (const auto& c : cases) {
        const ScriptParse p = parse_input_script(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.error_line, c.line) << c.text;
        EXPECT_FALSE(p.error.empty()) << c.text;
        // A script that fails to parse hands back no events, so nothing of it can be played.
        EXPECT_TRUE(p.script.events.empty()) << c.text;
    }
}

// Stands in for both receivers, always reports room for typed keys, and keeps the events in the
// order they came.
struct RecordingSinks : KeySink, MouseSink {
    void key_event(const KeyEvent& e) override { keys.push_back(e); }
    bool typed_room() const override { return true; }
    void mouse_event(const PointerEvent& e) override { mouse.push_back(e); }
    std::vector<KeyEvent> keys;
    std::vector<PointerEvent> mouse;
};

TEST(HeadlessInput, PlaysEventsAsTheClockReachesThem) {
    HeadlessTimer timer;
    HeadlessInput input(timer);
    RecordingSinks sinks;
    input.set_key_sink(&sinks);
    input.set_mouse_sink(&sinks);
    timer.advance_to_tick(1000);  // times count from loading
    ASSERT_TRUE(input.load_text("down SHIFT\nat 50 press Q\nat 60 rclick 3 2\nat 70 up SHIFT"));
    input.poll();
    ASSERT_EQ(sinks.keys.size(), 1u);
    // Loading happened at tick 1000, so the key press is due at 1050. This wait ends at 1055, past
    // the press and its release but before the click at 1060.
    timer.wait_ticks(55);
    ASSERT_EQ(sinks.keys.size(), 3u);
    // Shift is still held from the first line, so ch is the capital while plain stays the letter
    // without modifiers.
    EXPECT_EQ(sinks.keys[1].ch, 'Q');
    EXPECT_EQ(sinks.keys[1].plain, 'q');
    EXPECT_EQ(sinks.keys[1].mods, MOD_SHIFT);
    EXPECT_TRUE(sinks.mouse.empty());
    input.wait();  // moves the clock to the click
    EXPECT_EQ(timer.ticks(), 1060u);
    ASSERT_EQ(sinks.mouse.size(), 3u);
    EXPECT_EQ(sinks.mouse[1].bits, MOUSE_RIGHT_PRESSED);
    // Column 3 and row 2 in points: 3 * 8 = 24 and 2 * 14 = 28.
    EXPECT_EQ(input.mouse_state().x, 24);
    EXPECT_EQ(input.mouse_state().y, 28);
    input.wait();
    EXPECT_EQ(sinks.keys.back().mods, 0);
    EXPECT_EQ(input.events_left(), 0u);
    // With no events left a wait could never end, so it throws instead.
    EXPECT_THROW(input.wait(), ScriptEnded);
}

struct CountingWatcher : ClockWatcher {
    void clock_moved() override { ++moves; }
    int moves = 0;
};

// A wait moves the clock in one step whatever its length: waiting for an event
// hours or years ahead must not take the machine's time tick by tick.
TEST(HeadlessTimer, AWaitJumpsTheClockAndTheWatcherSeesItOnce) {
    HeadlessTimer timer;
    CountingWatcher watcher;
    timer.set_watcher(&watcher);
    timer.advance_to_tick(1'000'000);
    EXPECT_EQ(watcher.moves, 1);
    EXPECT_EQ(timer.ticks(), 1'000'000u);
    EXPECT_EQ(timer.now_us(), 1'000'000u * HeadlessTimer::MICROSECONDS_PER_TICK);
    timer.advance_us(HeadlessTimer::MICROSECONDS_PER_TICK - 1);  // not a whole tick
    EXPECT_EQ(timer.ticks(), 1'000'000u);
    timer.advance_us(1);
    EXPECT_EQ(timer.ticks(), 1'000'001u);
    // One call for each advance, also for the one that did not complete a tick. The leftover time
    // is kept, which is why a single microsecond more finished it.
    EXPECT_EQ(watcher.moves, 3);
    timer.set_watcher(nullptr);
}

TEST(HeadlessInput, WaitingForAFarEventJumpsStraightToIt) {
    HeadlessTimer timer;
    HeadlessInput input(timer);
    RecordingSinks sinks;
    input.set_key_sink(&sinks);
    // The first time is the largest 32-bit value and the wait goes past it to 4294967300, so event
    // times and the clock must not wrap at 32 bits.
    ASSERT_TRUE(input.load_text("at 4294967295 press A\nwait 5\npress B"));
    input.wait();
    EXPECT_EQ(timer.ticks(), 4294967295u);
    ASSERT_EQ(sinks.keys.size(), 2u);
    EXPECT_EQ(sinks.keys[0].ch, 'a');
    timer.wait_ticks(3);  // the events due in a wait are played at its end, in order
    EXPECT_EQ(sinks.keys.size(), 2u);
    timer.wait_ticks(2);
    ASSERT_EQ(sinks.keys.size(), 4u);
    EXPECT_EQ(sinks.keys[2].ch, 'b');
}

TEST(HeadlessInput, NoMouseMeansNoMouseEvents) {
    HeadlessTimer timer;
    HeadlessInput input(timer);
    RecordingSinks sinks;
    input.set_mouse_sink(&sinks);
    ASSERT_TRUE(input.load_text("nomouse\nclick 1 1"));
    // The script's nomouse line decides this, and the click written after it is never delivered.
    EXPECT_FALSE(input.detect_mouse());
    input.poll();
    EXPECT_TRUE(sinks.mouse.empty());
}

TEST(HeadlessPlatform, TheDisplaysFramesMoveTheClockThatPlaysTheScript) {
    HeadlessPlatform p;
    ASSERT_EQ(p.services.input, &p.input);
    ASSERT_EQ(p.services.timer, &p.timer);
    RecordingSinks sinks;
    p.input.set_key_sink(&sinks);
    ASSERT_TRUE(p.input.load_text("at 500 press ESC"));
    // 69 frames reach about tick 492, still short of the press at 500.
    for (int i = 0; i < 69; ++i) p.display.wait_retrace();
    EXPECT_TRUE(sinks.keys.empty());
    p.display.wait_retrace();  // the seventieth frame ends the first second
    EXPECT_EQ(p.timer.ticks(), 500u);
    EXPECT_EQ(sinks.keys.size(), 2u);
}

}  // namespace
}  // namespace kw
