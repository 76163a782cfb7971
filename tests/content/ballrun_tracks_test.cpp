// The ten tracks of "Level1" as the level controller opens them: each holds
// what the table in docs/ballrun-tracks.md says (counted on the built scene,
// by tag and by component), follows the course rules (turns, height changes,
// a narrow beam from track 3, 3 + k hazards on track k), uses the teleport
// destination and crate its entry of the level table names and no other, and
// starts the ball inside its "Start" checkpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "engine/physics/collider.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "play/gameplay_script.h"
#include "test_world.h"

namespace {

using Counts = std::map<std::string, int>;

// What each column of the table counts: a tag on the piece's root, or a
// component anywhere in the piece.
const std::vector<std::pair<std::string, std::string>> kColumns = {
    {"coin", "tag:Coins"},
    {"bonus coin", "type:CoinScript"},
    {"hammer", "type:HammerScript"},
    {"laser switch", "tag:button"},
    {"hurdle", "tag:hurdles"},
    {"fail zone", "type:StuntFailScript"},
    {"deadly obstacle", "type:Destroy"},
    {"jet path", "tag:jetpathanim"},
    {"danger jet path", "tag:jetpathdangeranim"},
    {"teleport", "tag:spawn1"},
    {"ball change", "tag:changeball"},
    {"crate", "tag:crate"},
    {"checkpoint", "type:ChkPointScript"},
    {"finish", "type:StuntFinalPosition"},
};
// These columns add up to the table's "Hazards" number. The plain jet path is left out; only the
// danger jet path counts as a hazard.
const char* kHazards[] = {"hammer", "laser switch", "hurdle", "fail zone", "deadly obstacle", "danger jet path"};

// Searches the object itself and then its children depth first, stopping at the first match. A
// piece that carries the component twice therefore still counts as one piece.
bool hasType(const sk::SceneObject& o, const std::string& type) {
    for (const auto& c : o.components())
        if (c->type().name == type) return true;
    for (size_t i = 0; i < o.childCount(); ++i)
        if (hasType(o.child(i), type)) return true;
    return false;
}

// Only direct children of the track are pieces. A column without a match gets no entry in the map,
// so callers test count() before using at(), which would throw.
Counts count(const sk::SceneObject& track) {
    Counts n;
    for (size_t i = 0; i < track.childCount(); ++i) {
        const sk::SceneObject& piece = track.child(i);
        for (const auto& [column, rule] : kColumns) {
            // The part after the colon is what to look for: "tag:Coins" gives "Coins", compared
            // with the piece's own tag, while "type:CoinScript" gives "CoinScript", searched for
            // in the whole piece.
            const std::string what = rule.substr(rule.find(':') + 1);
            if (rule.rfind("tag:", 0) == 0 ? piece.tag() == what : hasType(piece, what)) ++n[column];
        }
        const std::string& name = piece.name();
        // The shape of the course is read from name prefixes, independently of the columns above,
        // so one piece can count both as a shape and as a hazard. Renaming pieces changes these
        // totals.
        if (name.rfind("Bend", 0) == 0) ++n["turns"];
        if (name.rfind("Ramp", 0) == 0 || name.rfind("Jet", 0) == 0) ++n["height changes"];
        if (name.rfind("Beam", 0) == 0) ++n["beam cells"];
    }
    return n;
}

// The table of docs/ballrun-tracks.md: one row of numbers per track, by column name.
std::vector<Counts> readTable() {
    // A file that cannot be opened yields no lines and so no rows, which the caller's check for
    // ten rows reports.
    std::ifstream in(std::string(SK_DEFAULT_CONTENT_DIR) + "/../docs/ballrun-tracks.md");
    std::vector<std::string> header;
    std::vector<Counts> rows;
    std::string line;
    // Dropping the leading bar avoids an empty first cell, and the closing bar adds none: "| 3 |
    // 12 |" gives "3" and "12". An empty cell in the middle is kept as "", so later cells stay
    // under their headings.
    auto cells = [](const std::string& l) {
        std::vector<std::string> out;
        std::stringstream ss(l.substr(1));
        std::string c;
        while (std::getline(ss, c, '|')) {
            const size_t a = c.find_first_not_of(' '), b = c.find_last_not_of(' ');
            out.push_back(a == std::string::npos ? "" : c.substr(a, b - a + 1));
        }
        return out;
    };
    while (std::getline(in, line)) {
        // Nothing is read as a row until the heading has been seen. After that every line starting
        // with a bar and a space becomes a row, so a further table in that style would spoil the
        // count of ten; a rule line such as "|---|" does not match.
        if (line.rfind("| Track", 0) == 0) header = cells(line);
        else if (!header.empty() && line.rfind("| ", 0) == 0) {
            const auto c = cells(line);
            Counts row;
            // atoi turns an empty or non-numeric cell into 0, so a blank in the table means none.
            for (size_t i = 0; i < c.size() && i < header.size(); ++i) row[header[i]] = std::atoi(c[i].c_str());
            rows.push_back(row);
        }
    }
    return rows;
}

class Level1Tracks : public ::testing::Test {
protected:
    // The members are built before this body runs, so the engine already exists here. The game
    // types are registered before any scene that names them is opened.
    Level1Tracks() {
        skapp::registerGameTypes();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        EXPECT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
    }
    // The ad service is a single shared object, so it must let go of the engine here, before the
    // world that owns the engine is destroyed as a member.
    ~Level1Tracks() override { ads::AdService::get().detach(); }
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
};

TEST_F(Level1Tracks, EachTrackHoldsWhatItsTableSaysAndKeepsTheCourseRules) {
    const std::vector<Counts> table = readTable();
    ASSERT_EQ(table.size(), 10u) << "docs/ballrun-tracks.md lists the ten tracks";
    // Expected index per track, -1 for tracks without the piece: the third track uses teleport
    // destination 1 and no crate, the second uses crate 0 and no teleport. Each index appears
    // once, giving six teleports and five crates over the ten tracks.
    const int teleport[10] = {0, -1, 1, -1, -1, -1, 2, 3, 4, 5};
    const int crate[10] = {-1, 0, -1, 1, 2, 3, 4, -1, -1, -1};
    Counts everywhere;
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("track " + std::to_string(k + 1));
        // The index has to be in the store before the switch, as the level controller opens the
        // track it finds there.
        e.store().setInt("CurrentLevel", k);
        ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Level1"))) << world.logText();
        e.runFrames(2);
        sk::SceneObject* track = e.find("Levels/Track " + std::to_string(k + 1));
        ASSERT_NE(track, nullptr) << "the controller activates the track";
        const Counts n = count(*track);
        const Counts& row = table[static_cast<size_t>(k)];
        for (const auto& [column, rule] : kColumns) {
            EXPECT_EQ(n.count(column) ? n.at(column) : 0, row.at(column)) << column;
            everywhere[column] += n.count(column) ? n.at(column) : 0;
        }
        int hazards = 0;
        for (const char* h : kHazards) hazards += n.count(h) ? n.at(h) : 0;
        EXPECT_EQ(hazards, row.at("Hazards"));
        // k counts from zero here, so k + 1 is the track's number: the first track needs at least
        // 4 hazards and the tenth 13.
        EXPECT_GE(hazards, 3 + (k + 1));
        EXPECT_GE(n.at("turns"), 4);
        EXPECT_GE(n.at("height changes"), 2);
        if (k >= 2) {
            EXPECT_GT(n.count("beam cells") ? n.at("beam cells") : 0, 0) << "a narrow beam from track 3 on";
        }
        EXPECT_EQ(n.count("teleport") ? n.at("teleport") : 0, teleport[k] >= 0 ? 1 : 0);
        EXPECT_EQ(n.count("ball change") ? n.at("ball change") : 0, crate[k] >= 0 ? 1 : 0);
        EXPECT_EQ(n.count("finish") ? n.at("finish") : 0, 1);

        auto* g = e.findOfType<GameplayScript>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Levels.size(), 10u);
        // The ball starts inside the track's "Start" checkpoint.
        sk::SceneObject* startCp = track->findChild("Start");
        ASSERT_NE(startCp, nullptr);
        // The start is taken from the controller's table rather than from the ball, which may have
        // moved during the two frames already run.
        const sk::Vec3 ballAt = g->Levelballposition[static_cast<size_t>(k)];
        sk::BoxCollider* box = startCp->get<sk::BoxCollider>();
        ASSERT_NE(box, nullptr);
        // The point is brought into the checkpoint's own space and measured from the box's centre,
        // so comparing with half the size holds however the checkpoint is turned or scaled.
        const sk::Vec3 local = startCp->transform().inverseTransformPoint(ballAt) - box->center();
        EXPECT_TRUE(std::abs(local.x) < box->size().x / 2 && std::abs(local.y) < box->size().y / 2 &&
                    std::abs(local.z) < box->size().z / 2)
            << "start " << ballAt.x << ", " << ballAt.y << ", " << ballAt.z;
        if (teleport[k] >= 0) {
            EXPECT_EQ(GameplayScript::countteleport, teleport[k]);
        }
        if (crate[k] >= 0) {
            EXPECT_EQ(GameplayScript::cratecount, crate[k]);
        }
    }
    // Across the ten, every piece appears several times.
    for (const auto& [column, rule] : kColumns) {
        // The six teleports and five crates follow from the index tables above, one per track that
        // uses them; the other pieces must appear at least three times in all.
        const int least = column == "teleport" ? 6 : column == "ball change" || column == "crate" ? 5 : 3;
        EXPECT_GE(everywhere[column], least) << column;
    }
}

}  // namespace
