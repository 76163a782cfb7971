// A UI laid out in a scene file takes presses as it would in the game.
#include "engine/scene_file.h"
#include "engine/ui/ui_pointer.h"
#include "ui_fixture.h"

using namespace sk;
using uitest::trail;
using uitest::UiTest;

namespace {

// Bindings name their target object, its type and an operation, so the names here must match those
// the probe registers in describe(). The probe type itself has to be registered before this text
// is built, which the fixture does once for the suite. Handlers is inactive on purpose: its
// operations must still be reached.
const char* kScene = R"({
  "objects": [
    { "name": "Handlers", "active": false, "components": [ { "type": "UiProbe" } ] },
    { "name": "Canvas", "layer": 5,
      "components": [ { "type": "UiRect", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } } ],
      "children": [
        { "name": "Controls",
          "components": [ { "type": "UiRect", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                                          "anchoredPosition": [0, 50], "sizeDelta": [0, 200] } } ],
          "children": [
            { "name": "Brake",
              "components": [
                { "type": "UiRect", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                "anchoredPosition": [20, 20], "sizeDelta": [120, 160] } },
                { "type": "Image", "fields": { "color": "#FF0000", "sprite": "brake", "fillMethod": 2,
                                               "fillAmount": 0.5, "raycastTarget": true } },
                { "type": "PointerTrigger", "fields": {
                    "onPointerDown": [ { "target": "Handlers", "type": "UiProbe", "op": "Down" } ],
                    "onPointerUp": [ { "target": "Handlers", "type": "UiProbe", "op": "Up" } ] } } ] },
            { "name": "Pause",
              "components": [
                { "type": "UiRect", "fields": { "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                                "sizeDelta": [80, 80] } },
                { "type": "Image" },
                { "type": "Button", "fields": {
                    "onClick": [ { "target": "Handlers", "type": "UiProbe", "op": "Tag", "arg": 3 } ] } } ],
              "children": [
                { "name": "Label",
                  "components": [ { "type": "UiRect", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                  "sizeDelta": [0, 0] } },
                                  { "type": "TextLabel", "fields": { "text": "II", "fontSize": 40, "alignment": 4 } },
                                  { "type": "Image", "fields": { "raycastTarget": false } } ] } ] },
            { "name": "Volume",
              "components": [
                { "type": "UiRect", "fields": { "sizeDelta": [200, 20] } },
                { "type": "Slider", "fields": { "minValue": 0, "maxValue": 10, "value": 4 } } ] } ] },
        { "name": "buttonclick", "components": [ { "type": "AudioSource", "fields": {
            "clip": "click", "volume": 0.8, "loop": false, "playOnEnable": true } } ] } ] }
  ]
})";

}  // namespace

// Takes the whole path from text to scene to input. Nothing is wired in code, so a trail entry
// proves that the file's rectangles, components and bindings were all read and connected.
TEST_F(UiTest, ASceneFileLayoutTakesPressesThroughItsBindings) {
    std::vector<SceneError> errors;
    // Parsing and building both report into the same error list. Each is asserted, not just
    // expected, because the later steps use the document and the objects, and the first error
    // becomes the failure message.
    auto doc = parseSceneDocument(kScene, "ui.json", engine().config().contentDir, errors);
    ASSERT_TRUE(doc) << (errors.empty() ? "" : errors[0].text());
    ASSERT_TRUE(buildScene(engine(), *doc, errors)) << (errors.empty() ? "" : errors[0].text());

    // The control strip sits 50 px up, above the advert banner.
    SceneObject& brake = engine().require("Canvas/Controls/Brake");
    // The strip stretches across the canvas and covers y from 50 to 250. The brake sits 20 px in
    // from its lower left corner, giving (20, 70), and adding its size of 120 x 160 gives (140,
    // 230). These are whole numbers, so an exact comparison works.
    Rect r = brake.require<UiRect>().screenRect();
    EXPECT_EQ(r, (Rect{{20, 70}, {140, 230}}));
    EXPECT_EQ(engine().require("Canvas/Controls/Pause").require<UiRect>().screenRect(),
              (Rect{{1200, 170}, {1280, 250}}));
    EXPECT_FLOAT_EQ(engine().require("Canvas/Controls/Volume").require<Slider>().value(), 4);
    // No frame has run yet, so playOnEnable must already have started the sound while the scene
    // was being built.
    EXPECT_TRUE(engine().require("Canvas/buttonclick").require<AudioSource>().isPlaying());

    // The tap of pointer 1 lies within the hold of pointer 0, so the file's controls are also
    // tested with two fingers at once.
    pointer().pointerDown(0, Vec2(80, 150));
    // The label fills the pause button, and its image has raycastTarget off, so the press falls
    // through to the button behind it.
    pointer().pointerDown(1, Vec2(1240, 210));  // on the label, which takes no touches itself
    pointer().pointerUp(1, Vec2(1240, 210));
    pointer().pointerUp(0, Vec2(80, 150));
    frame();
    // The pause press leaves no entry, as only its click is bound. The click comes with the
    // release of pointer 1, before pointer 0 lets go of the brake, and the number 3 from the file
    // arrives as the operation's int argument.
    EXPECT_EQ(trail(), (std::vector<std::string>{"Handlers.Down", "Handlers.Tag 3", "Handlers.Up"}));
}
