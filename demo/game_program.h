// The demo's game program in the status registry: the entry that makes the
// game window's start run korvan-turns.
#ifndef KORVAN_DEMO_GAME_PROGRAM_H_
#define KORVAN_DEMO_GAME_PROGRAM_H_

#include <functional>
#include <string>

#include "databank/store.h"

namespace demo {

// Records `program` (the Windows-form path of korvan-turns as the registry
// records and starts it, "...\korvan-turns.EXE") as "Korvan path" in the
// STATUS databank, which is located (and placed, when the locator names
// none) as every user of the registry does. Writes only when the entry is
// empty or names no file, and only when `program` names one; every other
// entry stays as it is. `progress` hears what was done. Returns true when it
// wrote.
bool RegisterGameProgram(
    databank::Store& store, const std::string& program,
    const std::function<void(const std::string&)>& progress = {});

}  // namespace demo

#endif  // KORVAN_DEMO_GAME_PROGRAM_H_
