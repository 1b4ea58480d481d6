// The program's layouts and printouts are measured in Arial, Times New Roman
// and Courier New. Those three faces are drawn with the families of the same
// metrics, Liberation Sans, Serif and Mono (Debian fonts-liberation2), asked
// for by name: what the machine's font configuration would substitute for
// the three names (Nimbus, DejaVu, ...) has other widths and heights.
#pragma once
#include <string>

#include <QFont>
#include <QString>

namespace solvarion::ui {

// The family that draws FACE: the metric twin of the three faces above
// (any case, blanks around ignored), otherwise FACE as given.
QString DrawnFamily(const std::string& face);
// A font of that family.
QFont FaceFont(const std::string& face);

// The window's controls are designed in "MS Sans Serif", a face no longer
// found anywhere; they are drawn in DejaVu Sans (Debian fonts-dejavu-core),
// asked for by name, whatever the machine's default sans-serif family is.
inline constexpr const char* WindowFace = "MS Sans Serif";
inline constexpr const char* WindowFamily = "DejaVu Sans";

}  // namespace solvarion::ui
