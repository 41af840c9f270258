// The designs built into the program: stored pages in the textual form from resources/layouts/ (wallpaper
// layouts), resources/print/ (print templates) and resources/slide/ (the slide-show page).
#pragma once

#include <string>
#include <vector>

#include "vexa/resources/XEmbeddedFile.h"

namespace vx {

// In list order; a file's name is the design's name with ".txt".
const std::vector<TXEmbeddedFile>& BuiltInLayouts();
const std::vector<TXEmbeddedFile>& BuiltInPrintTemplates();
const std::vector<TXEmbeddedFile>& BuiltInSlideLayouts();
// A design's name: the file's name without ".txt".
std::string DesignName(const TXEmbeddedFile& file);
// The text of the named wallpaper layout or print template, or empty when none has that name.
std::string BuiltInLayout(const std::string& name);
std::string BuiltInPrintTemplate(const std::string& name);
// The slide-show page "SlideLayout".
std::string BuiltInSlideLayout();

}  // namespace vx
