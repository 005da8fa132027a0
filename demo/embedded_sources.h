// The demo's text sources (tiles and world map), built into the generator.
#ifndef KORVAN_DEMO_EMBEDDED_SOURCES_H_
#define KORVAN_DEMO_EMBEDDED_SOURCES_H_

#include <string_view>
#include <vector>

namespace demo {

struct Source {
  std::string_view name;  // file name without ".txt": "Grass", "world_map"
  std::string_view text;
};

// Every file of demo/tiles and demo/world_map.txt, as of the build.
const std::vector<Source>& EmbeddedSources();

}  // namespace demo

#endif  // KORVAN_DEMO_EMBEDDED_SOURCES_H_
