/*
 * Looks up built-in design texts among embedded files by name, and turns a file's name back into a
 * design name. Files are stored as the name plus ".txt". BuiltInLayout, BuiltInPrintTemplate and
 * BuiltInSlideLayout each search their own list, and DesignName strips the suffix again.
 */
#include "vexa/resources/XBuiltInLayouts.h"

namespace vx {

namespace {

// A linear search: the first matching file's bytes are copied into the string. When nothing
// matches, the result is an empty string.
std::string Find(const std::vector<TXEmbeddedFile>& files, const std::string& name) {
    for (const TXEmbeddedFile& f : files)
        if (name + ".txt" == f.Name) return std::string(reinterpret_cast<const char*>(f.Data), f.Size);
    return {};
}

}  // namespace

std::string DesignName(const TXEmbeddedFile& file) {
    std::string name = file.Name;
    // "Classic.txt" becomes "Classic". A name that is exactly ".txt" is kept as it is.
    if (name.size() > 4 && name.ends_with(".txt")) name.resize(name.size() - 4);
    return name;
}

std::string BuiltInLayout(const std::string& name) {
    return Find(BuiltInLayouts(), name);
}

std::string BuiltInPrintTemplate(const std::string& name) {
    return Find(BuiltInPrintTemplates(), name);
}

std::string BuiltInSlideLayout() {
    return Find(BuiltInSlideLayouts(), "SlideLayout");
}

}  // namespace vx
