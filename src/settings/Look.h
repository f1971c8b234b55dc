#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

// How a blurred screen looks; stored by case name under "style".
enum class Look { dark, light, clear, solid };

namespace LookInfo {
inline constexpr std::array<Look, 4> all{Look::dark, Look::light, Look::clear, Look::solid};

QString name(Look look);
std::optional<Look> fromName(const QString& name);
QString title(Look look);
// The fixed colour of the solid look.
QColor solidColor();
}
