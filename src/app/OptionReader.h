#pragma once
// The walk over a command's arguments that run, preview and play share: each argument goes to the
// readers in turn, the options several commands share first, and one that no reader takes is an
// unknown option. Also the readers of the values those options take. What an option means, and the
// message for a bad value, stay with the command that has it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/WallClock.h"

// Reads the argument at args[i] when it is one of its options, moving i past any value it takes.
// Returns false when the argument is not one of its own; `error` is set for a bad value.
using OptionReader = std::function<bool(const std::vector<std::string>& args, std::size_t& i,
                                        std::optional<std::string>& error)>;

// The first error text, "unknown option ARG" for an argument no reader takes, or nothing.
std::optional<std::string> ReadOptions(const std::vector<std::string>& args,
                                       const std::vector<OptionReader>& readers);

// The value after the option at args[i], moving i past it: a text that is not empty, or a number of
// seconds of at least 0. False when there is none or it does not read as one.
bool ReadTextValue(const std::vector<std::string>& args, std::size_t& i, std::string& into);
bool ReadSecondsValue(const std::vector<std::string>& args, std::size_t& i, double& into);

// --wall-clock YYYY-MM-DDTHH:MM:SS, the local time a headless run's wall clock starts at.
bool ReadWallClockOption(const std::vector<std::string>& args, std::size_t& i,
                         std::optional<engine::WallClock::TimePoint>& into,
                         std::optional<std::string>& error);
