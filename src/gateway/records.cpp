#include "gateway/records.hpp"
