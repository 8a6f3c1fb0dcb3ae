// Window geometry and monitors as JSON for pages.
#pragma once

#include <nlohmann/json.hpp>

#include "shell/backend/backend.h"

namespace shell {

// Sizes and positions become small objects with the key names pages read.
inline nlohmann::json to_json(const PhysicalSize& size) {
  return {{"width", size.width}, {"height", size.height}};
}

inline nlohmann::json to_json(const PhysicalPosition& position) {
  return {{"x", position.x}, {"y", position.y}};
}

// A monitor nests its position and size objects; its primary flag is not sent.
inline nlohmann::json to_json(const Monitor& monitor) {
  return {{"name", monitor.name},
          {"position", to_json(monitor.position)},
          {"size", to_json(monitor.size)},
          {"scaleFactor", monitor.scale_factor}};
}

// No monitor becomes JSON null rather than an error.
inline nlohmann::json to_json(const std::optional<Monitor>& monitor) {
  return monitor ? to_json(*monitor) : nlohmann::json();
}

}  // namespace shell
