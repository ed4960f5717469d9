/*
 * Builds the start-up context from compile-time constants, build settings and the linked-in asset
 * and icon tables. app_context fills the configuration first, then the assets, the icon and the
 * package details; the asset and icon steps throw when their table does not fit. The asset table
 * and the icon pixels are only referred to, so copying a context copies neither.
 */
#include "app/app_context.hpp"

#include <stdexcept>

#include "app/product.hpp"
#include "kiosk/build_settings.hpp"

namespace kiosk {
namespace {

AppConfig configuration() {
  AppConfig config;
  config.product_name = std::string(kProductName);
  config.identifier = std::string(kProductIdentifier);
  config.version = std::string(kProductVersion);
  config.windows.push_back({.label = "main",
                            .page = "index.html",
                            .title = std::string(kProductName),
                            .width = 800.0,
                            .height = 600.0,
                            .fullscreen = true});
  config.frontend_dist = "../dist";
  config.dev_url = "http://localhost:1420/";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  config.updater.endpoints = {std::string(build::update_endpoint)};
  config.updater.pubkey = std::string(build::update_pubkey);
  config.updater.install_mode = "passive";
  config.updater.current_version = std::string(kProductVersion);
  return config;
}

AssetSet asset_set() {
  AssetSet set;
  set.table = &assets::compiled_assets();
  // resolve_asset_key falls back to this key for unknown paths without checking it, so serving
  // relies on its being there.
  if (set.table->find("/index.html") == nullptr) throw std::runtime_error("the asset table has no /index.html");
  for (auto hash : set.table->script_hashes) set.global_script_hashes.emplace_back(hash);
  return set;
}

WindowIcon window_icon() {
  constexpr int side = assets::window_icon_size;
  const auto rgba = assets::window_icon_rgba();
  // Four bytes per pixel: 32 * 32 * 4 = 4096. The cast comes first so that the whole product is
  // computed as an unsigned size, like size().
  if (rgba.size() != static_cast<std::size_t>(side) * side * 4) {
    throw std::runtime_error("the window icon is not 32x32 RGBA");
  }
  return {rgba, side, side};
}

}  // namespace

AppContext app_context() {
  AppContext context;
  context.config = configuration();
  context.assets = asset_set();
  context.icon = window_icon();
  context.package = {.name = std::string(kProductName),
                     .version = std::string(kProductVersion),
                     .authors = "you",
                     .description = "A self-service kiosk for the sterile-material service"};
  return context;
}

}  // namespace kiosk
