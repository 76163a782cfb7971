// The log: an error that repeats is written once and counted.
#include <gtest/gtest.h>

#include "test_world.h"

using namespace sk;

namespace {

// Feeds the log runs of identical messages and compares the captured lines, or the text of a log
// file, with the exact expected output. Errors come either from a hook that fails in each frame or
// from direct calls on the log that log() returns. The first of a run is written at once and the
// later ones are only counted, so a count appears when a progress mark, a different message, a
// flush or a close brings it out.
class Broken : public Behaviour {
    SK_TYPE(Broken, Behaviour)
public:
    // Left unset on purpose, so the arrow in everyFrame raises MissingReference.
    ObjectRef target;
    void everyFrame() override { target->setActive(false); }
};

const std::string kFault = "error: MissingReference in Broken.everyFrame on 'broken': reference is not set";

TEST(Log, AnErrorEveryFrameIsWrittenOnceThenCountedWithProgressAndAFinalCount) {
    sktest::TestWorld world;
    world.engine().createObject("broken").add<Broken>();
    world.frames(1300);
    // 1 written, 1299 counted: two progress lines so far, 99 still pending.
    std::vector<std::string> expected = {kFault, kFault + " (repeated 600 times)", kFault + " (repeated 600 times)"};
    EXPECT_EQ(log().captured(), expected);
    // Writes the pending count (1299 - 2 * 600 = 99) and ends the run, which is why the next
    // frame's error is written in full again.
    log().flush();
    expected.push_back(kFault + " (repeated 99 times)");
    EXPECT_EQ(log().captured(), expected);
    world.frames(1);
    expected.push_back(kFault);
    EXPECT_EQ(log().captured(), expected) << "after the count the error starts a new run";
}

TEST(Log, OnlyConsecutiveIdenticalErrorsCollapse) {
    sktest::TestWorld world;
    Log& l = log();
    l.info("Lap 1");
    l.info("Lap 1");  // the game's own lines always appear exactly
    l.warning("low fuel");
    l.warning("low fuel");
    l.error("no wheel");
    l.error("no wheel");
    l.error("no wheel");
    l.info("Lap 2");
    l.error("no wheel");
    l.error("no wheel");
    l.error("no brake");
    l.error("no brake");
    // Ends the "no brake" run, so the identical error after it is written plain and not counted.
    l.flush();
    l.error("no brake");
    EXPECT_EQ(l.captured(), (std::vector<std::string>{
                                "Lap 1", "Lap 1", "warning: low fuel", "warning: low fuel", "error: no wheel",
                                "error: no wheel (repeated 2 times)", "Lap 2", "error: no wheel",
                                "error: no wheel (repeated once)", "error: no brake",
                                "error: no brake (repeated once)", "error: no brake"}));
}

TEST(Log, TheFileGetsTheCountWhenItCloses) {
    sktest::TempDir dir;
    sktest::TestWorld world;
    Log& l = log();
    ASSERT_TRUE(l.openFile(dir.file("run.log")));
    for (int i = 0; i < 5; ++i) l.error("no road");
    // The count of 4 is still pending here. Closing writes it, so the file must be closed before
    // it is read back.
    l.closeFile();
    std::FILE* f = std::fopen(dir.file("run.log").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "error: no road\nerror: no road (repeated 4 times)\n");
}

}  // namespace
