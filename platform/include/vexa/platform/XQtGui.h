// The services of Qt's GUI library: the canvas the design items paint through and the fonts it finds.
// They need a QGuiApplication (without one CreateCanvas returns null) and run on the main thread.
#pragma once

#include <string>

namespace vx {

// Installs the Qt canvas as the canvas factory of the design layer (see vexa/design/XCanvas.h).
void InstallQtCanvas();

// The installed font family the canvas draws a font name with: the family itself when it is installed,
// else a metric-compatible one (Arial → Liberation Sans, Times New Roman → Liberation Serif, Courier New →
// Liberation Mono, Tahoma, Verdana and Segoe UI → DejaVu Sans), else the system's sans-serif face.
std::string ResolveFontFamily(const std::string& name);

}  // namespace vx
