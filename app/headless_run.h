// The headless run: fixed frames of 1/fps s until --seconds pass or, with a
// bot, until the level is won or lost (or, without --seconds, the bot's script
// ends). It ends with two lines (see README "Running headless"):
//
//   state: <16 hex digits>
//   result: won|lost|unfinished scene=<name> level=<n|-> time_left=<s|-> stars=<n|->
#pragma once

#include <atomic>
#include <string>

#include "bots/player.h"
#include "engine/engine.h"
#include "options.h"

namespace skapp {

struct HeadlessReport {
    std::string stateLine;
    std::string resultLine;
    int status = 0;  // the process's exit status
};

HeadlessReport runHeadless(sk::Engine& engine, const Options& opt, sktools::BotRunner* bot,
                           const std::atomic<bool>& interrupted);

}  // namespace skapp
