#pragma once
#include <string>

namespace kiosk {

// "404 Not Found": the code and its standard reason phrase, as status errors
// show it to the page.
std::string status_text(long code);

}  // namespace kiosk
