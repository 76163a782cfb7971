// The path mover as the game uses it: enabling starts the walk at the path's
// start, Pause and Resume hold and release it, loops wrap, once-paths stop.
#include <functional>

#include "motion_fixture.h"

using namespace sk;

namespace sktest {
namespace {

using Run = std::function<void(float seconds)>;

// One walk and the state it must end in. Headings are yaw in degrees, with 0 along +Z and 90 along
// +X. The cases with turnSpeed 0 expect the heading of the current segment at once, with no swing
// at corners.
struct PathCase {
    const char* name;
    std::vector<Vec3> points;
    bool loop;
    float speed;
    float turnSpeed;
    // A plain function pointer, so the lambdas in the table cannot capture the fixture; the means
    // to let time pass comes in as `run`.
    void (*act)(PathMover& m, const Run& run);
    Vec3 position;
    float heading;
    bool finished;
};

class PathCases : public MotionTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathCases, EndsWhereExpected) {
    const PathCase& c = GetParam();
    PathMover& m = mover("car", c.points, c.speed);
    m.loop = c.loop;
    m.turnSpeed = c.turnSpeed;
    // Far from the paths in the table, so a case can only end in the right place if enabling moves
    // the object to the path's start.
    m.transform().setPosition({50, 3, -7});  // wherever the scene left it
    // One frame with the mover still disabled, before the case acts.
    steps(1);
    c.act(m, [this](float s) { seconds(s); });
    Vec3 p = m.transform().position();
    EXPECT_NEAR(p.x, c.position.x, 1e-3f);
    EXPECT_NEAR(p.y, c.position.y, 1e-3f);
    EXPECT_NEAR(p.z, c.position.z, 1e-3f);
    // The mover's own heading and the yaw written to the transform are checked apart, since one
    // could be right while the other lags.
    EXPECT_NEAR(deltaAngle(m.heading(), c.heading), 0, 0.01f) << m.heading();
    EXPECT_NEAR(deltaAngle(m.transform().eulerAngles().y, c.heading), 0, 0.01f);
    EXPECT_EQ(m.finished(), c.finished);
}

const std::vector<Vec3> kLine = {{0, 0, 0}, {10, 0, 0}};
// Three sides make 30 m; the closing side back to the first point, walked only when looping, makes
// it 40 m.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
// At 2 m/s the corner comes after 1 s, which leaves time to watch a limited turn.
const std::vector<Vec3> kCorner = {{0, 0, 0}, {2, 0, 0}, {2, 0, 10}};

// The first case repeats its first point. That segment has no length and gives no direction, so
// the heading must come from the next distinct point: from z = 5 to z = -15 is along -Z, which is
// 180.
INSTANTIATE_TEST_SUITE_P(
    Motion, PathCases,
    ::testing::Values(
        PathCase{"EnablingPutsItOnTheFirstPointFacingTheSecond", {{5, 1, 5}, {5, 1, 5}, {5, 1, -15}}, false, 2, 0,
                 [](PathMover& m, const Run&) { m.setEnabled(true); }, {5, 1, 5}, 180, false},
        PathCase{"WalksAtItsSpeed", kLine, false, 2, 0,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     // 1 s at 2 m/s is 2 m.
                     run(1);
                 },
                 {2, 0, 0}, 90, false},
        PathCase{"DisabledItStaysPut", kLine, false, 2, 0,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     run(0.5f);
                     m.setEnabled(false);
                     // Walking on for this second would add 2 m to the 1 m already covered.
                     run(1);
                 },
                 {1, 0, 0}, 90, false},
        PathCase{"PauseAndResumeRepeatedHoldAndReleaseOnce", kLine, false, 2, 0,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     m.Resume();  // on a moving mover: nothing
                     run(0.5f);
                     // Goes through the call by name, which must report that it found the method;
                     // the direct call after it makes the second Pause.
                     EXPECT_TRUE(m.call("Pause"));
                     m.Pause();
                     run(1);
                     EXPECT_TRUE(m.isPaused());
                     EXPECT_TRUE(m.call("Resume"));  // one Resume releases both Pauses
                     m.Resume();
                     // Only the two half seconds outside the pause count: 1 s at 2 m/s ends at x =
                     // 2.
                     run(0.5f);
                 },
                 {2, 0, 0}, 90, false},
        PathCase{"LoopWrapsToTheStartAndGoesOn", kSquare, true, 10, 0,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     // 40 m at 10 m/s is exactly one round, so the object is back on the first
                     // point.
                     run(4);
                     EXPECT_NEAR(glm::length(m.transform().position()), 0, 1e-3f) << "a full round";
                     run(0.5f);
                 },
                 {5, 0, 0}, 90, false},
        PathCase{"OnceStopsOnTheLastPointAndStays", kSquare, false, 10, 0,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     // The 30 m are done after 3 s; the other 3 s show that it neither wraps nor
                     // overshoots. It keeps the heading of the last side, along -X.
                     run(6);
                 },
                 {0, 0, 10}, 270, true},
        PathCase{"ReEnablingStartsAgainFromTheStartUnpaused", kLine, false, 2, 0,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     run(2);
                     m.Pause();
                     m.setEnabled(false);
                     m.setEnabled(true);
                     // Checked before another step runs, so enabling itself must place the object,
                     // not the next update.
                     EXPECT_NEAR(glm::length(m.transform().position()), 0, 1e-6f);
                     // Moving 1 m here also shows that the earlier Pause did not outlive the
                     // disabling.
                     run(0.5f);
                 },
                 {1, 0, 0}, 90, false},
        PathCase{"ReactivatingTheObjectStartsAgain", kLine, false, 2, 0,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     run(2);
                     m.object().setActive(false);
                     // No time passes after this, so the expected end state is the restart alone:
                     // from x = 4 back to the first point.
                     m.object().setActive(true);
                 },
                 {0, 0, 0}, 90, false},
        // Corner at 1 s; the heading then swings from 90 towards 0 at 90°/s
        // while the object already walks the new segment.
        PathCase{"TurningRateLimitsTheHeading", kCorner, false, 2, 90,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     // Half a second past the corner: 45 degrees turned and 1 m walked along +Z.
                     run(1.5f);
                 },
                 {2, 0, 1}, 45, false},
        PathCase{"NoTimePassesWhileTheTimeScaleIsZero", kLine, false, 2, 0,
                 [](PathMover& m, const Run& run) {
                     m.setEnabled(true);
                     run(0.5f);
                     // Frames still run at scale zero, but the walk must follow scaled time and
                     // stay at x = 1.
                     m.engine().setTimeScale(0);
                     run(1);
                     m.engine().setTimeScale(1);
                 },
                 {1, 0, 0}, 90, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MotionTest, PauseDuringATurnHoldsPositionAndHeadingExactly) {
    PathMover& m = mover("car", {{0, 0, 0}, {2, 0, 0}, {2, 0, 10}}, 2);
    m.turnSpeed = 45;
    m.setEnabled(true);
    // The corner is at 1 s, so the turn has run for 0.3 s: 13.5 of its 90 degrees, leaving a yaw
    // near 76.5.
    seconds(1.3f);
    const Vec3 p = m.transform().position();
    const Quat q = m.transform().rotation();
    const float yaw = m.heading();
    // Guards the test's own timing: before or after the turn, a held heading would prove nothing.
    ASSERT_GT(deltaAngle(0, yaw), 1) << "still turning";
    ASSERT_LT(deltaAngle(0, yaw), 89);
    m.Pause();
    seconds(1);
    // Compared exactly, without a tolerance: a paused mover may not let even rounding drift into
    // the pose.
    EXPECT_EQ(m.transform().position(), p);
    EXPECT_EQ(m.transform().rotation(), q);
    EXPECT_EQ(m.heading(), yaw);
    m.Resume();
    seconds(0.1f);
    // The yaw falls from 90 towards 0, so going on means getting smaller, here by about 4.5
    // degrees.
    EXPECT_LT(deltaAngle(0, m.heading()), deltaAngle(0, yaw)) << "the turn goes on";
}

TEST_F(MotionTest, ChildrenOfThePathObjectAreTheWaypointsAsPlacedWhenEnabled) {
    SceneObject& route = engine().createObject("route");
    route.transform().setPosition({100, 0, 0});
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(10, 0, 10)})
        engine().createObject("wp", &route).transform().setLocalPosition(p);
    // Switched off through its object, yet it must still count among the three waypoints below.
    route.child(2).setActive(false);  // a hidden marker is still a waypoint
    PathMover& m = mover("passenger", {}, 5);
    m.path = route.ref();
    route.transform().setPosition({200, 0, 0});  // where it is at enable time counts
    m.setEnabled(true);
    EXPECT_EQ(m.waypointCount(), 3u);
    // The first marker has local position zero, so the walk starts at the route's new place, not
    // at x = 100.
    EXPECT_NEAR(glm::distance(m.transform().position(), Vec3(200, 0, 0)), 0, 1e-4f);
    route.child(1).transform().setLocalPosition({0, 0, 50});  // too late for this walk
    // 20 m at 5 m/s, the exact length of the two 10 m legs as they stood at enabling.
    seconds(4);
    EXPECT_TRUE(m.finished());
    EXPECT_NEAR(glm::distance(m.transform().position(), Vec3(210, 0, 10)), 0, 1e-3f);
    m.setEnabled(false);
    m.setEnabled(true);  // a new walk reads the moved marker
    // The first leg is now 50 m long, so 30 m of walking ends on it at z = 30.
    seconds(6);
    EXPECT_FALSE(m.finished());
    EXPECT_NEAR(glm::distance(m.transform().position(), Vec3(200, 0, 30)), 0, 1e-3f);
}

TEST_F(MotionTest, PointsAreInThePathObjectsFrameWhenBothAreGiven) {
    SceneObject& route = engine().createObject("route");
    route.transform().setPosition({100, 0, 0});
    route.transform().setEulerAngles({0, 90, 0});  // local +Z is world +X
    // With the route's turn and offset these points run from (100, 0, 0) to (110, 0, 0) in the
    // world.
    PathMover& m = mover("car", {{0, 0, 0}, {0, 0, 10}}, 5);
    m.path = route.ref();
    m.setEnabled(true);
    seconds(1);
    EXPECT_NEAR(glm::distance(m.transform().position(), Vec3(105, 0, 0)), 0, 1e-3f);
    EXPECT_NEAR(deltaAngle(m.heading(), 90), 0, 0.01f);
}

TEST_F(MotionTest, NoWaypointsIsReportedAndNothingMoves) {
    PathMover& m = mover("lost", {}, 5);
    m.transform().setPosition({1, 2, 3});
    m.setEnabled(true);
    seconds(0.5f);
    EXPECT_TRUE(tw.logged("PathMover on 'lost': no waypoints (set 'points', or 'path' to an object with children)"));
    // Without waypoints there is no start to jump to, so the object keeps the place it was given.
    EXPECT_EQ(m.transform().position(), Vec3(1, 2, 3));
}

TEST_F(MotionTest, GroundRayFollowsASlopeAndNeverHitsTheMoversOwnShapes) {
    // A ramp rising 1 m in 5 m from x = 0 to x = 20; flat path at height 0.
    quad("ramp", {0, 0, -5}, {0, 0, 5}, {20, 4, 5}, {20, 4, -5});
    PathMover& m = mover("car", {{2, 0, 0}, {30, 0, 0}}, 4);
    m.groundRay = true;
    m.groundOffset = 0.5f;
    // This box and the roof on the child are shapes a ground ray could meet before the ramp.
    // Taking either for ground would spoil the heights checked below.
    m.object().add<BoxCollider>().setSize({1, 1, 1});
    SceneObject& roof = engine().createObject("roof", &m.object());
    roof.transform().setLocalPosition({0, 1.5f, 0});
    roof.add<BoxCollider>().setSize({1, 0.2f, 1});
    steps(1);
    m.setEnabled(true);
    // The ramp's height at x = 2 is 2 * 4 / 20 = 0.4, and groundOffset adds 0.5. This holds right
    // after enabling, before a step.
    EXPECT_NEAR(m.transform().position().y, 0.4f + 0.5f, 1e-3f);
    seconds(2);  // at x = 10
    EXPECT_NEAR(m.transform().position().x, 10, 1e-3f);
    EXPECT_NEAR(m.transform().position().y, 2.0f + 0.5f, 1e-3f);
    EXPECT_NEAR(deltaAngle(m.heading(), 90), 0, 0.01f) << "stays upright, faces along the path";
    seconds(4);  // x = 26, past the ramp's end: the path's own height
    // With no ground under it the offset is dropped as well: the height is 0, not 0.5.
    EXPECT_NEAR(m.transform().position().y, 0, 1e-3f);
}

TEST_F(MotionTest, CopiesWalkTheirOwnRoute) {
    SceneObject& car = engine().createObject("car");
    // A child of the car, so copying the car copies the route too and the reference has a
    // counterpart to move to.
    SceneObject& route = engine().createObject("route", &car);
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(0, 0, 10)}) engine().createObject("wp", &route).transform().setLocalPosition(p);
    SceneObject& shared = engine().createObject("shared");
    auto& m = car.add<PathMover>();
    m.setEnabled(false);
    m.path = route.ref();
    m.speed = 5;
    auto& other = car.add<PathMover>();  // a second one, whose route lies outside the copy
    other.setEnabled(false);
    other.path = shared.ref();

    SceneObject& copy = engine().copyObject(car, Vec3(40, 0, 0), identityQuat());
    auto movers = copy.getAll<PathMover>();
    ASSERT_EQ(movers.size(), 2u);
    // A reference to something inside the copied tree must point to the copy's own child;
    // otherwise both cars would walk the original's route.
    EXPECT_EQ(movers[0]->path.get(), copy.findChild("route"));
    EXPECT_EQ(movers[0]->speed, 5);
    // A target outside the tree has no copy, so the reference stays as it was.
    EXPECT_EQ(movers[1]->path.get(), &shared);
    movers[0]->setEnabled(true);
    // The route hangs under the walking car and moves with it, but the waypoints were taken at
    // enabling, so the walk still covers 5 m along +Z.
    seconds(1);
    EXPECT_NEAR(glm::distance(copy.transform().position(), Vec3(40, 0, 5)), 0, 1e-3f);
    EXPECT_EQ(car.transform().position(), Vec3(0, 0, 0)) << "the original stays disabled";
}

}  // namespace
}  // namespace sktest
