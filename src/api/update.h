// The state of one Store::Update: the databank it holds and the changes
// its function made, which Store::Values reads and adds to.
#ifndef KORVAN_API_UPDATE_H_
#define KORVAN_API_UPDATE_H_

#include <string>
#include <utility>
#include <vector>

#include "api/modules.h"

namespace veq::detail {

struct Update {
  Modules* modules;
  std::string databank;
  // Key and value of each change, in the order first made; each key once,
  // as the store compares keys. An empty value removes the key.
  std::vector<std::pair<std::string, std::string>> changes;

  // The change of `key`, nullptr when none.
  std::pair<std::string, std::string>* ChangeOf(const std::string& key);
};

}  // namespace veq::detail

#endif  // KORVAN_API_UPDATE_H_
