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
// old file or the new one: a temporary file in the same directory is written and
// synced, renamed over the save, and the directory synced. Creates missing
// directories. Returns an empty string on success, else what went wrong.
std::string writeSaveFileAtomically(const std::string& path, std::string_view text);

}  // namespace sk
