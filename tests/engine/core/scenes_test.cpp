// Scene switches from files: synchronous, asynchronous with its gate, and
// broken files that leave the running scene alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/scene_manager.h"
#include "test_world.h"

using namespace sk;

namespace {

// Writes small scene files into a temporary folder and drives the scene manager through them. A
// load is only a request: the switch happens at a frame boundary, so the tests run frames between
// asking and checking. Asynchronous loads are followed through their operation object, whose gate
// can hold back the switch. Files that cannot be used must leave the running scene, or an empty
// build list, as it was, and say why in the log.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Runs frames until `done` holds, for at most five seconds of real time: the
// loader thread reads on its own schedule, however fast frames go.
template <class Pred>
void framesUntil(Engine& e, Pred done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first frame, so nothing runs if it already holds. On a
    // timeout the loop just ends, and the checks after it must catch the failure.
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        e.frame(1.0f / 60);
        // Gives the loader thread real time to read; frames alone could spin past it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct FileScenes : ::testing::Test {
    sktest::TempDir content;
    // Declared after the folder and so destroyed before it: the files stay in place as long as the
    // engine lives.
    std::unique_ptr<sktest::TestWorld> world;
    Engine* e = nullptr;
    void SetUp() override {
        write(content.file("build.json"), R"({"scenes": [
            {"name": "First", "file": "first.json"},
            {"name": "Second", "file": "second.json"},
            {"name": "Broken", "file": "broken.json"},
            {"name": "Missing", "file": "nowhere.json"}]})");
        write(content.file("first.json"), R"({"objects": [{"name": "in first"}]})");
        write(content.file("second.json"), R"({"objects": [{"name": "in second", "children": [{"name": "child"}]}]})");
        // Valid JSON with an unknown component type, so it fails when the scene is built from it
        // and not when it is parsed.
        write(content.file("broken.json"), R"({"objects": [{"name": "half", "components": [{"type": "NoSuchType"}]}]})");
        sktest::TestWorldOptions o;
        o.contentDir = content.path();
        world = std::make_unique<sktest::TestWorld>(o);
        e = &world->engine();
        ASSERT_TRUE(e->scenes().loadBuildList(content.file("build.json")));
        // Each test starts with "First" already running, which gives it a scene that must survive
        // a failed load.
        ASSERT_TRUE(e->scenes().switchTo(0));
    }
};

TEST_F(FileScenes, AsynchronousLoadHoldsAtExactlyPointNineUntilTheGateOpens) {
    auto op = e->scenes().loadAsync("Second");
    ASSERT_TRUE(op);
    // Closed before any frame runs, since a frame could otherwise finish the load and make the
    // switch.
    op->allowActivation = false;
    // The loader thread may already have read the small file by now.
    EXPECT_LE(op->progress(), 0.9f);
    framesUntil(*e, [&] { return op->progress() >= 0.9f; });
    EXPECT_EQ(op->progress(), 0.9f);
    e->runFrames(30);
    EXPECT_EQ(op->progress(), 0.9f) << "held by the gate";
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(e->find("in first"), nullptr) << "the current scene keeps running";
    // Opening the gate does nothing by itself; the next frame makes the switch, as the checks on
    // both sides of it show.
    op->allowActivation = true;
    EXPECT_NE(e->find("in first"), nullptr) << "the switch waits for the frame boundary";
    e->frame(1.0f / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(e->find("in first"), nullptr);
    EXPECT_NE(e->find("in second/child"), nullptr);
    EXPECT_EQ(e->scenes().activeName(), "Second");
}

TEST_F(FileScenes, BrokenOrMissingFilesLeaveTheCurrentSceneRunning) {
    e->scenes().load("Broken");
    e->frame(1.0f / 60);
    EXPECT_NE(e->find("in first"), nullptr);
    // "half" comes before the faulty component in the file, so finding it would mean that part of
    // the scene had been built.
    EXPECT_EQ(e->find("half"), nullptr) << "a broken file is refused whole";
    EXPECT_TRUE(world->logged("broken.json: half: component NoSuchType"));
    EXPECT_TRUE(world->logged("scene 'Broken' was not loaded; the current scene goes on"));

    // "Missing" is in the build list, so an operation is returned and the failure shows later,
    // through failed(). "Nowhere" is not in the list and gives null at once.
    auto op = e->scenes().loadAsync("Missing");
    ASSERT_TRUE(op);
    framesUntil(*e, [&] { return op->isDone(); });
    EXPECT_TRUE(op->failed());
    EXPECT_NE(e->find("in first"), nullptr);
    EXPECT_EQ(e->scenes().activeName(), "First");
    EXPECT_EQ(e->scenes().loadAsync("Nowhere"), nullptr);
    EXPECT_TRUE(world->logged("cannot load scene 'Nowhere': it is not in the build list"));
}

TEST(BuildList, AHostileBuildListIsRefusedWithTheFileAndThePlace) {
    sktest::TestWorld world;
    sktest::TempDir& dir = world.dir();
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test. The
    // loader has to refuse it by its kind.
    ASSERT_EQ(::mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
    // Creates the file and returns its path, so each case can make its input while the table is
    // being filled.
    auto written = [&](const char* name, const std::string& text) {
        std::ofstream(dir.file(name)) << text;
        return dir.file(name);
    };
    // The messages may be parts of a log line. The huge file holds 1048576 + 10 spaces and two
    // braces, 12 bytes over 1 MiB. Column 50 of the overflow case is where 1e400 starts, a number
    // beyond the range of a double.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.file("fifo.json"), dir.file("fifo.json") + ": is a FIFO, not a regular file; cannot open the build list"},
        {"/dev/zero", "/dev/zero: is a character device, not a regular file; cannot open the build list"},
        {dir.file("absent.json"), dir.file("absent.json") + ": no such file; cannot open the build list"},
        {written("huge.json", "{" + std::string((1 << 20) + 10, ' ') + "}"), "larger than the 1 MiB"},
        {written("overflow.json", R"({"scenes": [{"name": "A", "file": "a.json", "n": 1e400}]})"),
         "overflow.json: line 1, column 50: number overflow parsing '1e400'; the build list is not valid JSON"},
        {written("twice.json", R"({"scenes": [], "scenes": [{"name": "A", "file": "a.json"}]})"),
         "twice.json: key 'scenes' appears twice; the build list is not valid JSON"},
        {written("shape.json", R"({"scenes": [{"name": "A"}]})"), "shape.json: scenes[0] needs a string \"name\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // One world serves all cases, so the capture is emptied to keep an earlier case's message
        // from satisfying this one.
        sk::log().clearCapture();
        EXPECT_FALSE(world.engine().scenes().loadBuildList(c.path));
        EXPECT_TRUE(world.logged(c.message)) << world.logText();
        EXPECT_EQ(world.engine().scenes().sceneCount(), 0);
    }
}

}  // namespace
