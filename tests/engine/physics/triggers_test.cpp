// Trigger volumes: enter / stay / leave as the game relies on them.
#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

// Moves, switches and releases bodies around trigger volumes and compares the events that both
// sides log. An EventLog on an object records its events as text with the other object's name, and
// summary() folds repeats, as in "stay bus x9". The step in which an overlap starts logs only the
// enter, and each later step of it one stay, so the expected counts follow from the number of
// steps run. Solid contacts go to the same log as "begin" and "cstay", which is why some checks
// filter by the volume's name.
TEST_F(PhysicsTest, BallRollingThroughAVolumeEntersStaysAndLeavesOnce) {
    floor();
    SceneObject& v = volume("bay", {5, 1, 0}, {2, 2, 2});
    auto& vlog = v.add<EventLog>();
    SceneObject& b = ball("ball", {0, 0.5f, 0}, 0.5f, 1);
    b.setTag("Player");
    auto& blog = b.add<EventLog>();
    steps(1);
    // The volume spans x = 4 to 6, so the ball overlaps it while its centre is between 3.5 and
    // 6.5. Three seconds carry it well past the far side, even when rolling slows it.
    b.require<RigidBody>().setVelocity({5, 0, 0});
    seconds(3);
    // Volume 2 m wide plus the ball's 1 m: 3 m at about 5 m/s, some 30 steps inside.
    ASSERT_EQ(vlog.count("enter ball"), 1) << vlog.summary();
    EXPECT_EQ(vlog.count("leave ball"), 1) << vlog.summary();
    EXPECT_GT(vlog.count("stay ball"), 20);
    EXPECT_EQ(vlog.events.front(), "enter ball");
    EXPECT_EQ(vlog.events.back(), "leave ball");
    EXPECT_EQ(vlog.enterTags, std::vector<std::string>{"Player"});
    std::string mirrored = vlog.summary();
    // Both sides must log the same sequence with the names swapped. The loop ends because " bay"
    // never contains the text it searches for.
    for (size_t p; (p = mirrored.find(" ball")) != std::string::npos;) mirrored.replace(p, 5, " bay");
    EXPECT_EQ(blog.summaryOf("bay"), mirrored);
}

// One body resting inside a volume; the action happens once it has settled.
struct InsideCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; all they get is the
    // body.
    void (*act)(SceneObject& body);
    const char* volumeSees;  // events after the action, folded
    const char* bodySees;
};

class BodyInsideVolume : public PhysicsTest, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(BodyInsideVolume, GetsExactlyTheseEvents) {
    floor();
    SceneObject& v = volume("bay", {0, 1, 0}, {6, 2, 6});
    auto& vlog = v.add<EventLog>();
    SceneObject& bus = box("bus", {0, 0.5f, 0}, Vec3(1), 100);
    std::vector<std::string> busEvents;  // outlives the bus when it is destroyed
    bus.add<EventLog>().sink = &busEvents;
    steps(10);
    // Ten steps give one enter and nine stays. Asserting this first makes sure that the action
    // starts from a running overlap, and clearing both logs then leaves only what follows it.
    ASSERT_EQ(vlog.summary(), "enter bus, stay bus x9");
    vlog.events.clear();
    busEvents.clear();
    GetParam().act(bus);
    // Four seconds are 200 steps of 0.02 s, hence the "x200" in the table.
    seconds(4);  // long enough for a resting body to fall asleep
    EXPECT_EQ(vlog.summaryOf("bus"), GetParam().volumeSees);
    // Reads the outside list, since the bus and its EventLog may be gone by now. The filter drops
    // the bus's contacts with the floor.
    EXPECT_EQ(EventLog::summaryOf(busEvents, "bay"), GetParam().bodySees);
}

// A sleeping body must go on getting its stays. MovedWithin puts the 1 m box at x = z = 2, so it
// reaches 2.5 and remains inside the volume's half-width of 3: the overlap never breaks, and no
// new enter may come.
INSTANTIATE_TEST_SUITE_P(
    Physics, BodyInsideVolume,
    ::testing::Values(
        InsideCase{"RestsAsleep", [](SceneObject&) {}, "stay bus x200", "stay bay x200"},
        InsideCase{"FrozenAndReleased",
                   [](SceneObject& b) {
                       // Three switches with no step between them, ending kinematic. None of them
                       // may show up as a leave and a second enter.
                       b.require<RigidBody>().setKinematic(true);
                       b.require<RigidBody>().setKinematic(false);
                       b.require<RigidBody>().setKinematic(true);
                   },
                   "stay bus x200", "stay bay x200"},
        InsideCase{"MovedWithin", [](SceneObject& b) { b.transform().setPosition({2, 0.5f, 2}); }, "stay bus x200",
                   "stay bay x200"},
        InsideCase{"ColliderSwitchedOff", [](SceneObject& b) { b.require<BoxCollider>().setEnabled(false); }, "",
                   ""},
        InsideCase{"Deactivated", [](SceneObject& b) { b.setActive(false); }, "", ""},
        InsideCase{"Destroyed", [](SceneObject& b) { b.engine().destroy(b); }, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, KinematicReleaseInsideVolumeKeepsTheOverlapGoing) {
    floor();
    SceneObject& v = volume("bay", {0, 1, 0}, {6, 2, 6});
    auto& vlog = v.add<EventLog>();
    SceneObject& bus = box("bus", {0, 0.5f, 0}, Vec3(1), 100);
    steps(5);
    auto& rb = bus.require<RigidBody>();
    for (int i = 0; i < 6; ++i) {
        // Even rounds make the body kinematic, odd ones release it. The steps add up to 5 + 6 * 3
        // = 23: one enter and 22 stays.
        rb.setKinematic(i % 2 == 0);
        steps(3);
    }
    EXPECT_EQ(vlog.summary(), "enter bus, stay bus x22");
}

TEST_F(PhysicsTest, LayersThatDoNotCollideNeitherTouchNorReport) {
    world().setLayersCollide(8, 9, false);
    SceneObject& fl = floor();
    fl.setLayer(9);
    SceneObject& v = volume("bay", {0, 1, 0}, {6, 2, 6});
    v.setLayer(9);
    auto& vlog = v.add<EventLog>();
    SceneObject& b = ball("ghost", {0, 3, 0}, 0.5f, 1);
    b.setLayer(8);
    auto& blog = b.add<EventLog>();
    seconds(1.5f);
    // Free fall for 1.5 s is about 11 m, from y = 3 to about -8, through the volume as well. A
    // ball held by the floor would stop at 0.5.
    EXPECT_LT(b.transform().position().y, -2.0f);  // fell through the floor
    EXPECT_EQ(vlog.summary(), "");
    EXPECT_EQ(blog.summary(), "");
}

// Switches an object on from inside a physics step.
class Activator : public Behaviour {
    SK_TYPE(Activator, Behaviour)
public:
    SceneObject* target = nullptr;
    int stepsSeen = 0;
    void physicsStep() override {
        // The equality makes this fire once, in the third step. The target must be set before
        // then.
        if (++stepsSeen == 3) target->setActive(true);
    }
};

TEST_F(PhysicsTest, ColliderActivatedInsideAVolumeDuringAStepGetsItsEnter) {
    SceneObject& v = volume("bay", {0, 0, 0}, {4, 4, 4});
    auto& vlog = v.add<EventLog>();
    SceneObject& p = ball("passenger", {0, 0, 0}, 0.3f, 1);
    p.require<RigidBody>().setUseGravity(false);
    // Switched off before the first step, so no enter can come early. With gravity off the ball
    // stays at the volume's centre until it is switched on.
    p.setActive(false);
    auto& plog = p.add<EventLog>();
    SceneObject& h = engine().createObject("host");
    h.add<Activator>().target = &p;
    // The third step is the one that activates the ball, so its enter must come in that same step.
    steps(3);
    EXPECT_EQ(vlog.summary(), "enter passenger");
    EXPECT_EQ(plog.summary(), "enter bay");
}

TEST_F(PhysicsTest, ChildCollidersReportToTheirObjectAndTheBodyButNotToEachOther) {
    floor();
    SceneObject& bus = engine().createObject("bus");
    bus.transform().setPosition({0, 0.5f, 0});
    bus.add<RigidBody>().setMass(1000);
    // The bus object has the body but no collider of its own; the floor contact it logs comes from
    // the hull.
    auto& busLog = bus.add<EventLog>();
    SceneObject& hull = engine().createObject("hull", &bus);
    hull.add<BoxCollider>().setSize({2, 1, 4});
    SceneObject& sensor = engine().createObject("sitcar", &bus);
    sensor.setTag("sitcar");
    sensor.transform().setLocalPosition({0, 0.4f, 0});
    auto& sc = sensor.add<BoxCollider>();
    sc.setSize({0.5f, 0.5f, 0.5f});
    sc.setTrigger(true);  // overlaps its own hull: nothing to report
    auto& sensorLog = sensor.add<EventLog>();
    SceneObject& v = volume("stop", {0, 1, 10}, {4, 3, 4});
    auto& vlog = v.add<EventLog>();
    steps(5);
    EXPECT_EQ(busLog.summary(), "begin floor, cstay floor x4");
    EXPECT_EQ(sensorLog.summary(), "");
    // Puts both child colliders inside the volume at once and lifts the hull off the floor.
    bus.transform().setPosition({0, 1, 10});
    steps(1);
    // Volume sees both colliders of the bus, each by its own object.
    EXPECT_EQ(vlog.count("enter hull"), 1);
    EXPECT_EQ(vlog.count("enter sitcar"), 1);
    EXPECT_EQ(vlog.enterTags.size(), 2u);
    EXPECT_EQ(sensorLog.summary(), "enter stop");
    EXPECT_EQ(busLog.count("enter stop"), 2);  // the body's object hears from both
    // The sensor has no body itself; its collider belongs to the one on its parent.
    EXPECT_EQ(sensor.require<BoxCollider>().attachedRigidbody(), &bus.require<RigidBody>());
}

TEST_F(PhysicsTest, ColliderMovedByItsTransformEntersAFixedVolume) {
    SceneObject& v = volume("end", {10, 0, 0}, {2, 2, 2});
    auto& vlog = v.add<EventLog>();
    SceneObject& walker = box("passenger", {0, 0, 0}, Vec3(0.5f), 0, false);
    walker.setTag("passengers");
    for (int i = 0; i < 100; ++i) {
        // The 0.5 m box overlaps the volume while its centre is between 8.75 and 11.25. At 0.2 m a
        // step that is i = 44 to 56, so the moves are too short to jump over it, and the walk ends
        // outside at 19.8.
        walker.transform().setPosition({0.2f * i, 0, 0});
        steps(1);
    }
    EXPECT_EQ(vlog.count("enter passenger"), 1);
    EXPECT_EQ(vlog.count("leave passenger"), 1);
    EXPECT_EQ(vlog.enterTags, std::vector<std::string>{"passengers"});
}

}  // namespace
}  // namespace sktest
