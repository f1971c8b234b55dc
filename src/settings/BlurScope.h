#pragma once

#include <QString>

#include <array>
#include <optional>

// Which screens an action for one screen affects; stored by case name under "blurScope".
enum class BlurScope { all, own, chosen };

namespace BlurScopeInfo {
inline constexpr std::array<BlurScope, 3> all{BlurScope::all, BlurScope::own, BlurScope::chosen};

QString name(BlurScope scope);
std::optional<BlurScope> fromName(const QString& name);
QString title(BlurScope scope);
}
