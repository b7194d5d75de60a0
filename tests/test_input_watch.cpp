/*
 * Checks which pointer, key and button events end the saver, and that the program passes on the
 * events that have a handler. Events are fed straight into an InputWatch over a recording fake
 * platform, and an ending shows up as a ProgramEnded exception. The pointer rule depends on the
 * position recorded by earlier events, so the order within a sequence matters and each case starts
 * with a fresh watch.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "startup/input_watch.h"
#include "startup/program.h"

namespace gribolin::testing {
namespace {

// The order of the members matters: shutdown is built from the platform and options, and watch
// from shutdown.
struct Watch {
  Recorded r;
  RunOptions options;
  Shutdown shutdown{r.platform(), options};
  InputWatch watch{shutdown};

  // The number of the event (from 1) that ended the saver, or 0.
  int feed(const std::vector<Event>& events) {
    // Stops at the first event that ends the saver, so later events in the list are not delivered.
    for (size_t i = 0; i < events.size(); ++i) {
      try {
        watch.handle(events[i]);
      } catch (const ProgramEnded&) {
        return static_cast<int>(i) + 1;
      }
    }
    return 0;
  }
};

Event moveTo(float x, float y) { return Event{Obj::Form1, EventName::MouseMove, x, y}; }

TEST(PointerRule, RecordsClearsAndEndsOnRealMovement) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    int endsAt;
  };
  // With nothing recorded, a move records its position; the same position again clears the record,
  // and a different one ends the saver. In the fourth row (1500, 900) is recorded and then
  // cleared, so (3000, 3000) is merely recorded. In the fractional row 100.5 is stored as 100, so
  // the second 100.5 differs from it and ends the saver.
  const Case cases[] = {
      {"at rest, however often", std::vector<Event>(9, moveTo(1500, 900)), 0},
      {"moved while recorded", {moveTo(1500, 900), moveTo(1515, 900)}, 2},
      {"moved down only", {moveTo(1500, 900), moveTo(1500, 885)}, 2},
      {"right after a clear, one event records", {moveTo(1500, 900), moveTo(1500, 900), moveTo(3000, 3000)}, 0},
      {"and the next different one ends",
       {moveTo(1500, 900), moveTo(1500, 900), moveTo(3000, 3000), moveTo(3015, 3000)},
       4},
      {"a record rounding to (0, 0) counts as none", {moveTo(0.4f, 0.3f), moveTo(45, 45)}, 0},
      {"a fractional twip never equals its record", {moveTo(100.5f, 30), moveTo(100.5f, 30)}, 2},
      {"beyond 32767 twips on a large screen", {moveTo(40000, 20000), moveTo(40000, 20000), moveTo(40000, 20000)}, 0},
  };
  for (const auto& c : cases) {
    Watch w;
    EXPECT_EQ(w.feed(c.events), c.endsAt) << c.what;
  }
  Watch w;
  // Rounding halves upwards would give 102 and 103, so the second coordinate is the one that tells
  // the two rules apart.
  w.feed({moveTo(101.5f, 102.5f)});
  EXPECT_EQ(w.watch.lastMouseX, 102) << "halves round to even";
  EXPECT_EQ(w.watch.lastMouseY, 102);
}

TEST(InputHandlers, ExactlyTheTableEndsTheSaver) {
  struct Case {
    Obj obj;
    EventName name;
    bool ends;
  };
  // Moves over Form1 are left out, because one move alone does not end the saver.
  std::vector<Case> cases;
  for (EventName e :
       {EventName::KeyDown, EventName::KeyPress, EventName::MouseDown, EventName::MouseUp, EventName::Click}) {
    cases.push_back({Obj::Form1, e, true});
  }
  for (int n = 0; n < 6; ++n) {
    for (EventName e : {EventName::KeyDown, EventName::KeyPress, EventName::MouseDown})
      cases.push_back({foto(n), e, true});
    for (EventName e : {EventName::MouseMove, EventName::MouseUp, EventName::Click})
      cases.push_back({foto(n), e, false});
  }
  for (const auto& c : cases) {
    Watch w;
    // The table behind handles and the real effect of the event are checked separately, as they
    // have to agree.
    EXPECT_EQ(InputWatch::handles(c.obj, c.name), c.ends) << objName(c.obj) << " " << eventNameText(c.name);
    EXPECT_EQ(w.feed({Event{c.obj, c.name, 30, 30}}) == 1, c.ends) << objName(c.obj) << " " << eventNameText(c.name);
    if (c.ends) {
      const std::vector<std::string> expected = {"cursor 1", "saver 1", "end"};
      EXPECT_EQ(w.r.lines(), expected);
    }
  }
}

TEST(InputHandlers, TheProgramRoutesOnlyHandledEvents) {
  FakePlatform fake;
  RunOptions options;
  Program program(fake, options);
  EXPECT_FALSE(program.handles(Obj::foto2, EventName::MouseMove)) << "the window gets no move over a holder";
  EXPECT_FALSE(program.handles(Obj::Form1, EventName::Change));
  EXPECT_TRUE(program.handles(Obj::Timer1, EventName::Timer));
  EXPECT_TRUE(program.handles(Obj::Form1, EventName::MouseMove));
}

}  // namespace
}  // namespace gribolin::testing
