# Build-time native settings. Each comes from the environment at configure
# time, or from an untracked settings.local.cmake beside the top CMakeLists.
# The service key is written only into the build tree, never into sources.
if(EXISTS "${CMAKE_SOURCE_DIR}/settings.local.cmake")
  include("${CMAKE_SOURCE_DIR}/settings.local.cmake")
endif()

macro(kiosk_setting name default doc)
  if(DEFINED ENV{${name}} AND NOT "$ENV{${name}}" STREQUAL "")
    set(${name} "$ENV{${name}}" CACHE STRING "${doc}" FORCE)
  elseif(NOT DEFINED ${name})
    set(${name} "${default}" CACHE STRING "${doc}")
  endif()
endmacro()

kiosk_setting(STRAPI_URL "http://127.0.0.1:1337" "Backend base address, no trailing slash")
kiosk_setting(STRAPI_API_KEY "" "Backend service key (secret)")
if(WIN32)
  kiosk_setting(KIOSK_SCALE_PORT "COM1" "Scale serial port when no adapter is found")
else()
  kiosk_setting(KIOSK_SCALE_PORT "/dev/ttyUSB0" "Scale serial port when no adapter is found")
endif()
kiosk_setting(KIOSK_ENV "production" "production or development")
# A development build made for the page's development server (scripts/dev) loads the page from
# it instead of the compiled-in one. Never a production build: its window cannot be pointed at
# another page.
kiosk_setting(KIOSK_DEV_SERVER "OFF" "ON: a development build's window loads the page from the development server")
if(KIOSK_DEV_SERVER AND NOT KIOSK_ENV STREQUAL "development")
  message(FATAL_ERROR "KIOSK_DEV_SERVER needs KIOSK_ENV=development: a production build never loads the page from a development server")
endif()
if(KIOSK_DEV_SERVER)
  set(KIOSK_DEV_SERVER_PAGE true)
else()
  set(KIOSK_DEV_SERVER_PAGE false)
endif()
kiosk_setting(KIOSK_UPDATE_ENDPOINT "https://releases.velmora.invalid/qvd/debug/latest.json" "Update feed address")
kiosk_setting(KIOSK_UPDATE_PUBKEY "" "Update public key: Base64 of the minisign public key file")

mark_as_advanced(STRAPI_API_KEY)
set(KIOSK_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.hpp.in"
               "${KIOSK_GENERATED_DIR}/kiosk/build_settings.hpp" @ONLY)

# Adds every direct subdirectory of the current one that has a CMakeLists.txt,
# so each area owns its own build file.
function(kiosk_add_subdirs)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
