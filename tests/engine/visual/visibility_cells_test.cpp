// VisibilityCells from a scene file: the grid, the lists read as a table, the
// cell a part belongs to, and lists that do not fit the grid refused with
// their place.
#include <gtest/gtest.h>

#include "engine/scene_file.h"
#include "engine/visual/visuals.h"
#include "test_world.h"

using namespace sk;

namespace {

bool build(sktest::TestWorld& w, const std::string& fields, std::vector<SceneError>& errors) {
    registerVisualTypes();
    const std::string text = R"({ "objects": [ { "name": "Town", "components": [ { "type": "StaticGeometry" },
        { "type": "VisibilityCells", "fields": )" + fields + " } ] } ] }";
    SceneDocumentPtr doc = parseSceneDocument(text, "cells.json", w.dir().path(), errors);
    return doc && buildScene(w.engine(), *doc, errors);
}

std::string joined(const std::vector<SceneError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
}

TEST(VisibilityCells, ListsBecomeATableOverTheGrid) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    // Three cells in a row along x, 10 m each from x = -15; the middle one sees both, the ends only the middle.
    ASSERT_TRUE(build(w, R"({ "origin": [-15, 0], "cellSize": 10, "columns": 3, "rows": 1, "reach": 2,
        "maxEyeHeight": 6, "visible": [[0, 1], [0, 1, 2], [1, 2]] })", errors)) << joined(errors);
    auto* cells = w.engine().find("Town")->get<VisibilityCells>();
    ASSERT_NE(cells, nullptr);
    EXPECT_FLOAT_EQ(cells->maxEyeHeight, 6);
    EXPECT_TRUE(cells->sees(0, 2)) << "no table yet: everything is seen";
    cells->prepare();
    EXPECT_TRUE(cells->sees(1, 0));
    EXPECT_TRUE(cells->sees(1, 2));
    EXPECT_FALSE(cells->sees(0, 2));
    EXPECT_FALSE(cells->sees(2, 0));
    EXPECT_TRUE(cells->sees(-1, 0)) << "from outside the grid everything is seen";

    EXPECT_EQ(cells->cellAt(Vec3(-14, 50, 3)), 0);
    EXPECT_EQ(cells->cellAt(Vec3(14.9f, 0, 9)), 2);
    EXPECT_EQ(cells->cellAt(Vec3(15.1f, 0, 5)), -1);
    EXPECT_EQ(cells->cellAt(Vec3(0, 0, -0.1f)), -1);

    const struct {
        Vec3 lo, hi;
        int cell;
    } parts[] = {{{-4, 0, 1}, {4, 3, 9}, 1},        // inside the middle cell
                 {{-6, 0, 1}, {-2, 3, 3}, 1},       // 1 m over its edge, within reach
                 {{-9, 0, 1}, {-1, 3, 3}, -1},      // 4 m over: too big for it
                 {{16, 0, 2}, {17, 1, 4}, 2},       // just outside the grid: the nearest cell
                 {{-100, 0, -100}, {100, 0, 100}, -1}};  // the land round the town
    for (const auto& p : parts) EXPECT_EQ(cells->cellOfBounds(p.lo, p.hi), p.cell) << p.lo.x << " .. " << p.hi.x;
}

TEST(VisibilityCells, ListsThatDoNotFitTheGridAreRefused) {
    const struct {
        const char* fields;
        const char* message;
    } cases[] = {
        {R"({ "columns": 2, "rows": 1, "visible": [[0, 1]] })", "field 'visible': needs one list per cell (2 for 2 x 1), not 1"},
        {R"({ "columns": 2, "rows": 1, "visible": [[0], [1, 2]] })", "field 'visible[1][1]': 2 is not a cell (0 .. 1)"},
        {R"({ "columns": 0, "visible": [] })", "field 'columns'"},
        {R"({ "cellSize": 0, "visible": [[0]] })", "field 'cellSize'"},
        {R"({ "reach": -1, "visible": [[0]] })", "field 'reach'"},
    };
    for (const auto& c : cases) {
        sktest::TestWorld w;
        std::vector<SceneError> errors;
        EXPECT_FALSE(build(w, c.fields, errors)) << c.fields;
        const std::string text = joined(errors);
        EXPECT_NE(text.find(std::string("Town: component VisibilityCells: ") + c.message), std::string::npos) << text;
    }
}

}  // namespace
