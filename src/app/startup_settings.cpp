/*
 * Copies the build's constants into strings the caller owns; development is true only for the
 * exact environment text "development", so another spelling gives false.
 */
#include "app/startup_settings.hpp"

#include "kiosk/build_settings.hpp"

namespace kiosk {

NativeSettings native_settings_from_build() {
  return {.strapi_url = std::string(build::strapi_url),
          .strapi_api_key = std::string(build::strapi_api_key),
          .scale_port = std::string(build::scale_port),
          .development = build::environment == "development"};
}

bool page_from_dev_server_build() {
  return build::page_from_dev_server;
}

}  // namespace kiosk
