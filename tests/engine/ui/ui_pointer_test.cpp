// Pointer routing: hit tests, presses held across frames, clicks, several
// fingers, and the modal owner an advert uses.
#include <functional>

#include "alloc_counter/alloc_counter.h"
#include "engine/ui/ui_pointer.h"
#include "ui_fixture.h"

using namespace sk;
using uitest::bind;
using uitest::trail;
using uitest::UiProbe;
using uitest::UiTest;
using Trail = std::vector<std::string>;

namespace {

// Three stacked squares around the centre; "front" comes last in scene order,
// so it is drawn (and hit) on top where they overlap.
struct Stack {
    // Both pointers only refer to objects that the engine created. A test that builds more than
    // one stack destroys them through the engine before the next, because leftover squares would
    // lie at the same place and be hit instead.
    SceneObject* back;
    SceneObject* front;
};

}  // namespace

// Adds builders for the elements under the pointer to the shared UI world. Positions are offsets
// from the canvas centre, (640, 360) on the 1280 x 720 canvas, while pointer calls take canvas
// coordinates, so an element built at (0, 200) is pressed at (640, 560).
class PointerTest : public UiTest {
protected:
    // The back square covers (490, 210)-(790, 510) and the front one (640, 310)-(740, 410), wholly
    // inside it. Any point on the front is therefore on both, and only the drawing order or the
    // front's state decides which is hit.
    Stack stack() {
        SceneObject& back = element("back", Vec2(0), Vec2(300, 300));
        back.add<Image>();
        SceneObject& front = element("front", Vec2(50, 0), Vec2(100, 100));
        front.add<Image>();
        return {&back, &front};
    }
    // No Image is added: the trigger component alone makes the element take presses. Each event
    // gets one binding, so a trail entry carries the name of the target probe, not the name of
    // this element.
    PointerTrigger& trigger(const std::string& name, Vec2 at, UiProbe& target) {
        SceneObject& o = element(name, at, Vec2(100, 100));
        auto& t = o.add<PointerTrigger>();
        t.onPointerDown.push_back(bind(target, "Down"));
        t.onDrag.push_back(bind(target, "Drag"));
        t.onPointerUp.push_back(bind(target, "Up"));
        return t;
    }
    // The button spans 50 px to each side of its centre and 30 px up and down. Only the click is
    // bound, so a press or a release that makes no click leaves nothing in the trail.
    Button& button(const std::string& name, Vec2 at, UiProbe& target) {
        SceneObject& o = element(name, at, Vec2(100, 60));
        o.add<Image>();
        auto& b = o.add<Button>();
        b.onClick.push_back(bind(target, "Clicked"));
        return b;
    }
};

// Runs each change on a fresh stack and asks again at the same point, so a difference in the
// answer comes from the change alone. No frame runs in between: the hit test must read activity,
// parents and sibling order as they are at the call.
TEST_F(PointerTest, HitTestPicksTheTopmostElementThatTakesPointers) {
    // The first point is the centre of the front square. The second has x = 540, left of the
    // front's edge at 640 but right of the back's edge at 490.
    const Vec2 overlap(690, 360), backOnly(540, 360);
    struct Case {
        const char* name;
        // The changes capture nothing, so a plain function pointer can hold them; a lambda that
        // needs the fixture would not convert.
        void (*change)(Stack&);
        const char* atOverlap;
    };
    const Case cases[] = {
        {"front is drawn last", [](Stack&) {}, "front"},
        {"front hidden", [](Stack& s) { s.front->setActive(false); }, "back"},
        {"front image disabled", [](Stack& s) { s.front->require<Image>().setEnabled(false); }, "back"},
        {"front not a raycast target", [](Stack& s) { s.front->require<Image>().raycastTarget = false; }, "back"},
        {"front's image off but a button on it",
         [](Stack& s) {
             // With the image off, the button is the only thing on the front that can take the
             // pointer, which shows that a control needs no enabled image to be hit.
             s.front->require<Image>().setEnabled(false);
             s.front->add<Button>();
         },
         "front"},
        {"front's parent hidden",
         [](Stack& s) {
             // Once the front is a child of the back, deactivating the back hides both, and no
             // candidate is left at the point.
             s.front->setParent(s.back, true);
             s.back->setActive(false);
         },
         ""},
        {"front moved before back in scene order", [](Stack& s) { s.front->setSiblingIndex(s.back->siblingIndex()); },
         "back"},
        {"front as back's child is drawn over it", [](Stack& s) { s.front->setParent(s.back, true); }, "front"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s = stack();
        c.change(s);
        SceneObject* hit = pointer().hitTest(overlap);
        // A miss returns null, so it is turned into an empty name before the comparison instead of
        // calling name() on it.
        EXPECT_EQ(hit ? hit->name() : std::string(), c.atOverlap);
        // Outside a frame a destroyed object is freed at once, so the child goes with its parent.
        if (s.front->parent() != s.back) engine().destroy(*s.front);
        engine().destroy(*s.back);
    }
    Stack s = stack();
    EXPECT_EQ(pointer().hitTest(backOnly), s.back);
    EXPECT_EQ(pointer().hitTest(Vec2(10, 10)), nullptr);
    // A plain image takes the touch but handles nothing.
    EXPECT_EQ(pointer().handlerAt(overlap), nullptr);
}

// Follows one pointer through press, hold, drag and release. The probe marks its own frame hooks,
// so the trail shows both which events fired and in which phase of the frame they did.
TEST_F(PointerTest, PressDragAndReleaseFireTheTriggerInTheHandlerPhase) {
    UiProbe& target = probe("pedal");
    target.markFrames = true;
    PointerTrigger& t = trigger("accelerator", Vec2(0), target);
    // This frame already records its own "frame" and "after" marks, so the trail is cleared after
    // it and the next record starts with the press.
    frame();
    trail().clear();

    pointer().pointerDown(1, Vec2(640, 360));
    EXPECT_TRUE(trail().empty()) << "handlers wait for the frame";
    frame();
    EXPECT_EQ(trail(), (Trail{"frame", "pedal.Down", "after"}));
    EXPECT_TRUE(t.isHeld());

    // Held across frames with no events; drags follow the pointer even off the control.
    trail().clear();
    // Three idle frames must add only their own marks. The drag then falls in a fourth frame,
    // which gives four "frame"/"after" pairs with a single "pedal.Drag" inside the last. A drag
    // repeated for every held frame would break this sequence.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(t.isHeld());
    // The point is far outside the trigger's square, (590, 310)-(690, 410). The drag arrives
    // because the press tied pointer 1 to the trigger, not because of what lies under the pointer
    // now.
    pointer().pointerMove(1, Vec2(900, 100));
    frame();
    EXPECT_EQ(trail(), (Trail{"frame", "after", "frame", "after", "frame", "after", "frame", "pedal.Drag", "after"}));
    EXPECT_EQ(t.lastPosition(), Vec2(900, 100));
    EXPECT_EQ(t.lastPointerId(), 1);

    trail().clear();
    pointer().pointerUp(1, Vec2(900, 100));
    frame();
    EXPECT_EQ(trail(), (Trail{"frame", "pedal.Up", "after"}));
    EXPECT_FALSE(t.isHeld());
    EXPECT_FALSE(pointer().isDown(1));

    // Moves with nothing held reach nothing.
    trail().clear();
    // The point is back on the trigger, but the release ended the hold, and a move alone does not
    // start a new one.
    pointer().pointerMove(1, Vec2(640, 360));
    frame();
    EXPECT_EQ(trail(), (Trail{"frame", "after"}));
}

// The label is a child with its own image, so it is the topmost hit, yet it has no handler. The
// press goes up to the nearest ancestor that has one, which is why hitTest and handlerAt differ at
// the same point.
TEST_F(PointerTest, ALabelInsideAControlPressesTheControl) {
    UiProbe& target = probe("target");
    PointerTrigger& t = trigger("nitro", Vec2(0), target);
    SceneObject& label = element("label", Vec2(0), Vec2(40, 20), &t.object());
    label.add<Image>();
    EXPECT_EQ(pointer().hitTest(Vec2(640, 360)), &label);
    EXPECT_EQ(pointer().handlerAt(Vec2(640, 360)), &t.object());
    pointer().pointerDown(0, Vec2(640, 360));
    frame();
    EXPECT_EQ(trail(), (Trail{"target.Down"}));
}

// A click needs both the press and the release on the button. The pointer may move in between: the
// first case presses at (640, 360) and lets go at (600, 340), still within the bounds.
TEST_F(PointerTest, AButtonClicksOnlyWhenReleasedOnIt) {
    UiProbe& target = probe("menu");
    Button& b = button("play", Vec2(0), target);  // (590, 330)-(690, 390)
    const Vec2 inside(640, 360), elsewhere(640, 600);
    struct Case {
        const char* name;
        Vec2 down, up;
        bool clicks;
    };
    const Case cases[] = {
        {"down and up inside", inside, Vec2(600, 340), true},
        {"slid off before release", inside, elsewhere, false},
        {"pressed elsewhere, released on it", elsewhere, inside, false},
    };
    // clickCount() is never reset between cases, so the expected value is a running total; it is 1
    // when the table is done.
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trail().clear();
        pointer().pointerDown(3, c.down);
        frame();
        // Checked after the press has had its frame, because the press is only queued until then.
        // The only cases that should hold the button are those that start inside it.
        EXPECT_EQ(b.isPressed(), c.down == inside);
        pointer().pointerUp(3, c.up);
        frame();
        expected += c.clicks ? 1 : 0;
        EXPECT_EQ(b.clickCount(), expected);
        EXPECT_EQ(trail(), c.clicks ? Trail{"menu.Clicked"} : Trail{});
        EXPECT_FALSE(b.isPressed());
    }
    // Not interactable: pressed and released on it, no click.
    b.interactable = false;
    // Press and release are queued together and handled in order within one frame; a tap shorter
    // than a frame takes this same path.
    pointer().pointerDown(3, inside);
    pointer().pointerUp(3, inside);
    frame();
    EXPECT_EQ(b.clickCount(), expected);

    // A key bound to it presses it directly, even under something drawn on top.
    b.interactable = true;
    // The cover spans (440, 160)-(840, 560) and comes later in scene order, so an ordinary press
    // at the centre would hit it. pressElement names its target and skips the hit test, and the
    // release with the same id, 100, still counts as a click on the button.
    element("cover", Vec2(0), Vec2(400, 400)).add<Image>();
    EXPECT_TRUE(pointer().pressElement(100, b.object(), inside));
    pointer().pointerUp(100, inside);
    frame();
    EXPECT_EQ(b.clickCount(), expected + 1);
}

// Only the target of the bindings is inactive; the controls being pressed are active. Its
// operations must still run, or a button could not open a panel that starts hidden.
TEST_F(PointerTest, BindingsReachHandlersOnHiddenPanels) {
    UiProbe& target = probe("pausePanel");
    target.object().setActive(false);  // a panel that opens later
    trigger("pause", Vec2(0), target);
    Button& b = button("resume", Vec2(0, 200), target);
    // This is the second binding on the same click. Bindings run in the order they were added, so
    // "Tag 7" follows "Clicked" in the trail.
    b.onClick.push_back(bind(target, "Tag", OpArg::ofInt(7)));
    pointer().pointerDown(0, Vec2(640, 360));
    pointer().pointerUp(0, Vec2(640, 360));
    pointer().pointerDown(0, Vec2(640, 560));
    pointer().pointerUp(0, Vec2(640, 560));
    frame();
    EXPECT_EQ(trail(), (Trail{"pausePanel.Down", "pausePanel.Up", "pausePanel.Clicked", "pausePanel.Tag 7"}));
}

// Each pointer id keeps its own press, so moving or lifting one finger must leave the control held
// by the other alone.
TEST_F(PointerTest, TwoFingersHoldTwoControlsIndependently) {
    UiProbe& gas = probe("gas");
    UiProbe& brake = probe("brake");
    PointerTrigger& a = trigger("accelerator", Vec2(300, 0), gas);   // (890, 310)-(990, 410)
    PointerTrigger& b = trigger("brakePedal", Vec2(-300, 0), brake);  // (290, 310)-(390, 410)
    pointer().pointerDown(11, Vec2(940, 360));
    pointer().pointerDown(12, Vec2(340, 360));
    frame();
    EXPECT_TRUE(a.isHeld());
    EXPECT_TRUE(b.isHeld());
    EXPECT_EQ(pointer().downCount(), 2);
    EXPECT_EQ(pointer().pressedBy(11), &a.object());

    trail().clear();
    // Both events wait for the same frame and are handled in the order they were queued: the drag
    // of finger 11 first, then the release of finger 12.
    pointer().pointerMove(11, Vec2(950, 370));
    pointer().pointerUp(12, Vec2(340, 360));
    frame();
    EXPECT_EQ(trail(), (Trail{"gas.Drag", "brake.Up"}));
    EXPECT_TRUE(a.isHeld());
    EXPECT_FALSE(b.isHeld());
    EXPECT_EQ(a.lastPosition(), Vec2(950, 370));

    // A finger whose release was lost lets go before it presses again.
    trail().clear();
    // Finger 11 still holds the accelerator here, as no release was sent for it. The new press
    // first fires "gas.Up" and only then "brake.Down"; without that, the accelerator would stay
    // held with no finger on it.
    pointer().pointerDown(11, Vec2(340, 360));
    frame();
    EXPECT_EQ(trail(), (Trail{"gas.Up", "brake.Down"}));
}

TEST_F(PointerTest, AModalOwnerTakesAllPointerInputButLetsHeldControlsGo) {
    UiProbe& target = probe("level");
    PointerTrigger& pedal = trigger("pedal", Vec2(0), target);
    Button& b = button("pause", Vec2(0, 200), target);

    std::vector<UiEvent::Kind> seen;
    bool advertShown = false;
    // The callback sees each event before the scene does and returns true to keep it. It captures
    // locals by reference, so it must not be called after this test body ends; clearModal below
    // drops it in time.
    pointer().setModal([&](UiEvent::Kind kind, int, Vec2) {
        seen.push_back(kind);
        return advertShown;
    });

    // A finger on the pedal when the advert appears.
    pointer().pointerDown(1, Vec2(640, 360));
    frame();
    ASSERT_TRUE(pedal.isHeld());
    advertShown = true;
    trail().clear();
    pointer().pointerMove(1, Vec2(650, 360));
    pointer().pointerDown(2, Vec2(640, 560));  // a tap on the pause button, under the advert
    pointer().pointerUp(2, Vec2(640, 560));
    pointer().pointerUp(1, Vec2(650, 360));
    frame();
    EXPECT_EQ(trail(), (Trail{"level.Up"})) << "only the release of what was held";
    EXPECT_FALSE(pedal.isHeld());
    EXPECT_EQ(b.clickCount(), 0);
    // The first entry is the press on the pedal, seen although the callback returned false for it.
    // The move is reported as a drag. The last release is listed here and also reached the pedal:
    // keeping a release from the scene does not leave a control stuck.
    EXPECT_EQ(seen, (std::vector<UiEvent::Kind>{UiEvent::PointerDown, UiEvent::PointerDrag, UiEvent::PointerDown,
                                                UiEvent::PointerUp, UiEvent::PointerUp}));
    // A press by element is refused too while the modal owner takes the input, so a bound key
    // cannot reach a button under the advert.
    EXPECT_FALSE(pointer().pressElement(5, b.object(), Vec2(0)));

    // Closed again: the scene has the input back.
    advertShown = false;
    pointer().pointerDown(2, Vec2(640, 560));
    pointer().pointerUp(2, Vec2(640, 560));
    frame();
    EXPECT_EQ(b.clickCount(), 1);
    pointer().clearModal();
    EXPECT_FALSE(pointer().hasModal());
}

// Covers two ways of losing a held control: it is hidden after the press was handled, or destroyed
// while the press is still queued. In both, the trail must show no late Up.
TEST_F(PointerTest, HiddenOrDestroyedControlsLetGoQuietly) {
    UiProbe& target = probe("wheelTarget");
    PointerTrigger& t = trigger("wheel", Vec2(0), target);
    pointer().pointerDown(1, Vec2(640, 360));
    frame();
    t.object().setActive(false);  // the scheme changed under the finger
    // The hold ends inside setActive itself, with no frame in between, and showing the control
    // again does not bring it back.
    EXPECT_FALSE(t.isHeld());
    trail().clear();
    pointer().pointerUp(1, Vec2(640, 360));
    frame();
    EXPECT_TRUE(trail().empty());
    t.object().setActive(true);
    EXPECT_FALSE(t.isHeld());

    pointer().pointerDown(2, Vec2(640, 360));
    // The press of pointer 2 has not been handled yet, so the queued events come to a frame in
    // which their element no longer exists. The reference t is dead from here on and must not be
    // used.
    engine().destroy(t.object());
    pointer().pointerMove(2, Vec2(600, 360));
    pointer().pointerUp(2, Vec2(600, 360));
    frame();
    EXPECT_EQ(pointer().pressedBy(2), nullptr);
    EXPECT_EQ(trail(), Trail{});
}

// The walk passes over trees it found without UI elements; every way of
// bringing an element into such a tree after a query must be seen by the next.
TEST_F(PointerTest, ElementsBroughtIntoTreesWithoutUiAreHit) {
    const Vec2 centre(640, 360);
    struct Case {
        const char* name;
        // Some of these lambdas capture the fixture to create elements, so std::function is
        // needed. The parameter hides the fixture's own member named world.
        std::function<SceneObject*(SceneObject& world)> bring;
    };
    const Case cases[] = {
        {"an element made under a world object",
         [this](SceneObject& world) {
             SceneObject& o = element("made", Vec2(0), Vec2(100, 100), &world);
             o.add<Image>();
             return &o;
         }},
        {"a world object given a rect",
         [](SceneObject& world) {
             SceneObject& o = *world.findChild("prop");
             o.add<UiRect>().setPoint(Vec2(0.5f), Vec2(100, 100), Vec2(0));
             o.add<Image>();
             return &o;
         }},
        {"a root element moved under a world object",
         [this](SceneObject& world) {
             SceneObject& o = element("moved", Vec2(0), Vec2(100, 100));
             o.add<Image>();
             // The query before the move makes the walk meet the element as a root first, so the
             // next query has to notice that it changed trees.
             EXPECT_EQ(pointer().hitTest(Vec2(640, 360)), &o);
             o.setParent(&world, false);
             return &o;
         }},
        {"a detached element attached under a world object",
         [this](SceneObject& world) {
             SceneObject& o = engine().createDetached("attached");
             o.add<UiRect>().setPoint(Vec2(0.5f), Vec2(100, 100), Vec2(0));
             o.add<Image>();
             // A detached element is not part of the scene, so it cannot be hit before it is
             // attached.
             EXPECT_EQ(pointer().hitTest(Vec2(640, 360)), nullptr);
             engine().attach(o, world.findChild("prop"));
             return &o;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& world = engine().createObject("world");
        engine().createObject("prop", &world);
        // This query is needed before the change: it lets the walk meet the tree while it has no
        // UI. Without it, a stale "nothing here" could not show up in the query that follows.
        EXPECT_EQ(pointer().hitTest(centre), nullptr);
        SceneObject* o = c.bring(world);
        EXPECT_EQ(pointer().hitTest(centre), o);
        engine().destroy(world);
        EXPECT_EQ(pointer().hitTest(centre), nullptr);
    }
}

TEST_F(PointerTest, TriggersAddedAtRunTimeTakePresses) {
    UiProbe& target = probe("steering");
    SceneObject& wheel = element("wheelImage", Vec2(0), Vec2(200, 200));
    wheel.add<Image>();
    // The first call adds the trigger and the second returns the same one, so callers can ask for
    // it repeatedly without stacking components or losing bindings.
    PointerTrigger& t = PointerTrigger::on(wheel);
    EXPECT_EQ(&PointerTrigger::on(wheel), &t);
    t.onPointerDown.push_back(bind(target, "Down"));
    pointer().pointerDown(0, Vec2(700, 400));
    frame();
    EXPECT_EQ(trail(), (Trail{"steering.Down"}));
    EXPECT_EQ(t.lastPosition(), Vec2(700, 400));
}

TEST_F(PointerTest, RoutingAllocatesNothingOnceWarm) {
    UiProbe& target = probe("pedal");
    trigger("accelerator", Vec2(0), target);
    UiProbe& menu = probe("menu");
    button("ok", Vec2(0, 200), menu);
    // The two presses overlap, so the slots for two pointers and the event queue reach their full
    // use in one pass.
    auto cycle = [&] {
        pointer().pointerDown(1, Vec2(640, 360));
        pointer().pointerDown(2, Vec2(640, 560));
        pointer().pointerMove(1, Vec2(650, 370));
        pointer().pointerUp(1, Vec2(650, 370));
        pointer().pointerUp(2, Vec2(640, 560));
    };
    // The first pass may allocate while buffers grow. The counter is read only after it, so the
    // loop measures the steady state.
    cycle();
    frame();
    trail().clear();
    // clear() keeps the capacity, and 1024 entries leave ample room for the 80 the loop adds; a
    // growing trail would otherwise be counted as an allocation by the routing.
    trail().reserve(1024);  // the probe's own record; its short strings need no heap
    uint64_t before = skalloc::allocations();
    for (int i = 0; i < 20; ++i) {
        cycle();
        frame();
    }
    EXPECT_EQ(skalloc::allocations(), before);
    EXPECT_EQ(trail().size(), 20u * 4);  // down, drag, up on the pedal; the click
}
