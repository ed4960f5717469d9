#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kiosk {

// `length` characters drawn uniformly and independently from A-Z, a-z, 0-9.
std::string random_alphanumeric(std::size_t length);

// The upload's file name: entity + "_" + 12 random letters and digits.
std::string random_file_name(std::string_view entity);

}  // namespace kiosk
