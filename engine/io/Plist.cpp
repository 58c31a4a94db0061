// Property-list reading and writing; replaced by the full pugixml implementation.
#include "engine/io/FileUtils.h"

namespace mk {

ValueMap FileUtils::getValueMapFromFile(const std::string&) const { return {}; }
bool FileUtils::writeValueMapToFile(const ValueMap&, const std::string&) const { return false; }

}  // namespace mk
