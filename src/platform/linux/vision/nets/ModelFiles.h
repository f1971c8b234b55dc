#pragma once

#include <filesystem>

// Where the detector models live: $PEEKLID_MODELS, else $XDG_CACHE_HOME/peeklid/models,
// else ~/.cache/peeklid/models (filled by tools/setup/models.sh). The 68-point shape
// predictor comes from the system (libdlib-data) unless the folder holds its own.
namespace ModelFiles {

std::filesystem::path folder();
std::filesystem::path path(const char* name);
std::filesystem::path shapePredictor();
std::filesystem::path upperBodyCascade();

}  // namespace ModelFiles
