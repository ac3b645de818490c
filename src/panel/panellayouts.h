#pragma once

#include <QString>

// The four built-in panel layouts, as panel state strings.
namespace PanelLayouts {
QString grid();       // all 32 channels, eight to a row; also the default panel
QString hexapod();    // channels 4-12 and 21-29, two groups of three legs
QString humanoid17(); // a 17-joint humanoid
QString arm6();       // a 6-joint arm on a rising diagonal
} // namespace PanelLayouts
