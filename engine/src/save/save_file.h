// The save file on disk: reading it at start-up, replacing it safely from the
// writer thread, and setting a broken one aside.
#pragma once

#include <string>
#include <string_view>

#include "engine/save_store.h"

namespace sk {

struct SaveFileRead {
    enum class State { Missing, Loaded, Broken };
    State state = State::Missing;
    SaveStore::Contents contents;
    std::string problem;  // for Broken: what is wrong with the file
};

SaveFileRead readSaveFile(const std::string& path);

// Renames a broken save to "<path>.corrupt-<unix time>" (with "-1", "-2"... when
// that name is taken, so an earlier broken copy is never overwritten). Returns
// the new name, or an empty string with `error` set.
std::string setBrokenSaveAside(const std::string& path, std::string& error);

// Replaces the file with `text` so that a crash at any instant leaves either the
// old file or the new one: a temporary file of a name of its own in the same
// directory ("save.json.<6 letters or digits>.tmp", so that two writers never
// share one) is written and synced, renamed over the save, and the directory
// synced; on failure the temporary file is removed. Creates missing
// directories. Returns an empty string on success, else what went wrong.
// `path` is the file itself, not a symbolic link to it (see resolveSaveLink).
std::string writeSaveFileAtomically(const std::string& path, std::string_view text);

// The file a save path stands for: a symbolic link is followed (through any
// chain of links, relative ones from the link's own directory) to the file it
// names, which need not exist yet. Saving replaces that file, so the link
// stays a link. Any other path comes back unchanged.
std::string resolveSaveLink(const std::string& path);

// Whether `name` (a name in the save's directory) is one of the temporary files
// writeSaveFileAtomically makes for the save named `saveName`, or the single
// "<saveName>.tmp" earlier builds used.
bool isSaveTemporaryName(std::string_view saveName, std::string_view name);

// Removes the temporary files a killed run left next to the save. Only the
// owner of the save's lock may call it: a writer takes the lock before it
// writes whenever a lock file can be made at all. Returns how many were removed.
int removeStaleSaveTemporaries(const std::string& path);

}  // namespace sk
