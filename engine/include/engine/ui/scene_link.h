// A way from one screen to another that no script of the screen knows: a
// button bound to `Open` loads the scene named in `scene` (synchronously, between
// frames, as every load by name). `OpenNamed` takes the name from the binding's
// argument instead. An unknown name logs the scene manager's error and the
// current scene stays. Bindings reach it on inactive objects too, so it may sit
// on the button itself or on any object of the screen.
//
//     { "name": "Routes", "components": [ ...,
//         { "type": "SceneLink", "fields": { "scene": "MainMenu" } },
//         { "type": "Button", "fields": { "onClick": [
//             { "target": "buttonclick", "type": "AudioSource", "op": "Play" },
//             { "target": "Canvas/Menu/Routes", "type": "SceneLink", "op": "Open" } ] } } ] }
#pragma once

#include <string>

#include "engine/engine.h"

namespace sk {

class SceneLink : public Component {
    SK_TYPE(SceneLink, Component)
public:
    std::string scene;

    static void describe(TypeBuilder<SceneLink>& t) {
        t.field("scene", &SceneLink::scene);
        t.op("Open", &SceneLink::Open);
        t.op("OpenNamed", &SceneLink::OpenNamed);
    }
    // A link must name its scene.
    void checkFields(FieldCheck& check) const;

    void Open();
    void OpenNamed(const std::string& name);
    // Loads requested so far (tests and scripted players read it).
    int openCount() const { return opens_; }

private:
    int opens_ = 0;
};

}  // namespace sk
