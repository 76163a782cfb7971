// Scene files: the reader, then the validator against the engine's types.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        sk::log().setStdout(false);
        sk::registerEngineTypes();
        return true;
    }();
    (void)ready;
    std::vector<sk::SceneError> errors;
    // Prefabs resolve in the shipped content, so instances reach the validator too.
    sk::SceneDocumentPtr doc = sk::parseSceneDocument(std::string(reinterpret_cast<const char*>(data), size),
                                                      "fuzz.json", SK_FUZZ_CONTENT_DIR, errors);
    if (doc) sk::validateScene(*doc, errors);
    return 0;
}
