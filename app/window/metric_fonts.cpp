// The three measured faces drawn with their metric twins.
#include "app/window/metric_fonts.h"

namespace solvarion::ui {

// Looks a requested face up in a fixed table, which also holds the window's own face, and FaceFont
// builds a default-sized font from the result.
QString DrawnFamily(const std::string& face) {
  static const struct {
    const char* face;
    const char* twin;
  } twins[] = {{"Arial", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},
               {WindowFace, WindowFamily}};
  const QString given = QString::fromLatin1(face.c_str()).trimmed();
  // Only whole names match: " arial " gives Liberation Sans, while "Arial Narrow" falls through
  // and keeps its own name, blanks included.
  for (const auto& t : twins)
    if (given.compare(QLatin1String(t.face), Qt::CaseInsensitive) == 0) return QString::fromLatin1(t.twin);
  return QString::fromLatin1(face.c_str());
}

QFont FaceFont(const std::string& face) { return QFont(DrawnFamily(face)); }

}  // namespace solvarion::ui
