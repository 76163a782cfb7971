// The objective dialog, whose OK starts the level, and the time-trial clock, a
// second countdown on a 3D text in the scene that checkpoints add time to.
#pragma once

#include "engine/engine.h"
#include "engine/visual/text_mesh.h"

class ObjectiveDialogScript : public sk::Behaviour {
    SK_TYPE(ObjectiveDialogScript, sk::Behaviour)
public:
    sk::ObjectRef ObjectiveDialog;
    sk::ObjectRef ok;

    static void describe(sk::TypeBuilder<ObjectiveDialogScript>& t);
    void OkButtonClicked();
    void ShowObjectiveDialog();
    void HideObjectiveDialog();
};

class TimeTrialScript : public sk::Behaviour {
    SK_TYPE(TimeTrialScript, sk::Behaviour)
public:
    float leveltime = 0;
    static float currenttime;  // remaining time; checkpoints add to it
    sk::Ref<sk::TextMesh> mytext;
    bool iscurrenttime = false;

    static void describe(sk::TypeBuilder<TimeTrialScript>& t);
    void onFirstFrame() override;
    void everyFrame() override;
    static std::string ToMinuteSeconds(float t);
    void showgameover();
};
