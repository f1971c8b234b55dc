#include "app/KeyNames.h"

// Placeholder until key names come from the keyboard layout.
QString KeyNames::name(uint32_t keyCode) { return QStringLiteral("Key ") + QString::number(keyCode); }

std::optional<QString> KeyNames::menuCharacter(uint32_t) { return std::nullopt; }

std::optional<QString> KeyNames::character(uint32_t) { return std::nullopt; }
