#pragma once
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/assets/asset_table.hpp"
#include "app/updater/update_task.hpp"

namespace kiosk {

struct WindowConfig {
  std::string label;
  std::string page;  // on the application-local origin
  std::string title;
  double width = 0;
  double height = 0;
  bool fullscreen = false;
};

struct AppConfig {
  std::string product_name;
  std::string identifier;
  std::string version;
  std::vector<WindowConfig> windows;  // exactly one, created at start
  std::string frontend_dist;          // where the page was taken from, relative to the native sources
  std::string dev_url;                // what a development build shows instead
  std::vector<std::string> bundle_icons;
  UpdaterConfig updater;
};

struct AssetSet {
  const assets::AssetTable* table = nullptr;
  std::vector<std::string> global_script_hashes;                       // the page script's CSP hash
  std::map<std::string, std::vector<std::string>> page_script_hashes;  // inline scripts per page: none
};

struct WindowIcon {
  std::span<const unsigned char> rgba;
  int width = 0;
  int height = 0;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
};

// Everything the program knows about itself at start: built from constants,
// the build settings and the compiled-in tables, never from a file.
struct AppContext {
  AppConfig config;
  AssetSet assets;
  WindowIcon icon;
  PackageInfo package;
};

// Throws when the compiled-in tables can't carry the page (no index.html, an
// icon of the wrong size): the program cannot start without them.
AppContext app_context();

}  // namespace kiosk
