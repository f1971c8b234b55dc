#pragma once

#include <stdexcept>
#include <string>

// A scene file that cannot be run: what is wrong and where, as
// "file: field: problem".
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
